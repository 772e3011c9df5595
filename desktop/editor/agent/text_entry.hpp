#pragma once
// Native text entry: the window's one in-place edit of a text node on the
// canvas. `TextEntry` keeps the engine's editing session with its shaper,
// the spans last written and where the entry began; each change is written
// into the document as the node's new spans, consecutive changes of one
// kind grouped into one open gesture (one undo step). The window's side is
// in text_entry.cpp (`EditorWindow::begin_text_entry` and its neighbours).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/text.hpp"
#include "renderer/passes/text/session.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::window {

// What one change of the entry does.
enum class TextEntryEdit : std::uint8_t { Insert, DeleteBackward, DeleteForward };

struct TextEntry {
  // The shaper lives on the heap: the session shapes with it by reference.
  std::unique_ptr<text::Shaper> shaper;
  std::unique_ptr<text::Session> session;
  // The node's spans as this entry last wrote them (at the start: the
  // document's).
  std::vector<domain::TextSpan> base_spans;
  // The node's spans as the drawn document showed them at the start.
  std::vector<domain::TextSpan> drawn_spans;
  // The kind of the last change of the open run (the window keeps the
  // run's time: none while no run is open).
  TextEntryEdit run_kind = TextEntryEdit::Insert;
  domain::SceneId scene;
  domain::NodeId node;
  float zoom = 1.0F;
};

// The node's spans after the session's edits: span i takes the session's
// text i and the text style of base span i, without a colour style; base
// spans beyond the session's are dropped, and so are session texts beyond
// `count` base spans.
[[nodiscard]] std::vector<domain::TextSpan> spans_from_session(const text::Session& session,
                                                              const std::vector<domain::TextSpan>& base,
                                                              std::size_t count);

}  // namespace florn::renderer::window
