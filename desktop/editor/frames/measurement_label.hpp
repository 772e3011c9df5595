#pragma once
// The measurer of the distance labels that the selection's measurement
// overlay places in pills: a label's width in Inter at the given size, and a
// height of 1.25 × the size whatever the text.

#include <string_view>

#include "base/math/vec2.hpp"

namespace florn::renderer::window {

// Width and height of a distance label; the overlay scales them itself.
[[nodiscard]] base::Vec2 measurement_label_size(std::string_view text, float size);

}  // namespace florn::renderer::window
