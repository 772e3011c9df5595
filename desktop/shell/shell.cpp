#include "shell/shell.hpp"

#include "base/system/watch.hpp"
#include "shell/standard_cursor.hpp"

#include <vulkan/vulkan.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_vulkan.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <map>

namespace florn::shell {

std::string ShellErrorCases::EventLoop::message() const { return detail; }
std::string ShellErrorCases::Window::message() const { return detail; }
std::string ShellErrorCases::Cursor::message() const { return fmt::format("could not make the cursor: {}", detail); }

namespace {

std::atomic<bool> loop_created{false};

// The loop sleeps on the X connection and on a descriptor of its own: a
// wake-up from another thread is one write to it, not a message through
// the X server. Made with the loop, kept for the process's life (a late
// wake-up may still write to it).
std::atomic<int> wake_descriptor{-1};
// Set once the loop sleeps on the X connection and the descriptor (a window
// exists): a wake-up is then the descriptor's write alone. Until then the
// loop sleeps in SDL, which only an SDL event of its own wakes.
std::atomic<bool> waits_on_descriptor{false};
// While the loop watches without sleeping (`wait_for_input`), a wake-up is
// only the flag: the loop sees it on its next look, and the write, a system
// call for the waking thread and another for the loop, is left out. Both
// sides order the flags sequentially: the loop stops watching before it
// looks at the flag a last time, the waker raises the flag before it looks
// whether the loop still watches, so one of them always sees the other.
std::atomic<bool> loop_watching{false};
std::atomic<bool> wake_raised{false};

void write_wake() {
  const int fd = wake_descriptor.load(std::memory_order_acquire);
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // A full counter already wakes the loop.
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

// SDL turns SIGTERM and SIGINT into its quit event at its next pump; the
// signal may reach any thread, so it also wakes the loop's own wait. SDL's
// handler re-installs itself, and this one goes back over it.
struct sigaction sdl_term_action {};
struct sigaction sdl_int_action {};
struct sigaction quit_action {};

void on_quit_signal(int signal) {
  const int saved = errno;
  const struct sigaction& sdl = signal == SIGTERM ? sdl_term_action : sdl_int_action;
  if ((sdl.sa_flags & SA_SIGINFO) == 0 && sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(signal);
  ::sigaction(signal, &quit_action, nullptr);
  write_wake();
  errno = saved;
}

// Only over SDL's own handlers: a signal SDL leaves alone keeps its action.
void wake_on_quit_signals() {
  quit_action.sa_handler = on_quit_signal;
  sigemptyset(&quit_action.sa_mask);
  quit_action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction& sdl = signal == SIGTERM ? sdl_term_action : sdl_int_action;
    if (::sigaction(signal, nullptr, &sdl) != 0) continue;
    if ((sdl.sa_flags & SA_SIGINFO) != 0 || sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &quit_action, nullptr);
  }
}

// SDL's handlers back in place, for SDL to take them down when it quits.
void stop_waking_on_quit_signals() {
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != on_quit_signal) {
      continue;
    }
    ::sigaction(signal, signal == SIGTERM ? &sdl_term_action : &sdl_int_action, nullptr);
  }
}

// Sleeps until the X connection `display` has input, a wake-up came or
// `ms` milliseconds passed (no limit when negative), then takes the wake-ups
// written. A signal ends the sleep too. Until `watch_until` it looks without
// sleeping, so input that comes by then finds the thread awake. False when
// only a wake-up ended the wait: the X connection has nothing new then.
bool wait_for_input(int display, int ms, std::chrono::steady_clock::time_point watch_until) {
  const int wake = wake_descriptor.load(std::memory_order_acquire);
  std::array<pollfd, 2> fds{{{display, POLLIN, 0}, {wake, POLLIN, 0}}};
  const nfds_t watched = wake >= 0 ? 2 : 1;
  const auto started = std::chrono::steady_clock::now();
  if (ms >= 0) watch_until = std::min(watch_until, started + std::chrono::milliseconds(ms));
  bool raised = false;
  bool ready = false;
  if (started < watch_until) {
    loop_watching.store(true);
    ready = base::watch_until(watch_until, [&] {
      raised = wake_raised.load();
      return raised || ::poll(fds.data(), watched, 0) != 0;
    });
    loop_watching.store(false);
  }
  raised = raised || wake_raised.load();
  if (!ready && !raised) (void)::poll(fds.data(), watched, ms);
  wake_raised.store(false);
  if (wake >= 0 && (fds[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(wake, &count, sizeof count);
  }
  const bool woken = raised || (fds[1].revents & POLLIN) != 0;
  return !woken || (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

Modifiers modifiers_of(std::uint16_t mod) {
  Modifiers m = 0;
  if (mod & KMOD_SHIFT) m |= Modifier::shift;
  if (mod & KMOD_CTRL) m |= Modifier::command;
  if (mod & KMOD_ALT) m |= Modifier::alt;
  if (mod & KMOD_GUI) m |= Modifier::control;
  return m;
}

LogicalKey logical_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NamedKey::enter;
    case SDLK_ESCAPE: return NamedKey::escape;
    case SDLK_TAB: return NamedKey::tab;
    case SDLK_BACKSPACE: return NamedKey::backspace;
    case SDLK_DELETE: return NamedKey::delete_key;
    case SDLK_HOME: return NamedKey::home;
    case SDLK_END: return NamedKey::end;
    case SDLK_PAGEUP: return NamedKey::page_up;
    case SDLK_PAGEDOWN: return NamedKey::page_down;
    case SDLK_LEFT: return NamedKey::arrow_left;
    case SDLK_RIGHT: return NamedKey::arrow_right;
    case SDLK_UP: return NamedKey::arrow_up;
    case SDLK_DOWN: return NamedKey::arrow_down;
    case SDLK_SPACE: return NamedKey::space;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return NamedKey::shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return NamedKey::control;
    case SDLK_LALT:
    case SDLK_RALT: return NamedKey::alt;
    case SDLK_LGUI:
    case SDLK_RGUI: return NamedKey::super;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (key - SDLK_F1));
  // Printable keys stand for their character.
  if (key >= 0x20 && key < 0x110000 && (key & SDLK_SCANCODE_MASK) == 0) {
    char utf8[5] = {};
    const auto c = static_cast<std::uint32_t>(key);
    if (c < 0x80) {
      utf8[0] = static_cast<char>(c);
    } else if (c < 0x800) {
      utf8[0] = static_cast<char>(0xC0 | (c >> 6));
      utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8[0] = static_cast<char>(0xE0 | (c >> 12));
      utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8[0] = static_cast<char>(0xF0 | (c >> 18));
      utf8[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return std::string(utf8);
  }
  return NamedKey::unidentified;
}

MouseButton mouse_button(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::left;
    case SDL_BUTTON_RIGHT: return MouseButton::right;
    case SDL_BUTTON_MIDDLE: return MouseButton::middle;
    case SDL_BUTTON_X1: return MouseButton::back;
    case SDL_BUTTON_X2: return MouseButton::forward;
    default: return MouseButton::other;
  }
}

double x11_scale_factor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1.0;
  const char* resources = XResourceManagerString(info.info.x11.display);
  return scale_from_xft_dpi(resources != nullptr ? xft_dpi_from_resources(resources) : std::nullopt);
}

}  // namespace

double scale_from_xft_dpi(std::optional<double> dpi) {
  if (!dpi || !std::isfinite(*dpi) || *dpi <= 0.0) return 1.0;
  const double scale = *dpi / 96.0;
  return std::isnormal(scale) && scale > 0.0 ? scale : 1.0;
}

std::optional<double> xft_dpi_from_resources(std::string_view resources) {
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    constexpr std::string_view key = "Xft.dpi:";
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::string clipboard_text() {
  char* text = SDL_GetClipboardText();
  std::string out = text != nullptr ? text : "";
  SDL_free(text);
  return out;
}

void set_clipboard_text(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::vector<std::string> vulkan_instance_extensions() {
  return {"VK_KHR_surface", "VK_KHR_xlib_surface"};
}

void push_wake_event(std::uint32_t type) {
  // An SDL event once the loop waits on the descriptor would only cost the
  // loop one more pass over the X connection.
  if (!waits_on_descriptor.load(std::memory_order_acquire)) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }
  wake_raised.store(true);
  if (!loop_watching.load()) write_wake();
}

// --- cursors

struct Cursor::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Cursor* cursor = nullptr;
  ~Impl() {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
};

std::expected<Cursor, ShellError> Cursor::from_rgba(const CursorImage& image) {
  if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t{image.width} * image.height * 4 ||
      image.hot_x >= image.width || image.hot_y >= image.height) {
    return std::unexpected(ShellErrorCases::Cursor{fmt::format(
        "a {}x{} image needs {} RGBA bytes and a hot spot inside it", image.width, image.height,
        std::size_t{image.width} * image.height * 4)});
  }
  auto impl = std::make_shared<Impl>();
  impl->surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                 SDL_PIXELFORMAT_RGBA32);
  if (impl->surface == nullptr) return std::unexpected(ShellErrorCases::Cursor{SDL_GetError()});
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(impl->surface->pixels) + std::size_t{y} * impl->surface->pitch,
                image.rgba.data() + std::size_t{y} * image.width * 4, std::size_t{image.width} * 4);
  }
  impl->cursor = SDL_CreateColorCursor(impl->surface, static_cast<int>(image.hot_x), static_cast<int>(image.hot_y));
  if (impl->cursor == nullptr) return std::unexpected(ShellErrorCases::Cursor{SDL_GetError()});
  return Cursor{std::move(impl)};
}

