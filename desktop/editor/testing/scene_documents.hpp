#pragma once
// Small documents a test starts from: scenes of given kinds, or one empty
// two-dimensional scene.

#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

// An empty scene named `name` of `kind`, seen through an orthographic camera.
inline domain::Scene scene_of_kind(std::string name, domain::SceneKind kind) {
  domain::Scene scene =
      domain::Scene::new_with_root(std::move(name), domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  if (kind == domain::SceneKind::TwoD) return scene;
  return domain::Scene(scene.id(), scene.name(), kind, scene.camera(), scene.prototype_device(), scene.root(),
                       scene.nodes());
}

// An untitled document with one empty scene per kind, "Scene 1", "Scene 2" …
inline domain::Document document_of_kinds(const std::vector<domain::SceneKind>& kinds) {
  domain::Document document = domain::Document::untitled();
  int n = 0;
  for (const domain::SceneKind kind : kinds) document.add_scene(scene_of_kind("Scene " + std::to_string(++n), kind));
  return document;
}

// An untitled document with one empty two-dimensional scene, "Scene 1".
inline domain::Document one_scene_document() { return document_of_kinds({domain::SceneKind::TwoD}); }

}  // namespace florn::renderer::window
