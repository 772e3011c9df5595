#pragma once
// Native text entry: the window's one in-place edit of a text node on the
// canvas. `TextEntry` keeps the engine's editing session with its shaper,
// the spans last written and where the entry began; each change is written
// into the document as the node's new spans, consecutive changes of one
// kind grouped into one open gesture (one undo step). `CanvasTextEntry`
// (canvas_text_entry.hpp) holds the entry and takes its keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"

#include "domain/scene/ids.hpp"
#include "domain/scene/text.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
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
  // The kind of the last change of the open run (the desk keeps the
  // run's time: none while no run is open).
  TextEntryEdit run_kind = TextEntryEdit::Insert;
  domain::SceneId scene;
  domain::NodeId node;
  float zoom = 1.0F;
  // Layout units per node unit: the session is shaped at the size the
  // node is seen with.
  float scale = 1.0F;
  // An input method's composition is shown marked in the session.
  bool composing = false;
  // Where the input method was last told the caret is: x, y, width and
  // height in window pixels; none before the caret was first placed.
  std::optional<std::array<std::int32_t, 4>> candidate_area;
};

// The input method's caret area for a caret whose top lies at `top`
// (window pixels) and that is `height` pixels tall: the top rounded half
// away from zero and saturated to 32 bits, one pixel wide, at least one
// pixel tall (the height truncated; NaN counts as 0).
[[nodiscard]] std::array<std::int32_t, 4> candidate_area(base::Vec2 top, float height);

// The node's spans after the session's edits: span i takes the session's
// text i and the text and colour style references of base span i (typing
// never detaches a style); base spans beyond the session's are dropped, and
// so are session texts beyond `count` base spans.
[[nodiscard]] std::vector<domain::TextSpan> spans_from_session(const text::Session& session,
                                                              const std::vector<domain::TextSpan>& base,
                                                              std::size_t count);

// The input method's selected range inside its composition, when it is one:
// start not after end, both within the text and on character boundaries.
[[nodiscard]] std::optional<text::MarkedRange> composition_range(
    std::string_view text, const std::optional<std::pair<std::size_t, std::size_t>>& cursor);

// The entry's selection highlight and caret (or its marked text's
// underline) as quads in world units, for a node placed by `world` with its
// local box at `origin`.
[[nodiscard]] std::vector<scene_draw::QuadDraw> text_entry_quads(const text::SessionPicture& picture,
                                                                 const base::Affine2& world, base::Vec2 origin,
                                                                 float scale, const std::array<float, 4>& caret,
                                                                 const std::array<float, 4>& highlight);

}  // namespace florn::renderer::window
