#pragma once
// The style library's editor side: the view of the document's shared
// styles for the current selection (`style_library_view`), the two
// selection tests behind it, the library commands each carried out as one
// undo step (`run_style_command`), and the themes on offer with their list
// view. Start with `style_library_view` and `run_style_command`.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/style.hpp"
#include "domain/themes/theme.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

class PanelRequests;
class DocumentEdits;
class ProtocolEdits;
struct EditorContext;

// What the views are made from: the document, the open scene and the
// selected nodes in order, and the window's context fingerprint.
struct StyleSource {
  const domain::Document* document = nullptr;
  std::optional<domain::SceneId> open_scene;
  std::span<const domain::NodeId> selection;
  std::uint64_t fingerprint = 0;
};

// The one selected node's current value of `slot` (colour on a text node
// read as its text colour): the style it names when the document holds it,
// else its own value. None without an open 2D scene, unless exactly one
// node other than the root is selected, when the slot does not fit it, or
// when its value is not uniform (text spans of mixed styles).
[[nodiscard]] std::optional<domain::StyleValue> capture_style_value(const StyleSource& source, domain::StyleKind slot);
// Whether every selected node exists, is not the root and carries `slot`;
// false without an open 2D scene or a selection.
[[nodiscard]] bool style_kind_fits_selection(const StyleSource& source, domain::StyleKind slot);
// The kind lists, one row per style in ascending id order with its use
// count and applied state, stamped with the fingerprint.
[[nodiscard]] protocol::StyleLibraryView style_library_view(const StyleSource& source);

// "Florn Light" and "Florn Dark", then the document's themes: one named as
// an offered theme (byte for byte) takes its place, the others follow.
[[nodiscard]] std::vector<domain::Theme> available_themes(const domain::Document& document);
[[nodiscard]] protocol::Event::ThemeLibrary theme_list_view(const domain::Document& document, std::uint64_t fingerprint);

// What the library commands read and go through: the session and the
// Outbox, the panels' context fingerprint, `ProtocolEdits` and the
// document's road.
struct StyleRoads {
  const EditorContext& context;
  const PanelRequests& panel_controller;
  ProtocolEdits& edits;
  DocumentEdits& document;
};

// Whether the command is one of the style library's.
[[nodiscard]] bool is_style_command(const protocol::Command& command);
// One style library command: "stylelibrary" refreshes;
// the others are checked against the fingerprint, an open gesture and the
// row, then applied as one undo step. The views and a status event are
// posted afterwards; the reply is the refusal or the fresh view.
[[nodiscard]] protocol::Reply run_style_command(StyleRoads roads, const protocol::Command& command);
// The commands as one batch step; "ok" for none, else the refusal's text.
[[nodiscard]] protocol::Reply apply_command_batch(DocumentEdits& document, std::vector<domain::command::Command> commands);

}  // namespace florn::renderer::window
