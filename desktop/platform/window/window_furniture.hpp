#pragma once
// Plain operations on the editor's native window: its style (title bar,
// resizing, full screen) set without losing keyboard focus, its background
// colour, focus, the display's usable bounds, and the window buttons (the
// window manager draws them here, so `WindowButtons::install` refuses).
// All of them belong to the main thread.

#include <cstdint>
#include <expected>

#include "platform/window/platform_error.hpp"
#include "shell/shell.hpp"

namespace florn::base {
class Description;
}

namespace florn::platform {

// Whether the caller is the process's main thread.
[[nodiscard]] bool on_main_thread();

// Style bits of a window; bits without a counterpart here are ignored.
using WindowStyle = std::uint32_t;
namespace window_style {
inline constexpr WindowStyle titled = 0x1;
inline constexpr WindowStyle resizable = 0x8;
inline constexpr WindowStyle full_screen = 0x4000;
inline constexpr WindowStyle full_size_content = 0x8000;
}  // namespace window_style

// The window's current style: titled while it has decorations, resizable,
// full screen. The full-size-content bit never reads back: the window
// manager draws the title bar above the content.
[[nodiscard]] std::expected<WindowStyle, Error> window_style_of(shell::Window& window);

// Sets `style`; nothing happens when it is the current one. A window that
// had keyboard focus gets it back.
[[nodiscard]] std::expected<void, Error> restore_window_style(shell::Window& window, WindowStyle style);

// The window's background: red in the lowest byte, then green, then blue;
// the highest byte is ignored and the colour is always opaque.
[[nodiscard]] std::expected<void, Error> set_window_background(shell::Window& window, std::uint32_t colour);

// Asks for content under the title band (NotMainThread off the main thread).
[[nodiscard]] std::expected<void, Error> extend_content_under_titlebar(shell::Window& window);

// Raises the window and gives it keyboard focus; a refused focus is
// FirstResponderRefused.
[[nodiscard]] std::expected<void, Error> focus_content_view(shell::Window& window);

// Hands the window to the window manager for a move that follows the
// pointer while the primary button stays down (`_NET_WM_MOVERESIZE`);
// WindowDragUnsupported when the window manager does not offer it.
[[nodiscard]] std::expected<void, Error> begin_window_drag(shell::Window& window);

// The usable area of the window's display (without panels), in pixels.
[[nodiscard]] shell::Rect display_bounds(const shell::Window& window);

// The standard window buttons placed in the title band. The window manager
// owns them on this machine, so `install` answers NoWindowButtons (after the
// main-thread and handle checks) and the editor keeps none.
class WindowButtons {
 public:
  [[nodiscard]] static std::expected<WindowButtons, Error> install(shell::Window& window);

 private:
  WindowButtons() = default;
};

// "WindowButtons": the buttons hold nothing of their own to show.
void describe(base::Description& out, const WindowButtons& buttons);

}  // namespace florn::platform
