#pragma once
// `TargetKey`: what an offscreen target of the scene texture cache holds: a
// whole scene (an instance's content or a 3D material), a node's layer, one
// of its effect targets, its scratch target or a drop shadow's mask.
// Equality and hashing use the variant's own fields only.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "base/hash/siphash.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer {

enum class TargetPurpose : std::uint8_t { Instance = 0, Material = 1 };

enum class TargetKind : std::uint8_t { StencilClip = 0, Depth = 1, Plain = 2 };

using NodeKey = std::array<std::uint8_t, 16>;

struct TargetKey {
  struct Scene {
    TargetPurpose purpose = TargetPurpose::Instance;
    domain::SceneId scene;
    std::uint64_t overrides = 0;
    friend bool operator==(const Scene&, const Scene&) = default;
  };
  struct Layer {
    NodeKey node{};
    friend bool operator==(const Layer&, const Layer&) = default;
  };
  struct EffectLayer {
    std::uint8_t slot = 0;
    NodeKey node{};
    friend bool operator==(const EffectLayer&, const EffectLayer&) = default;
  };
  struct LayerScratch {
    NodeKey node{};
    friend bool operator==(const LayerScratch&, const LayerScratch&) = default;
  };
  struct ShadowMask {
    std::uint8_t slot = 0;
    NodeKey node{};
    friend bool operator==(const ShadowMask&, const ShadowMask&) = default;
  };
  using Kind = std::variant<Scene, Layer, EffectLayer, LayerScratch, ShadowMask>;

  Kind kind;

  [[nodiscard]] bool is_scene() const { return std::holds_alternative<Scene>(kind); }
  // "Layer { node: 0a1b… }", the variant name and its fields.
  [[nodiscard]] std::string debug() const;
  // The tag and the variant's fields, for keyed hash maps.
  void feed_hash(base::SipHasher13& hasher) const;

  friend bool operator==(const TargetKey&, const TargetKey&) = default;
};

}  // namespace florn::renderer
