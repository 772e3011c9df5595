/*
 * Turns a prototype device into two scenes of simple shapes, and clips a draw list to the screen
 * between them. Everything is first laid out upright, with the screen's top left at (b, b), where
 * b is 12 with a drawn device and 0 without. For landscape, each finished part is then turned in
 * one pass, while the outer size and screen rectangle are computed in the turned size from the
 * start. The clipping step relies on that stored rectangle, corner radius and inset, not on the
 * scenes.
 */
#include "renderer/canvas/device_frame/device_frame.hpp"

#include <algorithm>
#include <limits>

#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "domain/scene/frame.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::device_frame {

namespace device_frame_detail {

// Handle length as a fraction of the radius with which a single cubic closely follows a quarter
// circle.
constexpr float kappa = 0.5522848F;

// Takes a channel on the 0 to 255 scale and gives an opaque colour on the 0 to 1 scale: 43 becomes
// about 0.169.
domain::Rgba grey(float byte) { return {byte / 255.0F, byte / 255.0F, byte / 255.0F, 1.0F}; }

domain::NodeData rounded(float w, float h, float radius, domain::Rgba fill) {
  domain::Frame frame = domain::Frame::with_size(w, h);
  frame.fill = domain::Paint::one(fill);
  frame.corner_radius = {radius, radius, radius, radius};
  return domain::NodeData{frame};
}

// A quarter circle from `from` to `to` whose tangents start along `out`
// and end along `in` (unit vectors).
domain::Segment quarter(base::Vec2 from, base::Vec2 to, base::Vec2 out, base::Vec2 in, float radius) {
  // Both unit vectors point in the direction of travel, so the second handle is found by going
  // back from the end point. With radius 4 each handle is about 2.21 long.
  return domain::Segment{domain::Segment::Cubic{from + out * (kappa * radius), to - in * (kappa * radius), to}};
}

// Traces a shape that hangs from y = 0, with rounded lower corners of radius h and small outward
// flares of radius i at the top. The flares reach i past each side, so the path spans -i to width
// + i, while x = 0 remains the left side of the notch itself.
domain::NodeData notch(float width, float height, float radius) {
  // The caps keep the outline from crossing itself. Since i ≤ h ≤ height / 2, the sides never run
  // backwards, and h ≤ width / 4 leaves at least half the width as a flat bottom. For 160 × 30
  // with radius 20, h is 15 and i is 4.
  const float h = std::min({radius, height / 2.0F, width / 4.0F});
  const float i = std::min(h, 4.0F);
  domain::Subpath outline;
  outline.start = {-i, 0};
  outline.closed = true;
  auto& s = outline.segments;
  s.push_back({domain::Segment::Line{{width + i, 0}}});
  s.push_back(quarter({width + i, 0}, {width, i}, {-1, 0}, {0, 1}, i));
  s.push_back({domain::Segment::Line{{width, height - h}}});
  s.push_back(quarter({width, height - h}, {width - h, height}, {0, 1}, {-1, 0}, h));
  s.push_back({domain::Segment::Line{{h, height}}});
  s.push_back(quarter({h, height}, {0, height - h}, {-1, 0}, {0, -1}, h));
  s.push_back({domain::Segment::Line{{0, i}}});
  s.push_back(quarter({0, i}, {-i, 0}, {0, -1}, {-1, 0}, i));
  domain::Path path;
  path.subpaths = {outline};
  path.fill = domain::Paint::one(grey(22));
  return domain::NodeData{path};
}

// The portrait layout turned a quarter turn about the outer box.
void turn_landscape(domain::Scene& scene, float portrait_height) {
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return;
  // The ids are copied first so that the loop doesn't walk a list inside the scene it is editing.
  for (const domain::NodeId& child : std::vector<domain::NodeId>(root->children)) {
    (void)scene.edit_node(child, [&](domain::Node& node) {
      // Both old coordinates are read before the translation is overwritten, as each new one
      // depends on the other axis.
      const float x = node.transform.translation.x;
      const float y = node.transform.translation.y;
      // A quarter turn about z, as sin 45° and cos 45°. It replaces the node's rotation and isn't
      // combined with it, so a second call would not turn the parts further.
      node.transform.rotation = {0, 0, 0.7071068F, 0.7071068F};
      // With an outer height of 868, a part at (0, 0) moves to (868, 0) and extends leftwards from
      // there, which keeps the turned box at non-negative coordinates.
      node.transform.translation = {portrait_height - y, x, 0};
    });
  }
}

}  // namespace device_frame_detail

