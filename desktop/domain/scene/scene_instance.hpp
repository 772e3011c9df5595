#pragma once
// `SceneInstance`: the payload of a node that draws another scene of the
// document (its main) at a size, with a background, a render quality, a
// viewer interaction, strokes, corners and the instance's overrides.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/background.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::domain {

// Document words "off", "orbit", "orbitAndZoom".
enum class InstanceInteraction : std::uint8_t { Off, Orbit, OrbitAndZoom };
// Document words "draft", "standard", "high".
enum class InstanceQuality : std::uint8_t { Draft, Standard, High };

struct SceneInstance {
  SceneId scene;
  base::Vec2 size;  // x the width, y the height
  InstanceInteraction interaction = InstanceInteraction::Off;
  std::optional<float> auto_rotate_seconds;
  Background background;
  InstanceQuality quality = InstanceQuality::Draft;
  std::vector<Stroke> strokes;
  CornerRadius corner_radius;
  Overrides overrides;
  friend bool operator==(const SceneInstance&, const SceneInstance&) = default;
};

}  // namespace florn::domain
