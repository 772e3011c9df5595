/*
 * Builds the text afresh on each call from the stored kind. A reason given with a kind other than
 * WindowHandle stays in the object and counts in ==, but does not show here.
 */
#include "platform/window/platform_error.hpp"

#include <utility>

#include "base/text/format.hpp"

namespace florn::platform {

std::string Error::message() const {
  switch (kind_) {
    case Kind::ImagePickerUnavailable:
      return "the approved-root image picker is unavailable";
    case Kind::WindowHandle:
      return fmt::format("could not read the window handle: {}", reason_);
    case Kind::NotX11:
      return "the window handle was not an X11 window";
    case Kind::NotMainThread:
      return "window furniture must be adjusted on the main thread";
    case Kind::NotInWindow:
      return "the view is not in a window yet";
    case Kind::NoWindowButtons:
      return "the standard window buttons are not present";
    case Kind::FirstResponderRefused:
      return "the window would not make the canvas view its first responder";
    case Kind::WindowDragUnsupported:
      return "the window manager offers no window move";
  }
  // Each enumerator returns above, so a new kind needs its own case: reaching this is undefined
  // behaviour.
  std::unreachable();
}

}  // namespace florn::platform
