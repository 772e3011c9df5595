#pragma once
// `new_chrome_scene`: the one constructor of the toolkit's chrome scenes.
// Ids come from a small seed, so a surface keeps its scene and root ids
// across rebuilds: the scene id is 2 × seed, the root id 2 × seed + 1 (as
// big-endian 128-bit values).

#include <cstdint>
#include <string>

#include "domain/scene/scene.hpp"

namespace florn::ui {

// Seeds of the toolkit's surfaces.
inline constexpr std::uint64_t kTopBarSeed = 1;
inline constexpr std::uint64_t kLeftPanelSeed = 2;
inline constexpr std::uint64_t kWindowSeed = 20;
inline constexpr std::uint64_t kTooltipSeed = 3124;

// A 2D scene with one root node named "Root" and nothing else.
[[nodiscard]] domain::Scene new_chrome_scene(std::string name, domain::SceneCamera camera, std::uint64_t seed);
// The same with the camera a new project's first scene gets.
[[nodiscard]] domain::Scene new_chrome_scene(std::string name, std::uint64_t seed);

}  // namespace florn::ui
