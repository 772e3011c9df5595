/*
 * Runs a private Xvfb for window tests, and reads pixels and cursors from an X server over
 * connections that are opened and closed within each public call. `Xvfb::start` picks a display,
 * waits for the server's socket and points DISPLAY at it; the destructor stops the server and puts
 * DISPLAY back, so servers that overlap should end in reverse order. The environment and the X
 * error handler belong to the whole process, so starting, stopping and capturing must not overlap
 * with other threads that use them.
 */
#include "shell/testing/xvfb.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "base/text/format.hpp"
#include "shell/testing/child_process.hpp"

extern char** environ;

namespace florn::shell::testing {

namespace {

std::string find_program(const char* name) {
  const char* path = getenv("PATH");
  std::string paths = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  // `<=` lets a trailing empty entry count: "/bin:" tries /bin, then an empty folder, which leaves
  // the bare name and so means the current folder.
  while (at <= paths.size()) {
    std::size_t end = paths.find(':', at);
    if (end == std::string::npos) end = paths.size();
    std::filesystem::path candidate = std::filesystem::path(paths.substr(at, end - at)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

}  // namespace

std::expected<std::unique_ptr<Xvfb>, std::string> Xvfb::start(bool& missing, const std::string& screen,
                                                               std::optional<int> given) {
  missing = false;
  const std::string program = find_program("Xvfb");
  if (program.empty()) {
    missing = true;
    return std::unexpected("Xvfb is not installed (package xvfb)");
  }
  const int attempts = given ? 1 : 20;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // Numbers stay within 100 to 899 and begin from the pid, so processes with neighbouring pids
    // start apart. Pid 1234 tries 534, then 541, then 548.
    const int number = given ? *given : 100 + (getpid() + attempt * 7) % 800;
    // Only a quick filter: another server may take the number right after it, which shows as an
    // early exit below.
    if (std::filesystem::exists(fmt::format("/tmp/.X{}-lock", number))) {
      if (given) return std::unexpected(fmt::format("X display :{} is taken", number));
      continue;
    }
    const std::string display = fmt::format(":{}", number);
    // SIGTERM when this thread ends first: the server removes its lock.
    ChildSetup setup;
    setup.death_signal = SIGTERM;
    // -noreset matters because the functions below connect and disconnect: without it the server
    // would reset whenever its last client left.
    const pid_t pid = start_child({program, display, "-screen", "0", screen, "-noreset", "-nolisten", "tcp"},
                                  this_environment(), setup);
    if (pid < 0) return std::unexpected(fmt::format("could not start Xvfb: error {}", errno));
    const std::string socket = fmt::format("/tmp/.X11-unix/X{}", number);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool exited = false;
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      // This reaps the server, so `pid` must not be waited for or signalled once `exited` is set.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      if (std::filesystem::exists(socket)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (exited && given) return std::unexpected(fmt::format("Xvfb could not take X display :{}", number));
    if (exited) continue;  // display taken meanwhile: try another
    if (!std::filesystem::exists(socket)) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return std::unexpected("Xvfb did not open its socket");
    }
    // From here on the destructor stops the server; the earlier returns have to see to the process
    // themselves.
    auto server = std::unique_ptr<Xvfb>(new Xvfb());
    server->pid_ = pid;
    server->display_ = display;
    if (const char* before = getenv("DISPLAY")) server->display_before_ = before;
    setenv("DISPLAY", display.c_str(), 1);
    // The final 0 keeps an address that is already set, while DISPLAY above is overwritten. The
    // destructor leaves this variable as it is.
    setenv("DBUS_SESSION_BUS_ADDRESS", std::string(kNoSessionBusAddress).c_str(), 0);
    return server;
  }
  return std::unexpected("no free X display number for Xvfb");
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // What comes next in this process finds the display it had before.
  if (const char* now = getenv("DISPLAY"); now != nullptr && display_ == now) {
    // Reached only while DISPLAY still names this server, so a later change made elsewhere stays.
    if (display_before_) {
      setenv("DISPLAY", display_before_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
}

namespace {

// The last X error `capture_window_region` saw: it holds the handler while it
// asks, so that a window gone or unmapped meanwhile is an error it answers
// rather than the end of the process.
int capture_error = 0;
int record_capture_error(Display* /*connection*/, XErrorEvent* event) {
  capture_error = event->error_code;
  return 0;
}

}  // namespace

std::expected<Screenshot, std::string> capture_window_region(const std::string& display, std::uint64_t window,
                                                           std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                                           std::uint32_t y1) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return std::unexpected(fmt::format("cannot open display {}", display));
  capture_error = 0;
  XErrorHandler before = XSetErrorHandler(record_capture_error);
  // Every return after the handler is installed goes through here. The sync comes first so that
  // late errors still meet this handler rather than the restored one.
  const auto done = [&](std::expected<Screenshot, std::string> result) {
    XSync(connection, False);
    XSetErrorHandler(before);
    XCloseDisplay(connection);
    return result;
  };
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection, static_cast<::Window>(window), &attributes) == 0 || capture_error != 0) {
    return done(std::unexpected("the window's size could not be read"));
  }
  // A screenshot shows the window within the screen: its first pixel is the
  // window's first one on the screen.
  int left = 0;
  int top = 0;
  ::Window child = 0;
  if (XTranslateCoordinates(connection, static_cast<::Window>(window), attributes.root, 0, 0, &left, &top, &child) ==
          0 ||
      capture_error != 0) {
    return done(std::unexpected("the window's place could not be read"));
  }
  const std::int64_t screen_width = attributes.screen != nullptr ? WidthOfScreen(attributes.screen) : 0;
  const std::int64_t screen_height = attributes.screen != nullptr ? HeightOfScreen(attributes.screen) : 0;
  // The part of the window that is on the screen, in window coordinates. On a 1280 wide screen, an
  // 800 wide window at left -50 shows columns 50 up to 800; at left 1000 it shows 0 up to 280.
  // Signed 64-bit values let the differences go negative.
  const std::int64_t shown_x0 = std::max<std::int64_t>(0, -std::int64_t{left});
  const std::int64_t shown_y0 = std::max<std::int64_t>(0, -std::int64_t{top});
  const std::int64_t shown_x1 = std::min<std::int64_t>(attributes.width, screen_width - left);
  const std::int64_t shown_y1 = std::min<std::int64_t>(attributes.height, screen_height - top);
  // At left 1300 the span runs from 0 to -20; held at 0 it gives an empty picture instead of
  // wrapping to a huge width.
  const auto width = static_cast<std::uint32_t>(std::max<std::int64_t>(shown_x1 - shown_x0, 0));
  const auto height = static_cast<std::uint32_t>(std::max<std::int64_t>(shown_y1 - shown_y0, 0));
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  Screenshot shot;
  // Nothing to show is a success with a 0 by 0 picture, and XGetImage is not asked for an empty
  // rectangle.
  if (x0 >= x1 || y0 >= y1) return done(shot);
  // `x0` counts from the first visible column: with left -50, an `x0` of 10 reads window column
  // 60. The server refuses a window rectangle that reaches off the screen, hence the clamping
  // above.
  XImage* image = XGetImage(connection, static_cast<::Window>(window), static_cast<int>(shown_x0 + x0),
                            static_cast<int>(shown_y0 + y0), x1 - x0, y1 - y0, AllPlanes, ZPixmap);
  XSync(connection, False);
  if (image == nullptr || capture_error != 0) {
    if (image != nullptr) XDestroyImage(image);
    return done(std::unexpected("the window's pixels could not be read"));
  }
  // Moves the masked bits down to bit 0: pixel 0x336699 with mask 0xff0000 gives 0x33. A zero mask
  // has no lowest set bit to shift by, so it is answered first. The result holds eight bits, which
  // fits masks up to that width.
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return std::uint8_t{0};
    return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
  };
  shot.width = x1 - x0;
  shot.height = y1 - y0;
  shot.rgb.reserve(std::size_t{shot.width} * shot.height);
  for (std::uint32_t y = 0; y < shot.height; ++y) {
    for (std::uint32_t x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      shot.rgb.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                          channel(pixel, image->blue_mask)});
    }
  }
  XDestroyImage(image);
  return done(std::move(shot));
}

