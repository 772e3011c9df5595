#pragma once
// `PrototypeScreenRender`: one prepared picture of prototype playback: the
// screen's display list with its overlays, the scroll offsets it was drawn
// with, the mapping between scene units and view pixels, and the transition
// and scroll-settle animations in progress. `advance_playback` moves both
// animations and the indicator fade to a clock value; the hit queries find
// the node under a pixel.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "base/shared/shared.hpp"
#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/prototype/playback/screen_transition.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::prototype {

// An open overlay: its top-level frame and the translation that centres it
// on the screen it covers.
struct OverlayPlacement {
  base::Affine2 transform;
  domain::NodeId root;

  friend bool operator==(const OverlayPlacement&, const OverlayPlacement&) = default;
};

// One recorded node that moves with a scroll: where it was drawn, its
// record, and the placement of the screen root or overlay it belongs to.
struct ScrollPlanEntry {
  base::Affine2 placement;
  std::uint64_t record = 0;
  base::Affine2 overlay;
};

struct ScrollPlan {
  std::vector<ScrollPlanEntry> entries;
  std::vector<std::pair<std::uint64_t, ScrollPlan>> nested;  // (layer index, plan of its content)
};

// A running scroll settle: the frame shown at `start` eases to `settle`.
struct ScrollSettle {
  domain::Scene scene;  // the drawn scene the screen was prepared from
  ScrollPlan plan;
  layout::SharedLayout layout;
  base::Shared<scene_draw::DrawList> list;  // as collected at `collected`
  domain::NodeId frame;
  base::Vec2 start;
  base::Vec2 collected;
  base::Vec2 raw;     // accumulated unclamped offset
  base::Vec2 settle;  // where the frame comes to rest
  base::Vec2 max;     // largest offset per axis
  base::Vec2 size;    // the frame's resolved size
};

// What a clean export frames: a whole scene, or one node of it.
struct ExportTarget {
  domain::SceneId scene;
  std::optional<domain::NodeId> node;
};

// What a scroll gesture did: moved a frame to `offset`, or found none.
struct ScrollOutcome {
  struct Scrolled {
    domain::NodeId frame;
    base::Vec2 offset;
    friend bool operator==(const Scrolled&, const Scrolled&) = default;
  };
  struct NotScrolled {
    friend bool operator==(const NotScrolled&, const NotScrolled&) = default;
  };
  std::variant<Scrolled, NotScrolled> value;

  friend bool operator==(const ScrollOutcome&, const ScrollOutcome&) = default;
};

// Screen fit: the centre of the bounds, their size and the scale that fits
// them into the viewport (1 without bounds or for a point).
struct ScreenFit {
  base::Vec2 centre;
  base::Vec2 viewport{1, 1};
  float scale = 1.0F;
};
// Playback screens: the fit clamped to [0.02, 256]. Exports (`clamped`
// false) take any positive finite fit.
[[nodiscard]] ScreenFit fit_screen(const std::optional<domain::Bounds>& bounds, float width, float height,
                                   bool clamped);

// The part of the view a playing screen is fitted into, in view pixels
// (the canvas between the window's panels); an empty size is the whole view.
struct ScreenArea {
  base::Vec2 origin;
  base::Vec2 size;
};

class PrototypeScreenRender {
 public:
  // The screen with its open overlays (innermost last), laid out, scrolled
  // by `scrolls` over each root's start offsets and collected with node
  // records, fitted into `area` of a `width` × `height` pixel view (the
  // whole view when the area is empty) and centred there. Refuses a missing
  // or 3D scene and overlays that are not top-level frames of it.
  [[nodiscard]] static base::Result<PrototypeScreenRender, PrototypeError> prepare_with_overlays(
      const domain::Document& document, const PrototypeScreen& screen, const std::vector<domain::NodeId>& overlays,
      const scroll::ScrollOffsets& scrolls, float width, float height, ScreenArea area = {});
  // A clean render of a scene or one node for export, without scroll
  // offsets and fitted without limits. Refuses a missing node, a hidden one
  // (naming the hidden ancestor), one without bounds, and a blank result.
  [[nodiscard]] static base::Result<PrototypeScreenRender, PrototypeError> prepare_export(
      const domain::Document& document, const ExportTarget& target, float width, float height);

