/*
 * Walks a scene's nodes once and copies their scroll settings into a list in the order of that
 * walk.
 */
#include "application/prototype/prototype_settings.hpp"

namespace florn::application::prototype {

namespace {

// Any other kind of node has no frame data, and gives an absent behaviour rather than a default
// one.
std::optional<domain::FrameScrollBehaviour> scroll_behaviour_of(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  if (frame == nullptr) return std::nullopt;
  return domain::FrameScrollBehaviour{frame->snap, frame->scrollbars, frame->bounce, frame->start};
}

}  // namespace

PrototypeSettings PrototypeSettings::read(const domain::Scene& scene) {
  PrototypeSettings settings{scene.id(), scene.prototype_device(), {}};
  settings.nodes.reserve(scene.nodes().size());
  for (const auto& entry : scene.nodes()) {
    settings.nodes.push_back({entry.id, entry.node->scroll_position, scroll_behaviour_of(*entry.node)});
  }
  return settings;
}

}  // namespace florn::application::prototype
