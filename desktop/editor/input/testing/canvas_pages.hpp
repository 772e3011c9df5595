#pragma once
// Pages the canvas's input is tested on, with and without a window: one
// filled box path, (300, 300) to (400, 400), its anchors at its corners,
// which the point-editing tests open; one frame 100 × 100 at (300, 100),
// beside which the creation tools snap; a 3D scene of one box, which the
// gizmo moves.

#include <array>

#include <gtest/gtest.h>
#include <utility>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

struct BoxPathPage {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId path;
};

inline BoxPathPage box_path_page() {
  namespace fx = scene_draw::testing;
  BoxPathPage page;
  fx::SceneFixture fixture;
  const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{100, 0}, base::Vec2{100, 100},
                                          base::Vec2{0, 100}};
  domain::Path payload;
  payload.subpaths = {domain::Subpath::polyline(corners, true)};
  payload.fill = {domain::Paint{domain::Paint::Solid{{0, 0, 0, 1}, true}}};
  page.path = fixture.add(fx::at(scene_draw::new_node_owned_name("Path", domain::NodeData{payload}), 300, 300));
  page.scene = fixture.scene.id();
  page.document.add_scene(fixture.scene);
  return page;
}

inline domain::Document beside_a_frame_page() {
  namespace fx = scene_draw::testing;
  fx::SceneFixture fixture;
  (void)fixture.add(fx::at(fx::frame(100, 100), 300, 100));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  return document;
}

// A 3D scene: a unit box at the origin seen from +z, `placed` turning or
// scaling it; `box` is set to the box.
inline domain::Document space_document(const domain::Transform3& placed, domain::NodeId& box) {
  const domain::SceneCamera stored{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}};
  const domain::Scene flat = domain::Scene::new_with_root("Space", stored);
  domain::Scene space(flat.id(), "Space", domain::SceneKind::ThreeD, stored, domain::PrototypeDevice{}, flat.root(),
                      flat.nodes());
  domain::Mesh mesh;
  mesh.source.kind = domain::MeshSource::Box{{1, 1, 1}};
  domain::Node node = scene_draw::new_node_owned_name("Box", domain::NodeData{mesh});
  node.transform = placed;
  box = node.id;
  EXPECT_TRUE(space.insert(space.root(), std::move(node), 0).has_value());
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(space));
  return document;
}

}  // namespace florn::renderer::window