namespace {

// Distance from p to the segment from a to b.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

// Distance from a point given along (t) and across (s) the arrow's axis to
// the double arrow: a shaft one unit thick and a filled head at each end.
double double_arrow_distance(double t, double s) {
  constexpr double kShaft = 5.0;
  constexpr double kTip = 9.0;
  constexpr double kBase = 4.0;
  constexpr double kHalfBase = 4.0;
  const double along = std::abs(t);
  const double across = std::abs(s);
  const double shaft = std::max(segment_distance(along, across, 0.0, 0.0, kShaft, 0.0) - 0.5, 0.0);
  if (along >= kBase && along <= kTip && across <= (kTip - along) * kHalfBase / (kTip - kBase)) return 0.0;
  const double head = std::min({segment_distance(along, across, kBase, 0.0, kBase, kHalfBase),
                                segment_distance(along, across, kBase, kHalfBase, kTip, 0.0)});
  return std::min(shaft, head);
}

}  // namespace

CursorImage diagonal_resize_image(StandardCursor which) {
  constexpr std::uint32_t kSide = 24;
  constexpr double kCentre = 12.0;
  // The arrow's axis: down to the right (north-west/south-east) or up to the
  // right (north-east/south-west), y growing downwards.
  const double dx = std::numbers::sqrt2 / 2.0;
  const double dy = which == StandardCursor::ResizeNorthEastSouthWest ? -dx : dx;
  CursorImage image;
  image.width = kSide;
  image.height = kSide;
  image.hot_x = 12;
  image.hot_y = 12;
  image.rgba.reserve(std::size_t{kSide} * kSide * 4);
  for (std::uint32_t row = 0; row < kSide; ++row) {
    for (std::uint32_t column = 0; column < kSide; ++column) {
      const double px = column + 0.5 - kCentre;
      const double py = row + 0.5 - kCentre;
      const double d = double_arrow_distance(px * dx + py * dy, py * dx - px * dy);
      const std::uint8_t shade = d <= 0.5 ? 0 : 255;
      const double coverage = std::clamp(2.0 - d, 0.0, 1.0);
      image.rgba.insert(image.rgba.end(), {shade, shade, shade, static_cast<std::uint8_t>(coverage * 255.0)});
    }
  }
  return image;
}

