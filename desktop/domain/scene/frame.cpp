/*
 * Sets just the size and an opaque white fill; the member initialisers in the header supply the
 * rest.
 */
#include "domain/scene/frame.hpp"

namespace florn::domain {

Frame Frame::with_size(float width, float height) {
  Frame frame;
  frame.size = base::Vec2{width, height};
  frame.fill = Paint::one(Rgba{1.0F, 1.0F, 1.0F, 1.0F});
  return frame;
}

}  // namespace florn::domain
