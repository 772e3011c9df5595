/*
 * Builds an untitled document around one scene, pushing groups at the scene's root and inserting
 * each frame under the newest group, then moves the finished scene in. A refused insertion aborts
 * the process, so a returned document holds every frame asked for.
 */
#pragma once
// The large document the journal benchmarks share: one page of 10 × 10
// frames, a thousand to a group.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "domain/document/document.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"

namespace florn::bench {

inline domain::Document grouped_frames_document(std::size_t nodes) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::NodeId group;
  for (std::size_t i = 0; i < nodes; ++i) {
    // Groups come on top of the requested count: 2500 gives groups at 0, 1000 and 2000, the last
    // holding 500 frames.
    if (i % 1000 == 0) {
      domain::Node holder;
      holder.id = domain::NodeId::fresh();
      holder.name = "Group";
      holder.data = domain::NodeData{domain::Group{}};
      group = holder.id;
      if (!scene.push_root(std::move(holder))) std::abort();
    }
    domain::Node node;
    node.id = domain::NodeId::fresh();
    node.name = "R" + std::to_string(i);
    node.data = domain::NodeData{domain::Frame::with_size(10.0F, 10.0F)};
    if (!scene.insert(group, std::move(node), UINT64_MAX)) std::abort();
  }
  document.add_scene(std::move(scene));
  return document;
}

}  // namespace florn::bench
