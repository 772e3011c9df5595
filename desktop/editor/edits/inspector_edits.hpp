#pragma once
// `InspectorEdits`: the inspector's edits over the selection. One property
// change translated node by node and applied as one batch, the typed X, Y,
// W and H fields, the selection-wide paint, dash and interaction commands,
// the component section, the theme list and the catalog icon placement,
// with the selection views they read. Start with `apply_inspector_edit`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "application/themes/theme_packages.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/themes/theme.hpp"
#include "editor/panels/node_inspector_model.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/context/mutation_error.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class ControlRequests;
class DocumentEdits;

class PanelRequests;
class Bands;
class EditVerbs;
class InspectorExports;
class SelectionChanges;

// "selectionpaint", "selectionpaintfit", "selectiondashes" and the three
// "selectioninteraction…" commands.
[[nodiscard]] bool is_selection_wide_command(const protocol::Command& command);

class InspectorEdits final : public InspectorSelection {
 public:
  // The inspector's views are stamped with `PanelController`'s context
  // fingerprint; `selection` selects and finds handles.
  InspectorEdits(EditorContext& context, InspectorExports& exports, const Bands& bands, const PanelRequests& panel_controller,
                 SelectionChanges& selection, EditVerbs& edits, ControlRequests& requests, DocumentEdits& document,
                 const shell::PhysicalSize& window_size)
      : context_(context),
        session_(context.session),
        exports_(exports),
        bands_(bands),
        panel_controller_(panel_controller),
        selection_(selection),
        edits_(edits),
        requests_(requests),
        document_(document),
        window_size_(window_size) {}
  InspectorEdits(const InspectorEdits&) = delete;
  InspectorEdits& operator=(const InspectorEdits&) = delete;

  // The theme packages' reader and writer; without them "theme import" and
  // "theme export" are refused.
  void set_theme_packages(std::shared_ptr<const application::themes::ThemePackages> packages) {
    theme_packages_ = std::move(packages);
  }

  // One inspector property change over the selection, one undo step.
  [[nodiscard]] protocol::Reply apply_inspector_edit(protocol::Property property);
  // The selection condensed for the inspector, the pickers and input: the
  // empty view when a selected node is not in the open scene.
  [[nodiscard]] InspectorView inspector_selection() const override;
  // A typed X (0), Y (1), W (2) or H (3) in world units becomes the local
  // translation or authored size that shows it, one undo step; nothing is
  // answered, the outcome is logged.
  void edit_field(std::uint8_t index, float value);
  // A selection-wide inspector command: every selected node checked and
  // changed as one undo step, or the first node's refusal.
  [[nodiscard]] protocol::Reply execute_inspector_command(const protocol::Command& command);
  // The destinations an interaction's target index names, in order: "Back",
  // the document's scenes, the open scene's frames in storage order.
  [[nodiscard]] std::vector<PrototypeTargetRow> prototype_targets() const;
  // The theme rows: "Florn Light" and "Florn Dark" (the document's own
  // theme of that name in their place), then the document's other themes.
  [[nodiscard]] std::vector<domain::Theme> theme_rows() const;
  // "theme list" … "theme export"; every request, served or not, posts the
  // themes and the refusal text (empty when served).
  [[nodiscard]] protocol::Reply apply_theme_action(const protocol::Property& property);
  // Places the built-in catalog's icon at `icon.position` in the middle of
  // the canvas view and selects it; refused for a stale style-library view
  // or an index past the catalog.
  [[nodiscard]] protocol::Reply place_catalog_icon(const protocol::Property::PlaceIcon& icon);
  // The component section of the one selected scene instance; the empty
  // view (with the fingerprint) otherwise.
  [[nodiscard]] protocol::ComponentView component_view() const;
  // The scenes the open scene could instance without a cycle, in order.
  [[nodiscard]] std::vector<domain::SceneId> main_candidates() const;
  // "component", "componentreset", "componentresetall", "componentswap".
  [[nodiscard]] protocol::Reply apply_component_command(const protocol::Command& command);
  // Every paint of stroke `stroke` of each selected node shown or hidden,
  // one undo step; nothing unless every node has that stroke.
  void set_stroke_visibility(std::uint64_t stroke, bool visible);
  // The selected nodes that are in the open scene, in selection order.
  [[nodiscard]] std::vector<domain::NodeId> selection_in_open_scene() const;
  // A control's top in window points for the picker's anchor: its y in the
  // inspector (0 when not laid out) plus the top bar's height.
  [[nodiscard]] float inspector_row_height(std::string_view role) const;

 private:
  // The selection edit behind `apply_inspector_edit`: the open scene and
  // selection checked, the group's own checks, one edit per selected node,
  // then one "batch".
  [[nodiscard]] protocol::Reply apply_selection_edit(const protocol::Property& property, PropertyGroup group);
  // X or Y over two or more selected nodes: one world offset, each node
  // moved through its own parent's transform; W or H is refused.
  void edit_field_across(std::uint8_t index, float value);

  EditorContext& context_;
  DocumentSession& session_;
  InspectorExports& exports_;
  const Bands& bands_;
  const PanelRequests& panel_controller_;
  SelectionChanges& selection_;
  EditVerbs& edits_;
  ControlRequests& requests_;
  DocumentEdits& document_;
  // The window's size in pixels, read when used.
  const shell::PhysicalSize& window_size_;
  std::shared_ptr<const application::themes::ThemePackages> theme_packages_;
};

}  // namespace florn::renderer::window
