#pragma once
// The window system's own resize cursors, made on demand; a window shows
// one through `Window::set_cursor` like an image cursor.

#include <cstdint>
#include <expected>

#include "shell/shell.hpp"

namespace florn::shell {

enum class StandardCursor : std::uint8_t {
  ResizeEastWest,
  ResizeNorthWestSouthEast,
  ResizeNorthSouth,
  ResizeNorthEastSouthWest,
};

// One cursor per kind, made at the first ask and kept; an error when the
// window system has none.
[[nodiscard]] std::expected<Cursor, ShellError> standard_cursor(StandardCursor which);

// The X core cursor set has no diagonal double arrow (its diagonal shapes
// are corner marks), so the two diagonal resize cursors are images: a
// 24 × 24 double arrow from corner to corner, black rimmed in white that
// fades out, hot spot in its middle (12, 12). Rows top to bottom.
[[nodiscard]] CursorImage diagonal_resize_image(StandardCursor which);

}  // namespace florn::shell
