#pragma once
// `TargetKey`: the key of one offscreen target of the scene texture cache:
// a scene rendered whole (as an instance's content or a mesh material), a
// node's layer, a layer's effect and scratch targets, or a drop shadow's
// mask. Keys order by variant in that order, then by their fields in
// declaration order (ids as big-endian numbers); that order decides in
// which order textures are rendered.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <variant>

#include "domain/scene/ids.hpp"

namespace florn::renderer::scene_textures {

enum class TargetPurpose : std::uint8_t { Instance = 0, Material = 1 };

// A layer's 16-byte id (a node's id, or one derived inside an instance).
using LayerNode = std::array<std::uint8_t, 16>;

struct TargetKey {
  struct Scene {
    domain::SceneId scene;
    TargetPurpose purpose = TargetPurpose::Instance;
    std::uint64_t overrides = 0;
    auto operator<=>(const Scene&) const = default;
  };
  struct Layer {
    LayerNode node{};
    auto operator<=>(const Layer&) const = default;
  };
  struct EffectLayer {
    LayerNode node{};
    std::uint8_t slot = 0;
    auto operator<=>(const EffectLayer&) const = default;
  };
  struct LayerScratch {
    LayerNode node{};
    auto operator<=>(const LayerScratch&) const = default;
  };
  struct ShadowMask {
    LayerNode node{};
    std::uint8_t slot = 0;
    auto operator<=>(const ShadowMask&) const = default;
  };

  std::variant<Scene, Layer, EffectLayer, LayerScratch, ShadowMask> value;

  static TargetKey scene(const domain::SceneId& scene, TargetPurpose purpose, std::uint64_t overrides) {
    return {Scene{scene, purpose, overrides}};
  }
  static TargetKey layer(const LayerNode& node) { return {Layer{node}}; }

  // 0 Scene, 1 Layer, 2 EffectLayer, 3 LayerScratch, 4 ShadowMask.
  std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
  // The variant's name and its fields in braces, for logs.
  std::string debug() const;

  auto operator<=>(const TargetKey&) const = default;
  bool operator==(const TargetKey&) const = default;
};

struct TargetKeyHash {
  std::size_t operator()(const TargetKey& key) const;
};

}  // namespace florn::renderer::scene_textures
