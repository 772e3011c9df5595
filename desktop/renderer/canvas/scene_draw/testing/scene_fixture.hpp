#pragma once
// Test helpers of scene drawing: a 2D scene built node by node and laid out
// with the real text engine, and node builders for the kinds the walks draw.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "domain/layout/resolve.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::scene_draw::testing {

class SceneFixture {
 public:
  SceneFixture() : scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}})) {}

  // Inserts as the last child of `parent` (the root when none); answers the id.
  domain::NodeId add(domain::Node node, std::optional<domain::NodeId> parent = std::nullopt) {
    const domain::NodeId id = node.id;
    if (!scene.insert(parent.value_or(scene.root()), std::move(node), std::numeric_limits<std::uint64_t>::max())) {
      throw std::runtime_error("insert refused");
    }
    return id;
  }

  domain::layout::Resolved layout() const {
    renderer::layout::Shaper measure;
    return domain::layout::resolve(scene, measure);
  }

  domain::Scene scene;
};

inline domain::Node at(domain::Node node, float x, float y) {
  node.transform.translation = base::Vec3{x, y, 0.0F};
  return node;
}

inline domain::Node frame(float w, float h, domain::Rgba fill = {1, 1, 1, 1}, bool clips = true) {
  domain::Frame payload = domain::Frame::with_size(w, h);
  payload.fill = domain::Paint::one(fill);
  payload.clips_content = clips;
  return new_node_owned_name("Frame", domain::NodeData{payload});
}

inline domain::Node group() { return new_node_owned_name("Group", domain::NodeData{domain::Group{}}); }

inline domain::Node text(std::string content, float size, domain::Rgba color = {0, 0, 0, 1}) {
  domain::NodeData data = single_span_text(content, "Inter", size);
  data.get_if<domain::Text>()->spans.front().style.color = color;
  return new_node_owned_name("Text", std::move(data));
}

inline domain::Effect drop_shadow(base::Vec2 offset, float blur, float spread) {
  return domain::Effect{domain::Effect::DropShadow{offset, blur, spread, domain::Rgba{0, 0, 0, 0.5F}, true}};
}

}  // namespace florn::renderer::scene_draw::testing