std::expected<Screenshot, std::string> capture_window(const std::string& display, std::uint64_t window) {
  constexpr auto kAll = std::numeric_limits<std::uint32_t>::max();
  return capture_window_region(display, window, 0, 0, kAll, kAll);
}

// Success means only that the message went out; the window's program decides whether to close.
// `window` must still exist, since the process's current X error handler stays in place here.
std::expected<void, std::string> request_close(const std::string& display, std::uint64_t window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return std::unexpected(fmt::format("cannot open display {}", display));
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<::Window>(window);
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window.
  const Status sent = XSendEvent(connection, static_cast<::Window>(window), False, NoEventMask, &event);
  XSync(connection, False);
  XCloseDisplay(connection);
  if (sent == 0) return std::unexpected("the close request could not be sent");
  return {};
}

namespace {

// A width of 0 stands for no image; both callers test for it.
CursorImage image_of(Display* connection) {
  CursorImage image;
  XFixesCursorImage* shown = XFixesGetCursorImage(connection);
  if (shown == nullptr) return image;
  image.width = shown->width;
  image.height = shown->height;
  image.hot_x = shown->xhot;
  image.hot_y = shown->yhot;
  // XFixes hands the pixels over as longs, one 32-bit pixel each.
  const std::size_t count = std::size_t{shown->width} * shown->height;
  image.argb.reserve(count);
  for (std::size_t i = 0; i < count; ++i) image.argb.push_back(static_cast<std::uint32_t>(shown->pixels[i]));
  XFree(shown);
  return image;
}

// On success the caller owns the connection and has to close it.
std::expected<Display*, std::string> fixes_connection(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return std::unexpected(fmt::format("cannot open display {}", display));
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(connection, &event_base, &error_base)) {
    XCloseDisplay(connection);
    return std::unexpected(fmt::format("display {} has no XFixes", display));
  }
  return connection;
}

}  // namespace

