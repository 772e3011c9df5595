#pragma once
// The frame's seven chrome colours, derived from the theme palette once a
// frame: card, border (mixed into the card by its percentage), foreground,
// primary, primary-foreground, muted and muted-foreground, linear, alpha 1.

#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/core/gpu/palette.hpp"

namespace florn::renderer::window {

[[nodiscard]] canvas_chrome::ChromePalette chrome_palette_of(const Palette& palette);

}  // namespace florn::renderer::window
