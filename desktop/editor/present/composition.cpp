/*
 * Places the showing content inside a device frame in the window and maps window points back to
 * it. `prepare_scrolled` measures the content, builds the frame around it and picks a zoom, then
 * derives two cameras: one for the frame in device points and one for the content in document
 * units, aligned so that the unscrolled content starts at its place on the device's screen. The
 * transform between the two clips the content's draw list to the frame. `over_screen` and
 * `playback_point` run the same cameras backwards, so pointer input follows what was composed,
 * scrolling included.
 */
#include "editor/present/composition.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "domain/scene/frame.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"

namespace florn::renderer::window::present {

namespace {

// Stands in for the content's size when `content_rect` finds no rectangle, for example for a
// missing scene or a hidden root.
constexpr base::Vec2 kFallbackScreen{390.0F, 844.0F};

// The rectangle the showing content covers, in document units.
std::optional<domain::Bounds> content_rect(const domain::Document& document, const ShowingKey& key) {
  const domain::Scene* scene = document.scene(key.scene);
  if (scene == nullptr) return std::nullopt;
  if (key.node) return scene_draw::world_bounds(*scene, *key.node);
  if (scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::Node* root = scene->node(scene->root());
  const std::optional<scene_draw::NodeFrame> frame = scene_draw::node_frame(*scene, scene->root());
  if (root == nullptr || !root->visible || !frame || !frame->visible) return std::nullopt;
  return scene_draw::subtree_world_bounds(*scene, scene->root());
}

// Whether the showing screen node is a frame that scrolls vertically.
bool scrolls_vertically(const domain::Document& document, const ShowingKey& key) {
  if (!key.node) return false;
  const domain::Scene* scene = document.scene(key.scene);
  const domain::Node* node = scene != nullptr ? scene->node(*key.node) : nullptr;
  const domain::Frame* frame = node != nullptr ? node->data.get_if<domain::Frame>() : nullptr;
  return frame != nullptr && frame->scroll &&
         (*frame->scroll == domain::ScrollAxis::Vertical || *frame->scroll == domain::ScrollAxis::Both);
}

bool positive_finite(float v) { return std::isfinite(v) && v > 0.0F; }

}  // namespace

ShowingKey ShowingKey::of(const prototype::PrototypeScreen& screen) {
  if (const auto* artboard = std::get_if<prototype::PrototypeScreen::Artboard>(&screen.value)) {
    return ShowingKey{artboard->scene, artboard->frame};
  }
  // A whole scene leaves `node` empty, which `content_rect` takes as the sign to measure from the
  // root and `scrolls_vertically` as the sign not to scroll.
  return ShowingKey{std::get<prototype::PrototypeScreen::Scene>(screen.value).scene, std::nullopt};
}

Composition Composition::prepare_scrolled(const domain::Document& document,
                                          const prototype::PrototypeScreenRender& playing,
                                          const domain::PrototypeDevice& device, bool fit, float width, float height,
                                          float scale, float scroll) {
  const ShowingKey key = ShowingKey::of(playing.screen);
  const std::optional<domain::Bounds> rect = content_rect(document, key);
  const base::Vec2 top_left = rect ? base::Vec2{rect->min_x, rect->min_y} : base::Vec2{};
  const base::Vec2 size = rect ? base::Vec2{std::max(rect->max_x - rect->min_x, 0.0F),
                                            std::max(rect->max_y - rect->min_y, 0.0F)}
                               : kFallbackScreen;

  device_frame::DeviceFrame frame = device_frame::DeviceFrame::make(device, size);
  const base::Vec2 outer = frame.outer_size;
  const domain::Bounds screen = frame.screen;
  const float inset = frame.status_inset;

  float z = 1.0F;
  if (fit) {
    // Dividing by `scale` turns window pixels into points, of which 32 across and 132 down stay
    // free. A 1000 × 900 window at scale 1 with a 400 × 800 device gives 2.42 across and 0.96
    // down, so the zoom is 0.96; the upper limit of 1 keeps fitting from enlarging the device.
    const float across = (width / scale - 32.0F) / outer.x;
    const float down = (height / scale - 132.0F) / outer.y;
    z = std::isnan(across) ? down : std::min(across, down);
    z = std::clamp(z, 0.02F, 1.0F);
  }
  const float pixel_scale = z * scale;

  const float b = std::isfinite(pixel_scale) ? std::clamp(pixel_scale, 0.02F, 256.0F) : 1.0F;
  const base::Vec2 clamped_window{std::max(width, 1.0F), std::max(height, 1.0F)};
  // Looking slightly below the device's middle lifts it by 6 window points; dividing by
  // `pixel_scale` keeps that lift the same at different zooms.
  const base::Vec2 centre{outer.x / 2.0F, outer.y / 2.0F + 6.0F * scale / pixel_scale};
  const CompositionCamera device_camera{centre, clamped_window, b};

  const float screen_width = screen.max_x - screen.min_x;
  const float screen_height = screen.max_y - screen.min_y;
  // Device points per document unit: content 780 wide on a screen 390 wide gives 0.5.
  const float k = screen_width / std::max(size.x, 1.0F);
  // Content shorter than the area below the inset is centred in it, and taller content starts
  // right at the inset. With a screen height of 844, an inset of 44 and a scaled height of 600,
  // the gap is 100.
  const float top = screen.min_y + inset + std::max((screen_height - inset - size.y * k) / 2.0F, 0.0F);
  float r = pixel_scale * k;
  // `r` is pixels per document unit and divides below, so an empty screen or an unusable scale
  // falls back to 1.
  if (!(screen_width > 0.0F && screen_height > 0.0F) || !positive_finite(r)) r = 1.0F;
  base::Vec2 origin{
      top_left.x + (width / 2.0F - (clamped_window.x / 2.0F + (screen.min_x - centre.x) * b)) / r,
      top_left.y + (height / 2.0F - (clamped_window.y / 2.0F + (top - centre.y) * b)) / r,
  };
  const float max_scroll =
      scrolls_vertically(document, key) ? std::max(inset + size.y * k - screen_height, 0.0F) : 0.0F;
  // `scroll` is in device points, so after limiting it is divided by `k` to move the camera in
  // document units. This has to happen before `content_camera` copies `origin`.
  origin.y += std::min(max_scroll, std::max(scroll, 0.0F)) / k;
  const CompositionCamera content_camera{origin, {width, height}, r};

  // Device points to document units, through the window.
  const base::Vec2 device_origin = content_camera.from_window(device_camera.to_window({0, 0}));
  const float per_point = b / r;
  const base::Affine2 placement{per_point, 0, 0, per_point, device_origin.x, device_origin.y};
  // Needs `frame` intact, so it runs before the frame is moved into the result.
  scene_draw::DrawList clipped = frame.clip_content(*playing.list, placement);
  const float radius = frame.screen_radius;
  return Composition{device_camera, content_camera, screen,        radius,          inset,
                     max_scroll,    key,            std::move(frame), std::move(clipped)};
}

bool Composition::over_screen(base::Vec2 p) const {
  const base::Vec2 d = device.from_window(p);
  if (d.x < screen.min_x || d.x > screen.max_x || d.y < screen.min_y || d.y > screen.max_y) return false;
  const float w = std::max(screen.max_x - screen.min_x, 0.0F);
  const float h = std::max(screen.max_y - screen.min_y, 0.0F);
  const float r = screen_radius;
  const base::Vec2 e{d.x - screen.min_x, d.y - screen.min_y};
  // Clamped with max before min, so a radius wider than half the screen
  // still gives a point.
  const base::Vec2 inner{std::min(std::max(e.x, r), w - r), std::min(std::max(e.y, r), h - r)};
  // Away from the corners `inner` equals `e` and the distance is zero. With a radius of 40, the
  // point (10, 10) is measured from (40, 40): 42.4 is over 40, so it lies outside the rounded
  // corner.
  return (e - inner).length() <= r;
}

std::optional<base::Vec2> Composition::playback_point(const prototype::PrototypeScreenRender& playing,
                                                      base::Vec2 p) const {
  // A composition prepared for another screen has cameras that do not fit this one, so it gives no
  // point.
  if (ShowingKey::of(playing.screen) != key) return std::nullopt;
  if (!over_screen(p)) return std::nullopt;
  // The strip above `top_inset` is on the screen but is kept out of playback, even when scrolled
  // content lies beneath it.
  if (device.from_window(p).y < screen.min_y + top_inset) return std::nullopt;
  return playing.pixel_of(content.from_window(p));
}

}  // namespace florn::renderer::window::present