// The largest index stands for the end of the child list. The parts overlap, so the order of calls
// to this function matters.
void insert_chrome_frame(domain::Scene& scene, std::string name, domain::NodeData payload, float x, float y) {
  if (scene.node(scene.root()) == nullptr) return;
  domain::Node node = scene_draw::new_node_owned_name(std::move(name), std::move(payload));
  node.transform.translation = {x, y, 0};
  (void)scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max());
}

// The icon's 24-unit square is scaled to `size`, and (x, y) is where that square's top left corner
// lands.
void insert_icon(domain::Scene& scene, std::string name, std::string_view icon, domain::Rgba color, float x, float y,
                 float size) {
  const auto found = icons::icon(icon);
  if (!found || found->subpaths.empty()) return;
  insert_chrome_frame(scene, std::move(name), domain::NodeData{found->path(size, color)}, x, y);
}

DeviceFrame DeviceFrame::make(const domain::PrototypeDevice& device, base::Vec2 fallback) {
  namespace d = device_frame_detail;
  // A device without a model name and one with an unknown name both end up as null, and from there
  // on take the fallback path.
  const domain::DeviceModel* model = device.model ? domain::find_device_model(*device.model) : nullptr;
  const bool drawn = model != nullptr && device.show == domain::DeviceShow::DeviceFrame;
  const bool landscape = device.orientation == domain::DeviceOrientation::Landscape;
  // The parts are laid out in portrait (w × h) and turned as a whole for
  // landscape; the results are in the oriented size.
  const float w = model != nullptr ? model->screen_width : std::max(fallback.x, 1.0F);
  const float h = model != nullptr ? model->screen_height : std::max(fallback.y, 1.0F);
  const float radius = model != nullptr ? model->corner_radius : 0.0F;
  const float b = drawn ? 12.0F : 0.0F;
  const base::Vec2 oriented = landscape ? base::Vec2{h, w} : base::Vec2{w, h};

  // The values follow the member order of the struct. A 393 × 852 screen with b = 12 gives an
  // outer size of 417 × 876 and a screen from (12, 12) to (405, 864). The margin is equal on all
  // sides, so the rectangle needs no turning later.
  DeviceFrame frame{domain::Scene::new_with_root("Device body", domain::SceneCamera{domain::SceneCamera::Orthographic{}}),
                    domain::Scene::new_with_root("Device glass furniture", domain::SceneCamera{domain::SceneCamera::Orthographic{}}),
                    {oriented.x + 2 * b, oriented.y + 2 * b},
                    {b, b, b + oriented.x, b + oriented.y},
                    radius,
                    0.0F};
  if (drawn) {
    const domain::DeviceFinish* finish = model->find_finish(device.finish);
    // An unknown finish falls back to the model's first one, which requires a model to have at
    // least one finish.
    const domain::Rgba body = finish != nullptr ? finish->color : model->finishes.front().color;
    // Each corner radius grows by the distance from the screen, which keeps the curves concentric:
    // 47 at the screen, 57 at the body and 59 at the edge. The body starts at (2, 2), leaving a
    // 2-unit rim of the edge visible.
    insert_chrome_frame(frame.body, "device/edge", d::rounded(w + 24, h + 24, radius + 12, d::grey(43)), 0, 0);
    insert_chrome_frame(frame.body, "device/body", d::rounded(w + 20, h + 20, radius + 10, body), 2, 2);
    // Buttons are 3 wide and sit just outside the outer box, from x = -3 on the left or w + 24 on
    // the right, so outer_size doesn't cover them. Their y counts from the top of the screen,
    // hence the added 12.
    for (std::size_t i = 0; i < model->buttons.size(); ++i) {
      const domain::SideButton& button = model->buttons[i];
      insert_chrome_frame(frame.body, fmt::format("device/button/{}", i), d::rounded(3, button.length, 1.5F, body),
                          button.side == domain::DeviceSide::Left ? -3.0F : w + 24.0F, button.y + 12.0F);
    }
    if (model->cutout) {
      const domain::CameraCutout& cut = *model->cutout;
      // Both kinds are centred: (393 - 126) / 2 + 12 = 145.5. An island becomes a pill and uses
      // the cut-out's radius as its gap from the screen's top, whereas a notch touches that top
      // and uses the radius for its corners.
      if (cut.kind == domain::CameraCutoutKind::Island) {
        insert_chrome_frame(frame.glass, "device/island", d::rounded(cut.width, cut.height, cut.height / 2, d::grey(22)),
                            (w - cut.width) / 2 + 12, cut.radius + 12);
      } else {
        insert_chrome_frame(frame.glass, "device/notch", d::notch(cut.width, cut.height, cut.radius),
                            (w - cut.width) / 2 + 12, 12);
      }
    }
    if (model->home_indicator) {
      // The bar's top is at h - 1 and the screen ends at h + 12, so 8 units remain below the
      // 5-unit bar.
      insert_chrome_frame(frame.glass, "device/home", d::rounded(134, 5, 2.5F, d::grey(10)), (w - 134) / 2 + 12, h - 1);
    }
  }
  // The status bar doesn't need a drawn device, so its positions use b where the parts above use a
  // fixed 12.
  if (device.status_bar != domain::StatusBar::Hidden) {
    domain::NodeData time = scene_draw::single_span_text("9:41", "Inter", 15);
    // Relies on single_span_text giving a Text payload with at least one span.
    auto& span = time.get_if<domain::Text>()->spans.front();
    span.style.weight = domain::FontWeight::SemiBold;
    span.style.color = d::grey(10);
    insert_chrome_frame(frame.glass, "device/time", std::move(time), 42 + b, 15 + b);
    insert_icon(frame.glass, "device/status/signal", "signal", d::grey(10), w - 88 + b, 18 + b, 16);
    insert_icon(frame.glass, "device/status/wifi", "wifi", d::grey(10), w - 68 + b, 18 + b, 16);
    insert_icon(frame.glass, "device/status/battery", "battery-full", d::grey(10), w - 46 + b, 18 + b, 16);
    // In landscape the bar is turned to the side with the other parts, so no strip along the top
    // has to be kept free.
    frame.status_inset = landscape ? 0.0F : 47.0F;
  }
  // Added after the edge and body, which it overlaps, and present even when no device is drawn.
  insert_chrome_frame(frame.body, "device/screen", d::rounded(w, h, radius, {1, 1, 1, 1}), b, b);
  // Has to follow the last insertion, because only nodes already in the scenes are turned.
  if (landscape) {
    const float portrait_height = h + 2 * b;
    d::turn_landscape(frame.body, portrait_height);
    d::turn_landscape(frame.glass, portrait_height);
  }
  return frame;
}

