#pragma once
// A private X server for window tests, and screenshots of windows on it.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace florn::shell::testing {

// No session bus for a window under test: without an address D-Bus forks a
// launcher (for SDL's start and the agent's keyring), and a sanitized
// process whose other threads allocate meanwhile can hang in that child for
// good (the sanitizer's allocator is not guarded across fork()).
inline constexpr std::string_view kNoSessionBusAddress = "unix:path=/nonexistent/florn-test-bus";

class Xvfb {
 public:
  // Starts Xvfb (with -noreset) on a free display and points DISPLAY at it
  // until it is destroyed; a process without a session bus address is
  // given `kNoSessionBusAddress`. `missing` is set when no Xvfb program is
  // installed. `screen` is the screen's size and depth. The server ends with
  // the thread that starts it, if that thread ends first. With `display`
  // (a number a machine handed out) the server takes that display or fails.
  static std::expected<std::unique_ptr<Xvfb>, std::string> start(bool& missing,
                                                                  const std::string& screen = "1280x1024x24",
                                                                  std::optional<int> display = std::nullopt);
  ~Xvfb();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::optional<std::string> display_before_;
};

struct Screenshot {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::array<std::uint8_t, 3>> rgb;
  std::array<std::uint8_t, 3> at(std::uint32_t x, std::uint32_t y) const { return rgb[std::size_t{y} * width + x]; }
};

// The pixels of one window of the server named by `display` as a screenshot
// shows them: the window within the screen, read straight from the server.
std::expected<Screenshot, std::string> capture_window(const std::string& display, std::uint64_t window);
// Columns [x0, x1) and rows [y0, y1) of what `capture_window` would show of
// one window of the server named by `display` (the window within the
// screen), read straight from the server; each edge is held within that
// picture, and the screenshot is empty when nothing of it is left.
std::expected<Screenshot, std::string> capture_window_region(const std::string& display, std::uint64_t window,
                                                           std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                                           std::uint32_t y1);
// Asks `window` to close the way a window manager's close button does (the
// WM_DELETE_WINDOW protocol message).
std::expected<void, std::string> request_close(const std::string& display, std::uint64_t window);

// A cursor's image as the X server shows it: its size, hot spot and
// premultiplied ARGB pixels, row by row.
struct CursorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t hot_x = 0;
  std::uint32_t hot_y = 0;
  std::vector<std::uint32_t> argb;
  bool operator==(const CursorImage&) const = default;
};
// The image of the pointer's cursor now (XFixes), wherever it is.
std::expected<CursorImage, std::string> pointer_cursor(const std::string& display);
// The image the server shows for the core cursor font's `shape`
// (X11/cursorfont.h): shown over a window of this process's own at the
// screen's top-left corner, the pointer moved there and back.
std::expected<CursorImage, std::string> font_cursor(const std::string& display, unsigned shape);

}  // namespace florn::shell::testing
