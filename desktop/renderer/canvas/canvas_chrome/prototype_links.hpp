#pragma once
// Prototype links on the canvas: an arrow from every node with an
// interaction to the frame it leads to, a labelled pill where that frame is
// off screen or gone, a short stub for "back", and a "play" pill above the
// prototype's start frame. Laid out in device pixels, drawn in scene units.
// Start with `prototype_links`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/themes/builtin_themes.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::canvas_chrome {

enum class LinkLabel : std::uint8_t {
  None = 0,  // the destination is on screen: an arrow to it
  Name = 1,  // off screen or gone: a pill with the destination's name
  Back = 2,  // a back link: a short stub to the left
};

struct PrototypeLink {
  bool has_destination = false;  // false for a back link
  domain::NodeId destination;
  domain::NodeId source;
  LinkLabel label = LinkLabel::None;
  std::string name;  // the one-line destination name of a `Name` label; empty when the node is gone
  std::optional<scene_draw::Rect> destination_rect;  // screen, when the destination is on screen
  base::Vec2 start;  // screen
  base::Vec2 end;    // screen
  std::optional<scene_draw::Rect> pill;  // screen, with a `Name` label
  float stroke_width = 0.0F;
  float scale = 1.0F;

  friend bool operator==(const PrototypeLink&, const PrototypeLink&) = default;
};

// One link per drawable interaction of every visible node whose screen
// rectangle overlaps the canvas area, in node order then interaction order.
// Navigating to a scene, closing an overlay and scrolling draw no link. In
// a 3D scene no destination is located, so every such link gets a pill.
[[nodiscard]] std::vector<PrototypeLink> prototype_links(const domain::Scene& scene, const camera::Camera2d& view,
                                                         const ChromeLayout& layout, const TextMeasure& measure);

// The start pill over `start_frame` (when given and it has bounds) and
// every link, in the palette's selection colour.
[[nodiscard]] selection::Overlay prototype_overlay(const domain::Scene& scene, const camera::Camera2d& view,
                                                   const ChromeLayout& layout,
                                                   const application::themes::Palette& palette,
                                                   const std::optional<domain::NodeId>& start_frame,
                                                   const TextMeasure& measure);

// Appends a pill over `rect` (device pixels): the rectangle in `color`, the
// "play" or "arrow-right" icon and the text in white. Returns `rect`.
scene_draw::Rect pill(selection::Overlay& overlay, const camera::Camera2d& view, float scale,
                      const std::array<float, 4>& color, const scene_draw::Rect& rect, std::string_view text,
                      bool play);

// The colour of the palette's "selection" entry, alpha 1.
[[nodiscard]] std::array<float, 4> selection_color(const application::themes::Palette& palette);

}  // namespace florn::renderer::canvas_chrome
