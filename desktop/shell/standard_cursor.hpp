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

}  // namespace florn::shell
