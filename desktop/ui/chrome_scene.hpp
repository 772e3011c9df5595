#pragma once
// `new_chrome_scene`: the one constructor of the toolkit's chrome scenes.
// Ids come from a small seed, so a surface keeps its scene and root ids
// across rebuilds: the scene id is 2 × seed, the root id 2 × seed + 1 (as
// big-endian 128-bit values). Beside it two small utilities the panels share:
// the one-span text payload and the `Fingerprint` text hasher.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hash/siphash.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text_payload.hpp"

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

// A text payload of one span: "Inter" at `size`, colour (0.1, 0.1, 0.1),
// regular, upright, no letter spacing; every other setting at its default.
[[nodiscard]] domain::Text one_span_text(std::string text, float size);

// A text sink feeding every piece written into it to the keyed fast hasher
// (the process-wide keys): equal text gives equal numbers within one run.
class Fingerprint {
 public:
  Fingerprint();
  void write(std::string_view text);
  void write(char32_t c);
  [[nodiscard]] std::uint64_t finish() const { return hasher_.finish(); }

 private:
  base::SipHasher13 hasher_;
};

}  // namespace florn::ui
