#pragma once
// The document the panel keys' tests start from, on `PanelController` alone
// and on the window.

#include <utility>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

// One 2D scene with the red 20 × 20 frames "A" at x = 0 and "B" at x = 30.
inline domain::Document frames_a_and_b(domain::NodeId& a, domain::NodeId& b) {
  scene_draw::testing::SceneFixture page;
  for (int i = 0; i < 2; ++i) {
    domain::Node node = scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 30.0F * i, 0);
    node.name = i == 0 ? "A" : "B";
    (i == 0 ? a : b) = page.add(std::move(node));
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(page.scene);
  return document;
}

}  // namespace florn::renderer::window
