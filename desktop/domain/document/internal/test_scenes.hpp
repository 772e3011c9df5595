#pragma once
// Small builders the document tests share: scenes of either kind and the
// nodes they are made of. Test code only.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::internal {

inline Scene two_d_scene(std::string name = "Page") {
  return Scene::new_with_root(std::move(name), SceneCamera{SceneCamera::Orthographic{}});
}

inline Scene three_d_scene(std::string name = "Object") {
  const Scene made = Scene::new_with_root(std::move(name), SceneCamera{SceneCamera::Orthographic{}});
  return Scene(made.id(), made.name(), SceneKind::ThreeD, made.camera(), made.prototype_device(), made.root(),
               made.nodes());
}

// A node with a fresh id, the given name and payload.
inline Node make_node(std::string name, NodeData data) {
  Node node;
  node.id = NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

inline Node frame_node(std::string name, float width, float height) {
  return make_node(std::move(name), NodeData{Frame::with_size(width, height)});
}

inline Node instance_node(std::string name, const SceneId& main) {
  SceneInstance instance;
  instance.scene = main;
  instance.size = {100.0F, 100.0F};
  return make_node(std::move(name), NodeData{std::move(instance)});
}

// Stores `node` as the last child of `parent`; fails the test when refused.
inline NodeId add_node(Scene& scene, const NodeId& parent, Node node) {
  const NodeId id = node.id;
  const auto inserted = scene.insert(parent, std::move(node), UINT64_MAX);
  EXPECT_TRUE(inserted.has_value()) << (inserted ? std::string() : inserted.error().message());
  return id;
}

}  // namespace florn::domain::internal
