#pragma once
// `SceneKind`: whether a scene is a flat 2D canvas or a 3D scene. The kind
// decides which node kinds the scene may hold (see `node_kind_allowed`).

#include <cstdint>
#include <string_view>

namespace florn::domain {

// Document names "twoD", "threeD".
enum class SceneKind : std::uint8_t { TwoD, ThreeD };

// "TwoD" or "ThreeD", as messages write the kind.
[[nodiscard]] std::string_view scene_kind_name(SceneKind kind);

}  // namespace florn::domain
