#pragma once
// Test support for the setter tests: a 2D scene holding one node of each 2D
// kind under the root, a 3D scene, and the check that a refused edit left
// a scene exactly as it was. Included by tests only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/error/error.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain::internal::testing {

inline SceneCamera flat_camera() { return SceneCamera{SceneCamera::Orthographic{}}; }

inline Path path_over(std::vector<Subpath> subpaths) {
  Path path;
  path.subpaths = std::move(subpaths);
  return path;
}

inline Node node_with(NodeData data, std::string name = "node") {
  Node node;
  node.id = NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

inline TextSpan span_of(std::string text, float size) {
  TextSpan span;
  span.text = std::move(text);
  span.style.family = "Inter";
  span.style.size = size;
  span.style.color = Rgba{0.0F, 0.0F, 0.0F, 1.0F};
  return span;
}

// The rectangle (10, 10)–(30, 20) as one closed subpath.
inline std::vector<Subpath> box_10_10_30_20() {
  const base::Vec2 corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  return {Subpath::polyline(corners, true)};
}

// Stores `node` under `parent` (the root when none) and answers its id.
inline NodeId add(Scene& scene, Node node, std::optional<NodeId> parent = std::nullopt) {
  const NodeId id = node.id;
  const auto inserted = scene.insert(parent.value_or(scene.root()), std::move(node), 1'000'000);
  EXPECT_TRUE(inserted.has_value()) << inserted.error().message();
  return id;
}

// A 3D scene holding only its root group.
inline Scene three_d_scene() {
  const Scene flat = Scene::new_with_root("Space", flat_camera());
  return Scene(flat.id(), flat.name(), SceneKind::ThreeD, flat.camera(), flat.prototype_device(), flat.root(),
               flat.nodes());
}

// A 2D scene with a group, a frame, a text of the spans "Hel" (size 12) and
// "lo" (size 20), a comment note, a path over (10, 10)–(30, 20), an image
// and a scene instance, all children of the root.
struct SetterScene {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  NodeId group = add(scene, node_with(NodeData{Group{}}, "group"));
  NodeId frame = add(scene, node_with(NodeData{Frame::with_size(100, 50)}, "frame"));
  NodeId text = add(scene, node_with(NodeData{two_span_text()}, "text"));
  NodeId note = add(scene, node_with(NodeData{Note{}}, "note"));
  NodeId path = add(scene, node_with(NodeData{path_over(box_10_10_30_20())}, "path"));
  NodeId image = add(scene, node_with(NodeData{Image{}}, "image"));
  NodeId instance = add(scene, node_with(NodeData{SceneInstance{}}, "instance"));

  static Text two_span_text() {
    Text text = Text::styled(span_of("Hel", 12));
    text.spans.push_back(span_of("lo", 20));
    return text;
  }

  template <typename T>
  const T& payload(const NodeId& id) const {
    return *scene.node(id)->data.get_if<T>();
  }
};

// A refusal with exactly `message`, and `after` holding what `before` held
// under the same stamp.
template <typename T>
void expect_refused(const Scene& before, const Scene& after, const base::Result<T, SceneError>& result,
                    std::string_view message) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), message);
  EXPECT_EQ(after.stamp(), before.stamp());
  EXPECT_TRUE(after.nodes() == before.nodes());
  EXPECT_EQ(after.prototype_device(), before.prototype_device());
}

}  // namespace florn::domain::internal::testing
