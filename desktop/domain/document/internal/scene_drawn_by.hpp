#pragma once
// `scene_drawn_by`: the other scene a node draws — a scene instance's main
// scene or the scene a mesh takes its texture from — the one kind of
// reference that crosses scene boundaries.

#include <optional>
#include <variant>

#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::domain::internal {

// None for every other node.
[[nodiscard]] inline std::optional<SceneId> scene_drawn_by(const Node& node) {
  if (const auto* instance = node.data.get_if<SceneInstance>()) return instance->scene;
  if (const auto* mesh = node.data.get_if<Mesh>()) {
    if (const auto* texture = std::get_if<TextureSource::Scene>(&mesh->material.base_color_texture.kind)) {
      return texture->scene;
    }
  }
  return std::nullopt;
}

}  // namespace florn::domain::internal
