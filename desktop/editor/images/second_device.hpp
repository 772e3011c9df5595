#pragma once
// `SecondDevice`: the drawing device beside the window's own while one is
// open (the Present window's renderer), and the images it was handed.
// `ImageStore` uploads to it what it shows and asks again for what it lacks;
// a closed one has no images and no renderer.

namespace florn::renderer {
class Gpu;
}  // namespace florn::renderer

namespace florn::renderer::window {

class DeviceImages;

class SecondDevice {
 public:
  // The images the open device holds or refused; null while none is open.
  [[nodiscard]] virtual DeviceImages* images() = 0;
  // Its renderer; null while none is open or it has none.
  [[nodiscard]] virtual Gpu* gpu() = 0;

 protected:
  ~SecondDevice() = default;
};

}  // namespace florn::renderer::window