scene_draw::DrawList DeviceFrame::clip_content(scene_draw::DrawList list,
                                               const scene_draw::WorldAffine& placement) const {
  using scene_draw::DrawOp;
  // The corner goes through the placement, but the width and height stay unscaled because the axes
  // carry the scale. With scale 2 and an x shift of 100, the corner (12, 12) becomes (124, 24) and
  // the size stays 393 × 852.
  const auto shape = [&](const scene_draw::Rect& rect, float corner) {
    scene_draw::QuadDraw quad;
    const base::Vec2 origin = placement.transform_point({rect.min_x, rect.min_y});
    quad.axes = {placement.a, placement.b, placement.c, placement.d};
    quad.place = {origin.x, origin.y, rect.max_x - rect.min_x, rect.max_y - rect.min_y};
    quad.color = {1, 1, 1, 1};
    quad.radius = {corner, corner, corner, corner};
    return quad;
  };
  std::vector<DrawOp> ops;
  // New clips go at the end of the list, so clip indexes already used by the content's own
  // operations remain valid.
  const std::uint64_t outer = list.clips.size();
  list.clips.push_back(shape(screen, screen_radius));
  ops.push_back({DrawOp::PushClip, outer, 0});
  std::optional<std::uint64_t> inner;
  // Two clips are needed: the outer one rounds the screen's corners, and the square inner one
  // takes away the strip under the status bar.
  if (status_inset > 0.0F) {
    inner = list.clips.size();
    list.clips.push_back(shape({screen.min_x, screen.min_y + status_inset, screen.max_x, screen.max_y}, 0.0F));
    ops.push_back({DrawOp::PushClip, *inner, 0});
  }
  // The content sits between the pushes and the pops, and the pops run in reverse order so that
  // the clips nest.
  ops.insert(ops.end(), list.ops.begin(), list.ops.end());
  if (inner) ops.push_back({DrawOp::PopClip, *inner, 0});
  ops.push_back({DrawOp::PopClip, outer, 0});
  list.ops = std::move(ops);
  return list;
}

}  // namespace florn::renderer::device_frame
