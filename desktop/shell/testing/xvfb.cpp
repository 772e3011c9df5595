#include "shell/testing/xvfb.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <X11/Xlib.h>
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

std::expected<std::unique_ptr<Xvfb>, std::string> Xvfb::start(bool& missing, const std::string& screen) {
  missing = false;
  const std::string program = find_program("Xvfb");
  if (program.empty()) {
    missing = true;
    return std::unexpected("Xvfb is not installed (package xvfb)");
  }
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int number = 100 + (getpid() + attempt * 7) % 800;
    if (std::filesystem::exists(fmt::format("/tmp/.X{}-lock", number))) continue;
    const std::string display = fmt::format(":{}", number);
    // SIGTERM when this thread ends first: the server removes its lock.
    ChildSetup setup;
    setup.death_signal = SIGTERM;
    const pid_t pid = start_child({program, display, "-screen", "0", screen, "-noreset", "-nolisten", "tcp"},
                                  this_environment(), setup);
    if (pid < 0) return std::unexpected(fmt::format("could not start Xvfb: error {}", errno));
    const std::string socket = fmt::format("/tmp/.X11-unix/X{}", number);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool exited = false;
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      if (std::filesystem::exists(socket)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (exited) continue;  // display taken meanwhile: try another
    if (!std::filesystem::exists(socket)) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return std::unexpected("Xvfb did not open its socket");
    }
    auto server = std::unique_ptr<Xvfb>(new Xvfb());
    server->pid_ = pid;
    server->display_ = display;
    if (const char* before = getenv("DISPLAY")) server->display_before_ = before;
    setenv("DISPLAY", display.c_str(), 1);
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
    if (display_before_) {
      setenv("DISPLAY", display_before_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
}

std::expected<Screenshot, std::string> parse_xwd(const std::vector<std::uint8_t>& bytes) {
  const auto card32 = [&](std::size_t field) {
    const std::size_t at = field * 4;
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  if (bytes.size() < 100) return std::unexpected("XWD image is shorter than its header");
  const std::uint32_t header_size = card32(0);
  const std::uint32_t version = card32(1);
  const std::uint32_t width = card32(4);
  const std::uint32_t height = card32(5);
  const std::uint32_t byte_order = card32(7);
  const std::uint32_t bits_per_pixel = card32(11);
  const std::uint32_t bytes_per_line = card32(12);
  const std::uint32_t red_mask = card32(14);
  const std::uint32_t green_mask = card32(15);
  const std::uint32_t blue_mask = card32(16);
  const std::uint32_t ncolors = card32(19);
  if (version != 7) return std::unexpected(fmt::format("XWD version {} is not 7", version));
  if (bits_per_pixel != 32 && bits_per_pixel != 24) {
    return std::unexpected(fmt::format("XWD with {} bits per pixel", bits_per_pixel));
  }
  const std::size_t pixel_bytes = bits_per_pixel / 8;
  const std::size_t data = std::size_t{header_size} + std::size_t{ncolors} * 12;
  if (bytes.size() < data + std::size_t{bytes_per_line} * height) return std::unexpected("XWD image is truncated");
  const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return std::uint8_t{0};
    return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
  };
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  shot.rgb.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = bytes.data() + data + std::size_t{y} * bytes_per_line + x * pixel_bytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixel_bytes; ++i) {
        const std::size_t shift = byte_order == 0 ? i : pixel_bytes - 1 - i;
        pixel |= std::uint32_t{p[i]} << (8 * shift);
      }
      shot.rgb.push_back({channel(pixel, red_mask), channel(pixel, green_mask), channel(pixel, blue_mask)});
    }
  }
  return shot;
}

std::expected<Screenshot, std::string> capture_window(const std::string& display, std::uint64_t window) {
  const std::string program = find_program("xwd");
  if (program.empty()) return std::unexpected("xwd is not installed (package x11-apps)");
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::unexpected("pipe failed");
  std::vector<std::string> args = {program, "-silent", "-display", display, "-id", fmt::format("{}", window)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    return std::unexpected("could not start xwd");
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected("xwd failed");
  return parse_xwd(bytes);
}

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
  const Status sent = XSendEvent(connection, static_cast<::Window>(window), False, NoEventMask, &event);
  XSync(connection, False);
  XCloseDisplay(connection);
  if (sent == 0) return std::unexpected("the close request could not be sent");
  return {};
}

namespace {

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
    XQueryPointer(connection, root, &back_root, &child, &x, &y, &x, &y, &mask);
    if (child == over) image = std::move(seen);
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
