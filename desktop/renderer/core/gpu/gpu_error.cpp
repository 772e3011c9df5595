/*
 * Turns each kind of GPU failure into a sentence that names the step that failed, followed by the
 * lower layer's reason where there is one.
 */
#include "renderer/core/gpu/gpu_error.hpp"

#include "base/text/format.hpp"

namespace florn::renderer {

std::string GpuErrorCases::CreateSurface::message() const {
  return fmt::format("could not create a surface for the window: {}", detail);
}
std::string GpuErrorCases::NoAdapter::message() const {
  return fmt::format("no GPU adapter supports this surface: {}", detail);
}
std::string GpuErrorCases::RequestDevice::message() const {
  return fmt::format("could not acquire a GPU device: {}", detail);
}
// The reason is no stored string here: the surface error makes its own message when asked.
std::string GpuErrorCases::AcquireFrame::message() const {
  return fmt::format("could not acquire a frame to draw into: {}", surface.message());
}
std::string GpuErrorCases::NoSurface::message() const { return "this renderer has no window surface to present to"; }

}  // namespace florn::renderer
