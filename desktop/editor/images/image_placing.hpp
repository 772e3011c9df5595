#pragma once
// `ImagePlacing`: what the image tool asks of the image imports.

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer::window {

// The image tool's placement: an image file asked for and placed at a
// scene point once it is chosen.
class ImagePlacing {
 public:
  // Whether a placement's panel is open or its import runs.
  [[nodiscard]] virtual bool image_waiting() const = 0;
  // Asks for an image file and places it at the scene point.
  virtual void place_image(const domain::SceneId& scene, base::Vec2 point) = 0;

 protected:
  ~ImagePlacing() = default;
};

}  // namespace florn::renderer::window