std::expected<Cursor, ShellError> standard_cursor(StandardCursor which) {
  static std::array<std::shared_ptr<Cursor::Impl>, 4> made{};
  auto& slot = made[static_cast<std::size_t>(which)];
  if (slot) return Cursor{slot};
  if (which == StandardCursor::ResizeNorthWestSouthEast || which == StandardCursor::ResizeNorthEastSouthWest) {
    auto drawn = Cursor::from_rgba(diagonal_resize_image(which));
    if (!drawn) return std::unexpected(drawn.error());
    slot = drawn->impl_;
    return Cursor{slot};
  }
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_SIZEWE;
  switch (which) {
    case StandardCursor::ResizeEastWest:
      id = SDL_SYSTEM_CURSOR_SIZEWE;
      break;
    case StandardCursor::ResizeNorthWestSouthEast:
      id = SDL_SYSTEM_CURSOR_SIZENWSE;
      break;
    case StandardCursor::ResizeNorthSouth:
      id = SDL_SYSTEM_CURSOR_SIZENS;
      break;
    case StandardCursor::ResizeNorthEastSouthWest:
      id = SDL_SYSTEM_CURSOR_SIZENESW;
      break;
  }
  auto impl = std::make_shared<Cursor::Impl>();
  impl->cursor = SDL_CreateSystemCursor(id);
  if (impl->cursor == nullptr) return std::unexpected(ShellErrorCases::Cursor{SDL_GetError()});
  slot = impl;
  return Cursor{std::move(impl)};
}

