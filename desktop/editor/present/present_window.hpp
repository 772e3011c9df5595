#pragma once
// `PresentWindow`: the state of the open Present window, the second native
// window in which the open scene's prototype plays: its own renderer and
// the images it holds, the device and bar controls, the cached composition
// and the flash of the clickable areas. `Screens` holds it while Present
// is open; `Presenter` (presenter.hpp) opens, runs and closes it;
// `PresentWindowDevice` hands its device to `ImageStore`.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "editor/images/device_images.hpp"
#include "editor/images/second_device.hpp"
#include "editor/present/composition.hpp"
#include "editor/present/present_controls.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/present_window_ptr.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

struct PresentWindow {
  // Declared before the renderer so that the renderer, which draws into
  // the window's surface, goes first.
  std::shared_ptr<shell::Window> window;
  std::unique_ptr<Gpu> gpu;
  // What that renderer was handed of the images the screens show.
  DeviceImages images;
  // None: the window manager places the window buttons.
  std::optional<platform::WindowButtons> buttons;
  // The device copied from the scene at opening, fit, the device menu and
  // the screen's scroll offset (device points).
  present::PresentControls controls;
  std::optional<present::Composition> composition;
  PrototypeToken composition_token;
  // Physical pixels.
  base::Vec2 cursor;
  // Where the restart button starts playback again.
  domain::SceneId start_scene;
  domain::NodeId start_frame;
  std::optional<std::chrono::steady_clock::time_point> flash_until;
};

// A new Present window's state, held as the screens hold it.
[[nodiscard]] inline PresentWindowPtr make_present_window() { return PresentWindowPtr(new PresentWindow()); }

// The Present window as `ImageStore`'s second device: its images and
// renderer while it is open.
class PresentWindowDevice final : public SecondDevice {
 public:
  explicit PresentWindowDevice(const PresentWindowPtr& present) : present_(present) {}

  [[nodiscard]] DeviceImages* images() override { return present_ ? &present_->images : nullptr; }
  [[nodiscard]] Gpu* gpu() override { return present_ ? present_->gpu.get() : nullptr; }

 private:
  const PresentWindowPtr& present_;
};

}  // namespace florn::renderer::window
