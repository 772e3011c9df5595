#pragma once
// `View2d`: what a 2D picture is drawn for: the scene point at the
// viewport's middle, the viewport in physical pixels and the zoom
// (physical pixels per scene unit).

namespace florn::renderer {

struct View2d {
  float center_x = 0.0f;
  float center_y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
  float zoom = 1.0f;
};

}  // namespace florn::renderer
