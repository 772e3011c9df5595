#pragma once
// `Effect`: the shadows and blurs a node draws, in a list ordered bottom
// first. A disabled effect keeps its values and draws nothing.
// `Effect::is_valid` is the rule every effect edit and decoder applies.

#include <variant>

#include "base/math/vec2.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

struct Effect {
  // A shadow's `spread` may grow (positive) or shrink (negative) the shadow.
  struct DropShadow {
    base::Vec2 offset;
    float blur = 0.0F;
    float spread = 0.0F;
    Rgba color;
    bool enabled = true;

    friend bool operator==(const DropShadow&, const DropShadow&) = default;
  };
  struct InnerShadow {
    base::Vec2 offset;
    float blur = 0.0F;
    float spread = 0.0F;
    Rgba color;
    bool enabled = true;

    friend bool operator==(const InnerShadow&, const InnerShadow&) = default;
  };
  struct LayerBlur {
    float radius = 0.0F;
    bool enabled = true;

    friend bool operator==(const LayerBlur&, const LayerBlur&) = default;
  };
  struct BackgroundBlur {
    float radius = 0.0F;
    bool enabled = true;

    friend bool operator==(const BackgroundBlur&, const BackgroundBlur&) = default;
  };

  // The kinds in their stored order; the document names them "dropShadow",
  // "innerShadow", "layerBlur" and "backgroundBlur".
  using Kind = std::variant<DropShadow, InnerShadow, LayerBlur, BackgroundBlur>;

  // The largest blur radius and shadow blur.
  static constexpr float max_blur = 256.0F;
  // The largest absolute shadow offset and spread.
  static constexpr float max_shadow_reach = 10000.0F;

  Kind kind;

  // Blurs: a radius in 0..=256. Shadows: a finite blur in 0..=256, offset and
  // spread finite with absolute values of at most 10000, colour channels in
  // 0..=1. `enabled` plays no part.
  [[nodiscard]] bool is_valid() const;

  // Whether the effect draws; every kind carries the flag.
  [[nodiscard]] bool enabled() const;

  friend bool operator==(const Effect&, const Effect&) = default;
};

}  // namespace florn::domain