// --- windows

struct Window::Impl {
  SDL_Window* window = nullptr;
  LoopCore* core = nullptr;
  std::function<void(WindowId)> request_redraw;
  std::function<void(WindowId)> forget;
  double scale = 1.0;
  std::shared_ptr<Cursor::Impl> cursor;
  bool ime_allowed = false;
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
  if (impl_ && impl_->window != nullptr) {
    if (impl_->forget) impl_->forget(id());
    SDL_DestroyWindow(impl_->window);
  }
}

WindowId Window::id() const { return SDL_GetWindowID(impl_->window); }

PhysicalSize Window::inner_size() const {
  int w = 0, h = 0;
  SDL_Vulkan_GetDrawableSize(impl_->window, &w, &h);
  return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

PhysicalSize Window::outer_size() const {
  PhysicalSize size = inner_size();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(impl_->window, &top, &left, &bottom, &right) == 0) {
    size.width += static_cast<std::uint32_t>(std::max(left, 0) + std::max(right, 0));
    size.height += static_cast<std::uint32_t>(std::max(top, 0) + std::max(bottom, 0));
  }
  return size;
}

std::optional<Theme> Window::theme() const { return std::nullopt; }

double Window::scale_factor() const { return impl_->scale; }
void Window::request_redraw() { impl_->request_redraw(id()); }
void Window::set_title(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }
void Window::set_visible(bool visible) {
  if (visible) {
    SDL_ShowWindow(impl_->window);
  } else {
    SDL_HideWindow(impl_->window);
  }
}
void Window::set_borderless(bool borderless) { SDL_SetWindowBordered(impl_->window, borderless ? SDL_FALSE : SDL_TRUE); }
void Window::set_resizable(bool resizable) { SDL_SetWindowResizable(impl_->window, resizable ? SDL_TRUE : SDL_FALSE); }

void Window::set_min_inner_size(std::optional<PhysicalSize> logical) {
  const PhysicalSize size = logical.value_or(PhysicalSize{0, 0});
  SDL_SetWindowMinimumSize(impl_->window, static_cast<int>(size.width), static_cast<int>(size.height));
}

void Window::request_inner_size(PhysicalSize size) {
  // SDL sizes X11 windows in pixels.
  SDL_SetWindowSize(impl_->window, static_cast<int>(std::max(size.width, 1u)), static_cast<int>(std::max(size.height, 1u)));
}

void Window::set_position(std::int32_t x, std::int32_t y) { SDL_SetWindowPosition(impl_->window, x, y); }

std::pair<std::int32_t, std::int32_t> Window::position() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(impl_->window, &x, &y);
  return {x, y};
}

void Window::set_cursor(const Cursor& cursor) {
  impl_->cursor = cursor.impl_;
  SDL_SetCursor(cursor.impl_->cursor);
}

void Window::set_default_cursor() {
  impl_->cursor.reset();
  SDL_SetCursor(SDL_GetDefaultCursor());
}

void Window::set_ime_allowed(bool allowed) { impl_->ime_allowed = allowed; }

void Window::set_ime_cursor_area(const Rect& area) {
  SDL_Rect rect{area.x, area.y, area.width, area.height};
  SDL_SetTextInputRect(&rect);
}

Rect Window::display_bounds() const {
  SDL_Rect r{};
  const int display = std::max(SDL_GetWindowDisplayIndex(impl_->window), 0);
  SDL_GetDisplayBounds(display, &r);
  return {r.x, r.y, r.w, r.h};
}

Rect Window::display_work_area() const {
  SDL_Rect r{};
  const int display = std::max(SDL_GetWindowDisplayIndex(impl_->window), 0);
  SDL_GetDisplayUsableBounds(display, &r);
  return {r.x, r.y, r.w, r.h};
}

std::expected<std::uint64_t, std::string> Window::create_vulkan_surface(void* vk_instance) const {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  if (!SDL_Vulkan_CreateSurface(impl_->window, static_cast<VkInstance>(vk_instance), &surface)) {
    return std::unexpected(std::string(SDL_GetError()));
  }
  return reinterpret_cast<std::uint64_t>(surface);
}

