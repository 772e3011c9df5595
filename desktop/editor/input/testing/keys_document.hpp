#pragma once
// The start document of the key tests, on the command runner and on the
// window: a group holding a frame, and a frame beside it, in a 2D scene; an
// empty 3D scene after it.

#include <utility>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

inline domain::Document keys_document(domain::NodeId& group, domain::NodeId& child, domain::NodeId& other) {
  namespace fx = scene_draw::testing;
  fx::SceneFixture fixture;
  group = fixture.add(fx::at(fx::group(), 0, 0));
  child = fixture.add(fx::at(fx::frame(100, 100), 100, 100), group);
  other = fixture.add(fx::at(fx::frame(100, 100), 300, 100));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  domain::Scene flat =
      domain::Scene::new_with_root("Space", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  document.add_scene(domain::Scene(flat.id(), flat.name(), domain::SceneKind::ThreeD, flat.camera(),
                                   flat.prototype_device(), flat.root(), flat.nodes()));
  return document;
}

}  // namespace florn::renderer::window
