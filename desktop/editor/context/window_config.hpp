#pragma once
// `WindowConfig`: what the entry hands to `EditorWindow::new_window`: the
// application name, the published control token (if any), the canvas dot
// grid, the control port and the design size in points. `GridStyle` is the
// renderer's canvas grid record; `canvas_grid_style` colours it for a
// theme.

#include <cstdint>
#include <optional>
#include <string>

#include "renderer/passes/grid/grid_renderer.hpp"

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::window {

using renderer::GridStyle;

struct DesignSize {
  float width = 1680.0f;
  float height = 1050.0f;
  bool operator==(const DesignSize&) const = default;
};

struct WindowConfig {
  std::string application_name = "florn";
  // The published token, 64 lower-case hex digits; absent without a
  // credential. Never logged.
  std::optional<std::string> control_token;
  GridStyle grid{30.0f, 1.1f, {240, 240, 240}, {212, 212, 212}};
  std::optional<std::uint16_t> control_port;
  DesignSize design;
};

// The canvas's dot grid: the spacing and dot size of `grid` in the
// canvas and dot colours of `palette`.
[[nodiscard]] GridStyle canvas_grid_style(const ui::Palette& palette, const GridStyle& grid);

}  // namespace florn::renderer::window
