#pragma once
// The rotation cursor: a 24 × 24 black arc with an arrow head at each end,
// rimmed in white that fades out, hot spot in its centre. Built once when
// the window resumes.

#include "shell/shell.hpp"

namespace florn::renderer::window {

// The cursor's RGBA image, rows top to bottom, hot spot (12, 12).
[[nodiscard]] shell::CursorImage rotation_cursor_image();

}  // namespace florn::renderer::window
