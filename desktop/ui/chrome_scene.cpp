#include "ui/chrome_scene.hpp"

#include <utility>

namespace florn::ui {

namespace {

base::Uuid seeded_uuid(unsigned __int128 value) {
  base::Uuid uuid;
  for (int i = 15; i >= 0; --i) {
    uuid.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFFU);
    value >>= 8U;
  }
  return uuid;
}

}  // namespace

domain::Scene new_chrome_scene(std::string name, domain::SceneCamera camera, std::uint64_t seed) {
  const auto wide = static_cast<unsigned __int128>(seed);
  domain::Node root;
  root.id = domain::NodeId::from_uuid(seeded_uuid(wide * 2 + 1));
  root.name = "Root";
  root.data = domain::NodeData{domain::Group{}};
  domain::OrderedNodes nodes;
  nodes.insert(root.id, root);
  const domain::NodeId root_id = root.id;
  return domain::Scene(domain::SceneId::from_uuid(seeded_uuid(wide * 2)), std::move(name), domain::SceneKind::TwoD,
                       std::move(camera), domain::PrototypeDevice{}, root_id, std::move(nodes));
}

domain::Scene new_chrome_scene(std::string name, std::uint64_t seed) {
  return new_chrome_scene(std::move(name),
                          domain::SceneCamera{domain::SceneCamera::Orthographic{base::Vec2{0.0F, 0.0F}, 1.0F}}, seed);
}

}  // namespace florn::ui
