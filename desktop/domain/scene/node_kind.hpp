#pragma once
// `NodeKind`: the twelve kinds of node payload, in the order of `NodeData`'s
// alternatives, with the words messages name them by and the scene kinds
// each may live in.

#include <cstdint>
#include <string_view>

#include "domain/scene/scene_kind.hpp"

namespace florn::domain {

enum class NodeKind : std::uint8_t {
  Unknown,
  Group,
  Frame,
  Text,
  Note,
  Path,
  Image,
  Mesh,
  Light,
  Camera,
  Environment,
  SceneInstance,
};

// "unknown", "group", "frame", "text", "note", "path", "image", "mesh",
// "light", "camera", "environment" or "scene instance".
[[nodiscard]] std::string_view node_kind_name(NodeKind kind);

// Frames, texts, notes, paths and images live only in 2D scenes; meshes,
// lights, cameras and environments only in 3D ones; groups, scene instances
// and unknown nodes in both.
[[nodiscard]] bool node_kind_allowed(NodeKind node, SceneKind scene);

}  // namespace florn::domain
