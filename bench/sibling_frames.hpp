#pragma once
// The 10 000-node scene the editor benchmarks share: 1 000 frames under the
// root in rows of 40, each holding nine small frames (10 000 nodes and the
// root); or the first `count` rows' worth of it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::bench {

inline constexpr std::size_t kSiblings = 1000;
inline constexpr std::size_t kChildrenEach = 9;

struct SiblingFrames {
  explicit SiblingFrames(std::size_t count = kSiblings) {
    constexpr std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    for (std::size_t i = 0; i < count; ++i) {
      domain::Node frame =
          renderer::scene_draw::new_node_owned_name("F", domain::NodeData{domain::Frame::with_size(40, 40)});
      frame.transform.translation = {static_cast<float>(i % 40) * 50.0F, static_cast<float>(i / 40) * 50.0F, 0};
      const domain::NodeId id = frame.id;
      (void)scene.insert(scene.root(), std::move(frame), end);
      siblings.push_back(id);
      for (std::size_t k = 0; k < kChildrenEach; ++k) {
        domain::Node child =
            renderer::scene_draw::new_node_owned_name("C", domain::NodeData{domain::Frame::with_size(4, 4)});
        child.transform.translation = {static_cast<float>(k) * 4.0F, 0, 0};
        if (k == 0) first_children.push_back(child.id);
        (void)scene.insert(id, std::move(child), end);
      }
    }
    page = scene.id();
    document.add_scene(std::move(scene));
  }
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  std::vector<domain::NodeId> siblings;        // the frames under the root
  std::vector<domain::NodeId> first_children;  // the first small frame of each
};

}  // namespace florn::bench
