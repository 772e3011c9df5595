#pragma once
// The page the context menu's tests open it on, with or without a window.

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

// The ids of `menu_document`'s scene and nodes.
struct MenuNodes {
  domain::SceneId scene;
  domain::NodeId a, b, g, k, t;
};

// One scene, its canvas points and the window's pixels coinciding when the
// camera is centred on (640, 400): the frames A (300, 300) and B
// (500, 300), 100 × 100 each, and a group G at (700, 300) holding the frame
// K; `with_text` adds the text "Type" T at (400, 550).
inline domain::Document menu_document(MenuNodes& ids, bool with_text = false) {
  namespace fx = scene_draw::testing;
  domain::Document document = domain::Document::untitled();
  fx::SceneFixture fixture;
  ids.a = fixture.add(fx::at(fx::frame(100, 100), 300, 300));
  ids.b = fixture.add(fx::at(fx::frame(100, 100), 500, 300));
  ids.g = fixture.add(fx::at(fx::group(), 0, 0));
  ids.k = fixture.add(fx::at(fx::frame(100, 100, {0, 1, 0, 1}), 700, 300), ids.g);
  if (with_text) ids.t = fixture.add(fx::at(fx::text("Type", 24), 400, 550));
  ids.scene = fixture.scene.id();
  document.add_scene(fixture.scene);
  return document;
}

}  // namespace florn::renderer::window
