#pragma once
// `Environment`: the payload of an environment node, the surroundings of
// the 3D scene that holds it: an optional environment image with its
// intensity and rotation, and what is shown behind the scene.

#include <optional>

#include "domain/scene/asset_id.hpp"
#include "domain/scene/background.hpp"

namespace florn::domain {

struct Environment {
  std::optional<AssetId> hdri;
  float intensity = 0.0F;
  float rotation = 0.0F;
  Background background;
  friend bool operator==(const Environment&, const Environment&) = default;
};

}  // namespace florn::domain