std::uint64_t Window::x11_window() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(impl_->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// --- the loop

std::chrono::steady_clock::time_point ServerClock::at(std::uint32_t server_ms,
                                                     std::chrono::steady_clock::time_point read_at) {
  // The difference as a signed 32-bit step: a wrap moves on, a slightly
  // older time (events read out of order) moves back.
  if (last_) unwrapped_ += static_cast<std::int32_t>(server_ms - *last_);
  else unwrapped_ = server_ms;
  last_ = server_ms;
  const auto server = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::milliseconds(unwrapped_));
  const auto offset = read_at.time_since_epoch() - server;
  if (!offset_ || offset < *offset_) offset_ = offset;
  return std::chrono::steady_clock::time_point(server + *offset_);
}

struct LoopCore::State {
  std::uint32_t wake_type = 0;
  // The X connection the windows' events arrive on, once a window exists;
  // until then the loop waits in SDL.
  int display = -1;
  ServerClock server_clock;
  // The X server's time of the button press or release SDL read last, for
  // the button event it makes of it next; the same for a key.
  std::optional<std::uint32_t> button_time;
  std::optional<std::chrono::steady_clock::time_point> key_time;
  std::vector<WindowId> redraws;
  std::map<WindowId, Window::Impl*> windows;
  // A key press waiting for the text it types.
  std::optional<std::pair<WindowId, events::KeyboardInput>> held_key;
  bool composing = false;
};

LoopCore::LoopCore() : state_(std::make_unique<State>()) {}

LoopCore::~LoopCore() {
  stop_waking_on_quit_signals();
  SDL_StopTextInput();
  SDL_Quit();
}

std::expected<std::unique_ptr<LoopCore>, ShellError> LoopCore::create() {
  if (getpid() != gettid()) {
    return std::unexpected(ShellErrorCases::EventLoop{"the event loop must be created on the main thread"});
  }
  if (loop_created.exchange(true)) {
    return std::unexpected(ShellErrorCases::EventLoop{"an event loop was already created in this process"});
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL's quit then means SIGTERM or SIGINT only; closing a window is the
  // window's own close request.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return std::unexpected(ShellErrorCases::EventLoop{fmt::format("could not start SDL video: {}", SDL_GetError())});
  }
  std::unique_ptr<LoopCore> core(new LoopCore());
  core->state_->wake_type = SDL_RegisterEvents(1);
  if (wake_descriptor.load() < 0) wake_descriptor.store(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), std::memory_order_release);
  if (wake_descriptor.load() >= 0) wake_on_quit_signals();
  // Text input stays on: a key press carries the text it types, whichever
  // window has the keyboard; windows only choose whether they hear the
  // input method's composition.
  SDL_StartTextInput();
  // The X events themselves, for the time each button event happened: SDL
  // stamps its own events when it reads them, which is late behind a long
  // frame.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  core->wake();
  return core;
}

std::uint32_t LoopCore::wake_event_type() const { return state_->wake_type; }
void LoopCore::wake() { push_wake_event(state_->wake_type); }

std::vector<WindowId> LoopCore::take_redraw_requests() { return std::exchange(state_->redraws, {}); }

std::expected<std::shared_ptr<Window>, ShellError> LoopCore::create_window(const WindowAttributes& a) {
  Uint32 flags = SDL_WINDOW_VULKAN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (a.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!a.visible) flags |= SDL_WINDOW_HIDDEN;
  if (a.borderless) flags |= SDL_WINDOW_BORDERLESS;
  const int position = a.centred ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
  SDL_Window* window = SDL_CreateWindow(a.title.c_str(), position, position, static_cast<int>(a.width),
                                        static_cast<int>(a.height), flags);
  if (window == nullptr) return std::unexpected(ShellErrorCases::Window{SDL_GetError()});
  auto impl = std::make_unique<Window::Impl>();
  impl->window = window;
  impl->core = this;
  impl->scale = x11_scale_factor(window);
  State* state = state_.get();
  impl->request_redraw = [state](WindowId id) {
    if (std::ranges::find(state->redraws, id) == state->redraws.end()) state->redraws.push_back(id);
  };
  impl->forget = [state](WindowId id) {
    state->windows.erase(id);
    std::erase(state->redraws, id);
  };
  if (state->display < 0 && wake_descriptor.load() >= 0) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
      state->display = ConnectionNumber(info.info.x11.display);
      waits_on_descriptor.store(true, std::memory_order_release);
    }
  }
  Window::Impl* raw = impl.get();
  auto shared = std::make_shared<Window>(std::move(impl));
  state_->windows[shared->id()] = raw;
  if (a.min_size) shared->set_min_inner_size(a.min_size);
  return shared;
}

