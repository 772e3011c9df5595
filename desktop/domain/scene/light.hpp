#pragma once
// `Light`: the payload of a light node in a 3D scene — its kind with the
// kind's reach and cone, colour, intensity and shadows. The node's transform
// places and aims it.

#include <variant>

#include "domain/paint/rgba.hpp"

namespace florn::domain {

struct LightKind {
  struct Directional {
    friend bool operator==(const Directional&, const Directional&) = default;
  };
  struct Point {
    float range = 0.0F;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Spot {
    float range = 0.0F;
    float cone_angle = 0.0F;  // radians
    friend bool operator==(const Spot&, const Spot&) = default;
  };
  // The kinds in their stored order: "directional", "point", "spot".
  using Kind = std::variant<Directional, Point, Spot>;
  Kind kind;
  friend bool operator==(const LightKind&, const LightKind&) = default;
};

struct Light {
  LightKind kind;
  Rgba color;
  float intensity = 0.0F;
  bool casts_shadows = false;
  friend bool operator==(const Light&, const Light&) = default;
};

}  // namespace florn::domain
