#pragma once
// `ShownFrame`: what the window's input asks of the frame it last drew: the
// window's view and the prototype links it shows. `CanvasFrame` answers it.

#include <vector>

#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

class ShownFrame {
 public:
  [[nodiscard]] virtual camera::Camera2d window_view() const = 0;
  [[nodiscard]] virtual std::vector<canvas_chrome::PrototypeLink> shown_prototype_links() const = 0;

 protected:
  ~ShownFrame() = default;
};

}  // namespace florn::renderer::window