void LoopCore::pump(const std::function<void(WindowId, const WindowEvent&)>& emit, bool must_not_block) {
  State& s = *state_;
  SDL_Event event;
  bool have = false;
  if (must_not_block || !s.redraws.empty() || control_flow == ControlFlow::poll) {
    have = SDL_PollEvent(&event) != 0;
  } else if (s.display >= 0) {
    // What SDL holds or the connection has buffered comes first (taking it
    // flushes the requests made since); then the loop sleeps on the
    // connection and its own wake-ups.
    have = SDL_PollEvent(&event) != 0;
    if (!have) {
      int ms = -1;
      if (control_flow == ControlFlow::wait_until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ms = static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
      }
      // A wait a wake-up alone ended leaves SDL and the connection as the
      // look before it found them: empty.
      if (ms != 0 && wait_for_input(s.display, ms, watch_until)) have = SDL_PollEvent(&event) != 0;
    }
  } else if (control_flow == ControlFlow::wait_until) {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    have = ms <= 0 ? SDL_PollEvent(&event) != 0
                   : SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(ms, 1 << 30))) != 0;
  } else {
    have = SDL_WaitEvent(&event) != 0;
  }
  const auto composition_allowed = [&](WindowId id) {
    const auto it = s.windows.find(id);
    return it != s.windows.end() && it->second->ime_allowed;
  };
  const auto flush_key = [&] {
    if (s.held_key) {
      emit(s.held_key->first, s.held_key->second);
      s.held_key.reset();
    }
  };
  while (have) {
    switch (event.type) {
      case SDL_SYSWMEVENT: {
        // Each X event comes first as itself, then as what SDL makes of it.
        s.button_time.reset();
        s.key_time.reset();
        const SDL_SysWMmsg* message = event.syswm.msg;
        if (message != nullptr && message->subsystem == SDL_SYSWM_X11) {
          const XEvent& x = message->msg.x11.event;
          // Every timed event read soon after it happened brings the two
          // clocks closer; a button event keeps its time for what follows.
          const auto now = std::chrono::steady_clock::now();
          switch (x.type) {
            case ButtonPress:
            case ButtonRelease: s.button_time = x.xbutton.time; break;
            case KeyPress:
            case KeyRelease: s.key_time = s.server_clock.at(x.xkey.time, now); break;
            case MotionNotify: (void)s.server_clock.at(x.xmotion.time, now); break;
            case EnterNotify:
            case LeaveNotify: (void)s.server_clock.at(x.xcrossing.time, now); break;
            case PropertyNotify: (void)s.server_clock.at(x.xproperty.time, now); break;
            default: break;
          }
        }
        break;
      }
      // SIGTERM and SIGINT arrive as SDL's quit. The first window still
      // open (the main one) hears it as a close request, so it settles
      // what is in flight; the loop ends then whatever that window's state.
      case SDL_QUIT:
        flush_key();
        if (!s.windows.empty()) emit(s.windows.begin()->first, events::CloseRequested{});
        exit_requested = true;
        break;
      case SDL_WINDOWEVENT: {
        flush_key();
        const WindowId id = event.window.windowID;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            auto it = s.windows.find(id);
            int w = event.window.data1, h = event.window.data2;
            if (it != s.windows.end()) SDL_Vulkan_GetDrawableSize(it->second->window, &w, &h);
            emit(id, events::Resized{{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))}});
            break;
          }
          case SDL_WINDOWEVENT_MOVED: emit(id, events::Moved{event.window.data1, event.window.data2}); break;
          case SDL_WINDOWEVENT_CLOSE: emit(id, events::CloseRequested{}); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: emit(id, events::Focused{true}); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: emit(id, events::Focused{false}); break;
          case SDL_WINDOWEVENT_ENTER: emit(id, events::CursorEntered{}); break;
          case SDL_WINDOWEVENT_LEAVE: emit(id, events::CursorLeft{}); break;
          case SDL_WINDOWEVENT_EXPOSED: {
            if (std::ranges::find(s.redraws, id) == s.redraws.end()) s.redraws.push_back(id);
            break;
          }
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED: emit(id, events::Occluded{true}); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: emit(id, events::Occluded{false}); break;
          default: break;
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        flush_key();
        // Ctrl+Q quits here, as the platform's menus do elsewhere: the
        // window hears a close request, the same as from its close button.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q && event.key.repeat == 0 &&
            modifiers_of(event.key.keysym.mod) == Modifier::command) {
          emit(event.key.windowID, events::CloseRequested{});
          break;
        }
        events::KeyboardInput key;
        key.key = logical_key(event.key.keysym.sym);
        key.pressed = event.type == SDL_KEYDOWN;
        key.repeat = event.key.repeat != 0;
        key.modifiers = modifiers_of(event.key.keysym.mod);
        key.at = std::exchange(s.key_time, std::nullopt);
        if (key.pressed && !s.composing) {
          // The text a press types arrives as the next event; hold the press for it.
          s.held_key = std::pair{event.key.windowID, std::move(key)};
        } else {
          emit(event.key.windowID, key);
        }
        break;
      }
      case SDL_TEXTINPUT: {
        std::string text = event.text.text;
        if (s.held_key && !s.composing && s.held_key->first == event.text.windowID) {
          // A key under Ctrl or Super is a shortcut: it keeps its logical
          // key and types nothing.
          const Modifiers held = s.held_key->second.modifiers;
          if ((held & (Modifier::command | Modifier::control)) == 0) s.held_key->second.text = text;
          flush_key();
        } else {
          flush_key();
          s.composing = false;
          if (composition_allowed(event.text.windowID)) emit(event.text.windowID, events::ImeCommit{std::move(text)});
        }
        break;
      }
      case SDL_TEXTEDITING: {
        flush_key();
        std::string text = event.edit.text;
        s.composing = !text.empty();
        if (!composition_allowed(event.edit.windowID)) break;
        events::ImePreedit preedit{text, std::nullopt};
        if (!text.empty()) {
          // SDL counts characters; the editor wants byte offsets.
          const auto byte_of = [&](int chars) {
            std::size_t at = 0;
            for (int c = 0; c < chars && at < text.size(); ++c) {
              ++at;
              while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
            }
            return at;
          };
          preedit.cursor = std::pair{byte_of(event.edit.start), byte_of(event.edit.start + event.edit.length)};
        }
        emit(event.edit.windowID, preedit);
        break;
      }
      case SDL_MOUSEMOTION:
        flush_key();
        emit(event.motion.windowID, events::CursorMoved{static_cast<double>(event.motion.x), static_cast<double>(event.motion.y)});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        flush_key();
        events::MouseInput input{event.type == SDL_MOUSEBUTTONDOWN, mouse_button(event.button.button), std::nullopt};
        if (s.button_time) input.at = s.server_clock.at(*s.button_time, std::chrono::steady_clock::now());
        s.button_time.reset();
        emit(event.button.windowID, input);
        break;
      }
      case SDL_MOUSEWHEEL:
        flush_key();
        s.button_time.reset();  // the wheel's X button event was this one
        emit(event.wheel.windowID, events::MouseWheelLines{event.wheel.preciseX, event.wheel.preciseY});
        break;
      case SDL_DROPFILE:
        flush_key();
        if (event.drop.file != nullptr) {
          emit(event.drop.windowID, events::DroppedFile{event.drop.file});
          SDL_free(event.drop.file);
        }
        break;
      default: break;
    }
    have = SDL_PollEvent(&event) != 0;
  }
  flush_key();
}

// --- active loop

std::expected<std::shared_ptr<Window>, ShellError> ActiveEventLoop::create_window(const WindowAttributes& attributes) {
  return core_->create_window(attributes);
}
void ActiveEventLoop::exit() { core_->exit_requested = true; }
bool ActiveEventLoop::exiting() const { return core_->exit_requested; }
void ActiveEventLoop::set_control_flow_wait() { core_->control_flow = ControlFlow::wait; }
void ActiveEventLoop::set_control_flow_wait_until(std::chrono::steady_clock::time_point deadline) {
  core_->control_flow = ControlFlow::wait_until;
  core_->deadline = deadline;
}
void ActiveEventLoop::set_control_flow_poll() { core_->control_flow = ControlFlow::poll; }
void ActiveEventLoop::watch_until(std::chrono::steady_clock::time_point until) { core_->watch_until = until; }

}  // namespace florn::shell
