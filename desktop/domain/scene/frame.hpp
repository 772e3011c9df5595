#pragma once
// `Frame`: the payload of a frame node — a box with its own size, fill,
// strokes and corners that may clip its children, lay them out automatically
// and scroll them. `Frame::with_size` makes the frame a new layer starts as.

#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::domain {

struct Frame {
  base::Vec2 size;  // x the width, y the height
  std::vector<Paint> fill;
  std::vector<Stroke> strokes;
  CornerRadius corner_radius;
  bool clips_content = true;
  std::optional<AutoLayout> auto_layout;
  std::optional<ScrollAxis> scroll;  // none: the frame does not scroll
  // The scroll behaviour (`FrameScrollBehaviour`): snap, scroll bars,
  // bounce and where scrolling starts.
  ScrollSnap snap = ScrollSnap::Off;
  ScrollbarMode scrollbars = ScrollbarMode::WhileScrolling;
  bool bounce = true;
  ScrollStart start;

  // A frame of that size with one enabled white solid fill, no strokes,
  // square corners, clipping on, no auto layout, no scrolling, snap off,
  // scroll bars while scrolling, bounce on and scrolling from the top.
  [[nodiscard]] static Frame with_size(float width, float height);

  friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace florn::domain
