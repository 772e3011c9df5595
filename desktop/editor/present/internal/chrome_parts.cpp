/*
 * Builds the parts of a chrome scene: `chrome_scene` makes the scene, and the two add functions
 * fill in node data and hand it to `device_frame::insert_chrome_frame`, which takes the position
 * separately from the size.
 */
#include "editor/present/internal/chrome_parts.hpp"

#include <utility>

#include "domain/scene/frame.hpp"
#include "renderer/canvas/device_frame/device_frame.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::present::internal {

domain::Scene chrome_scene(std::string name) {
  return domain::Scene::new_with_root(std::move(name), domain::SceneCamera{domain::SceneCamera::Orthographic{}});
}

void add_frame(domain::Scene& scene, std::string name, float x, float y, float width, float height,
               domain::Rgba color) {
  domain::Frame frame = domain::Frame::with_size(width, height);
  frame.fill = domain::Paint::one(color);
  device_frame::insert_chrome_frame(scene, std::move(name), domain::NodeData{std::move(frame)}, x, y);
}

void add_text(domain::Scene& scene, std::string name, std::string_view content, float size, domain::Rgba color,
              float x, float y, float width, float height) {
  domain::NodeData data = scene_draw::single_span_text(content, "Inter", size);
  // The data was just made as text, so the pointer is used unchecked; its single span carries the
  // colour for the whole content.
  domain::Text& text = *data.get_if<domain::Text>();
  text.spans.front().style.color = color;
  // The fixed mode goes with the explicit size below, so the box keeps the caller's width and
  // height whatever the content.
  text.resize = domain::TextResize::Fixed;
  text.size = base::Vec2{width, height};
  device_frame::insert_chrome_frame(scene, std::move(name), std::move(data), x, y);
}

}  // namespace florn::renderer::window::present::internal
