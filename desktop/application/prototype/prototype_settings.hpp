#pragma once
// `PrototypeSettings`: what a prototype player needs of one scene: its id,
// its device frame and, per node in the scene's node order, how the node
// moves while a scrolling ancestor scrolls and, for frames, how the frame
// scrolls. A copy: it does not follow later edits of the scene.

#include <optional>
#include <vector>

#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/scene.hpp"

namespace florn::application::prototype {

struct PrototypeNodeSettings {
  domain::NodeId node;
  domain::ScrollPosition scroll_position;
  // Present exactly for frames.
  std::optional<domain::FrameScrollBehaviour> scroll_behaviour;

  friend bool operator==(const PrototypeNodeSettings&, const PrototypeNodeSettings&) = default;
};

struct PrototypeSettings {
  domain::SceneId scene;
  domain::PrototypeDevice prototype_device;
  std::vector<PrototypeNodeSettings> nodes;

  // Every node of `scene`, root included, in the order the scene keeps them.
  [[nodiscard]] static PrototypeSettings read(const domain::Scene& scene);

  friend bool operator==(const PrototypeSettings&, const PrototypeSettings&) = default;
};

}  // namespace florn::application::prototype
