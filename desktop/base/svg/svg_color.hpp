#pragma once
// `read_color`: an SVG/CSS colour as 8-bit channels — "#rgb", "#rgba",
// "#rrggbb", "#rrggbbaa", rgb()/rgba() with numbers or percentages (comma or
// space separated, optional "/ alpha"), hsl()/hsla(), and the CSS colour
// keywords with "transparent". Keywords and function names ignore ASCII
// case; "currentColor" is not a colour here.

#include <cstdint>
#include <string_view>

#include "base/error/error.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg {

struct Color8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const Color8&, const Color8&) = default;
};

// White space around the colour is allowed; anything else is an error.
[[nodiscard]] Result<Color8, SvgSyntaxError> read_color(std::string_view text);

}  // namespace florn::base::svg
