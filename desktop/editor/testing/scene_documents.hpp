#pragma once
// Small documents a test starts from: scenes of given kinds, one empty
// two-dimensional scene, or one page of frames.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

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

// A document of one 2D page "Page 1" holding `frames` frames named "A",
// "B", … of 100 × 50 at x = 0, 200, 400, …; their ids go to `nodes`.
inline domain::Document page_of_frames(std::size_t frames, domain::SceneId& page, std::vector<domain::NodeId>& nodes) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (std::size_t i = 0; i < frames; ++i) {
    domain::Node frame = scene_draw::new_node_owned_name(std::string(1, static_cast<char>('A' + i % 26)),
                                                         domain::NodeData{domain::Frame::with_size(100, 50)});
    frame.transform.translation = {200.0F * static_cast<float>(i), 0, 0};
    nodes.push_back(frame.id);
    EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max()));
  }
  page = scene.id();
  document.add_scene(std::move(scene));
  return document;
}

// `pages` 2D scenes named "Page 1", "Page 2", … (their ids to `scenes`),
// the first holding `frames` frames as `page_of_frames`; no pages, an
// untitled document without scenes.
inline domain::Document pages_of_frames(std::size_t frames, std::size_t pages, std::vector<domain::SceneId>& scenes,
                                        std::vector<domain::NodeId>& nodes) {
  if (pages == 0) return domain::Document::untitled();
  domain::SceneId first;
  domain::Document document = page_of_frames(frames, first, nodes);
  scenes.push_back(first);
  for (std::size_t p = 1; p < pages; ++p) {
    domain::Scene scene = domain::Scene::new_with_root("Page " + std::to_string(p + 1),
                                                       domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    scenes.push_back(scene.id());
    document.add_scene(std::move(scene));
  }
  return document;
}

}  // namespace florn::renderer::window
