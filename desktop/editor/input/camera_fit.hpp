#pragma once
// `fitted_camera`: the 2D camera that shows a canvas rectangle in the part
// of the window the panels leave free (beside the left panel and the
// inspector, below the top bar), with a margin. The window's zoom to fit and
// zoom to selection use it; so do tests that need to know where the canvas
// puts a point after a fit.

#include "domain/geometry/bounds.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// `camera` fitted to `rect` (canvas units) in a window of `window` pixels at
// display scale `scale` (at least 0.1). A degenerate rectangle keeps the
// current zoom (1 when not finite) and only centres it; the zoom stays in
// 0.02..256. The viewport is left as `camera` has it.
[[nodiscard]] camera::Camera2d fitted_camera(camera::Camera2d camera, domain::Bounds rect, shell::PhysicalSize window,
                                             double scale, bool left_panel_shown);

}  // namespace florn::renderer::window