  // Turns the change from `previous` to this screen into an animation and
  // shows its first frame. An instant or zero-length transition changes
  // nothing; a missing scene is refused and leaves this screen unchanged.
  [[nodiscard]] base::Result<void, PrototypeError> transition_from(const PrototypeScreenRender& previous,
                                                                   const domain::Document& document,
                                                                   const domain::Transition& transition);
  // Scrolls the scrolling frame under view pixel `point` by `delta` scene
  // units, starting or refreshing a settle animation; nothing is collected
  // again while the animation refreshes. `NotScrolled` over no frame.
  [[nodiscard]] base::Result<ScrollOutcome, PrototypeError> scroll_by(const domain::Document& document,
                                                                      base::Vec2 point, base::Vec2 delta);

  // Moves the scroll settle (or else the transition) and the indicator fade
  // to `clock_ms` of the playback clock.
  void advance_playback(std::uint64_t clock_ms);

  // The node under pixel (x, y) of the view; only the innermost overlay is
  // reachable while overlays are open. Nothing outside the view.
  [[nodiscard]] std::optional<hit::PrototypeHit> hit_at_screen_point(const domain::Document& document, float x,
                                                                     float y) const;
  // The hit record of `node` as shown.
  [[nodiscard]] std::optional<hit::PrototypeHit> hit_node(const domain::Document& document,
                                                          const domain::NodeId& node) const;

  // The scene point shown at pixel `q`, and the pixel showing scene point `p`.
  [[nodiscard]] base::Vec2 scene_point(base::Vec2 q) const;
  [[nodiscard]] base::Vec2 pixel_of(base::Vec2 p) const;

  std::vector<OverlayPlacement> overlays;  // innermost last
  base::Shared<scene_draw::DrawList> list;
  std::shared_ptr<const playback::ScreenTransition> transition;  // none when null
  std::optional<base::Shared<ScrollSettle>> scroll_animation;
  std::uint64_t quiet_ms = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t clock_ms = 0;
  domain::NodeId root;
  scroll::ScrollOffsets scrolls;
  base::Vec2 centre;
  base::Vec2 viewport{1, 1};
  float scale = 1.0F;
  ScreenArea area;  // what the screen was fitted into
  PrototypeScreen screen;
};

}  // namespace florn::renderer::prototype

namespace florn::renderer::prototype::playback {

// Sets the opacity of every registered scroll indicator (in nested layer
// lists too) to `fade`, or multiplies it by `fade` while an animation has
// just rewritten the list; always-visible indicators stay at 1.
void fade_scroll_indicators(scene_draw::DrawList& list, bool animating, float fade);

// The scroll settle at `clock_ms`: holds 80 ms, then eases out to the
// settle offset over 200 ms, moving only the items of recorded nodes.
void step_scroll_settle(PrototypeScreenRender& render, std::uint64_t clock_ms);

// The placement each recorded node of `list` was drawn under (screen root or
// innermost overlay holding it, composed with its scrolled world transform
// under `offsets`), for the list and the content of each of its layers.
[[nodiscard]] ScrollPlan scroll_plan(const domain::Scene& scene, const layout::Resolved& layout,
                                     const std::vector<OverlayPlacement>& overlays,
                                     const scroll::ScrollOffsets& offsets, const scene_draw::DrawList& list);

// Rewrites `list` from `collected` with every planned node moved by the
// change of its placement under `offsets`; the animated frame's indicator
// thumbs travel along their track.
void apply_scroll_plan(scene_draw::DrawList& list, const scene_draw::DrawList& collected, const ScrollPlan& plan,
                       const ScrollSettle& settle, const scroll::ScrollOffsets& offsets);

}  // namespace florn::renderer::prototype::playback
