#pragma once
// Pages the canvas's input is tested on, with and without a window: one
// filled box path, (300, 300) to (400, 400), its anchors at its corners,
// which the point-editing tests open; one frame 100 × 100 at (300, 100),
// beside which the creation tools snap.

#include <array>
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

}  // namespace florn::renderer::window