std::expected<CursorImage, std::string> pointer_cursor(const std::string& display) {
  auto connection = fixes_connection(display);
  if (!connection) return std::unexpected(connection.error());
  CursorImage image = image_of(*connection);
  XCloseDisplay(*connection);
  if (image.width == 0) return std::unexpected("the server showed no cursor image");
  return image;
}

std::expected<CursorImage, std::string> font_cursor(const std::string& display, unsigned shape) {
  auto opened = fixes_connection(display);
  if (!opened) return std::unexpected(opened.error());
  Display* connection = *opened;
  const ::Window root = DefaultRootWindow(connection);
  ::Window child = 0, back_root = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(connection, root, &back_root, &child, &root_x, &root_y, &x, &y, &mask);
  // Over everything else, without a window manager's say.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // An input-only window draws nothing yet still carries a cursor. The warp to (8, 8) below lands
  // within its 32 by 32 pixels.
  const ::Window over = XCreateWindow(connection, root, 0, 0, 32, 32, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWOverrideRedirect, &attributes);
  const Cursor cursor = XCreateFontCursor(connection, shape);
  XDefineCursor(connection, over, cursor);
  XMapRaised(connection, over);
  XSync(connection, False);
  XWarpPointer(connection, None, root, 0, 0, 0, 0, 8, 8);
  XSync(connection, False);
  CursorImage image;
  // The server changes the shown cursor once the pointer is inside.
  for (int i = 0; i < 50 && image.width == 0; ++i) {
    CursorImage seen = image_of(connection);
    // `child` is the root's child under the pointer, so an image counts only once the pointer is
    // over this window. `x` and `y` take the root position as well, because `root_x` and `root_y`
    // must keep the saved one for the way back.
    XQueryPointer(connection, root, &back_root, &child, &x, &y, &x, &y, &mask);
    if (child == over) image = std::move(seen);
    // Fifty tries 20 ms apart give the server about a second.
    if (image.width == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XUnmapWindow(connection, over);
  XDestroyWindow(connection, over);
  XFreeCursor(connection, cursor);
  XWarpPointer(connection, None, root, 0, 0, 0, 0, root_x, root_y);
  XSync(connection, False);
  XCloseDisplay(connection);
  if (image.width == 0) return std::unexpected("the cursor never showed over the test's window");
  return image;
}

}  // namespace florn::shell::testing
