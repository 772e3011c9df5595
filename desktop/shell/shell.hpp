#pragma once
// The window shell: windows and one event loop over SDL2 on X11. The loop
// runs on the main thread and calls an application handler's four hooks;
// other threads post user events through a proxy. Keys follow this
// system's mapping: Ctrl is Command, Alt is Option, Super is Control.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error/error_family.hpp"

namespace florn::shell {

struct ShellErrorCases {
  struct EventLoop {
    std::string detail;
    std::string message() const;
    bool operator==(const EventLoop&) const = default;
  };
  struct Window {
    std::string detail;
    std::string message() const;
    bool operator==(const Window&) const = default;
  };
  struct Cursor {
    std::string detail;
    std::string message() const;
    bool operator==(const Cursor&) const = default;
  };
  using Variant = std::variant<EventLoop, Window, Cursor>;
};

class ShellError : public base::ErrorVariant<ShellErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

using WindowId = std::uint32_t;

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Rect {
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Modifier bits as the editor keeps them.
using Modifiers = std::uint32_t;
namespace Modifier {
inline constexpr Modifiers shift = 0x4;
inline constexpr Modifiers control = 0x20;   // the Super key here
inline constexpr Modifiers alt = 0x100;      // Option
inline constexpr Modifiers command = 0x800;  // the Ctrl key here
}  // namespace Modifier

enum class NamedKey : std::uint8_t {
  enter, escape, tab, backspace, delete_key, home, end, page_up, page_down,
  arrow_left, arrow_right, arrow_up, arrow_down, space, shift, control, alt, super, f1, f2, f3, f4, f5, f6,
  f7, f8, f9, f10, f11, f12, unidentified
};

// A named key, or the character string a key stands for ("a", "Z", "/").
using LogicalKey = std::variant<NamedKey, std::string>;

enum class MouseButton : std::uint8_t { left, right, middle, back, forward, other };
enum class Theme : std::uint8_t { light, dark };

namespace events {
struct Resized { PhysicalSize size; };
struct Moved { std::int32_t x = 0, y = 0; };
struct CloseRequested {};
struct Focused { bool gained = false; };
// `at`: when the key went down or up (the X server's time of it on the
// steady clock); unset when the event does not say.
struct KeyboardInput {
  LogicalKey key;
  std::optional<std::string> text;  // what the press types, merged in
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers = 0;
  std::optional<std::chrono::steady_clock::time_point> at;
};
struct ModifiersChanged { Modifiers modifiers = 0; };
// Input-method composition: the text being composed (empty ends it), with
// its cursor as a byte range, or the committed text.
struct ImePreedit { std::string text; std::optional<std::pair<std::size_t, std::size_t>> cursor; };
struct ImeCommit { std::string text; };
struct CursorMoved { double x = 0, y = 0; };  // physical pixels
struct CursorEntered {};
struct CursorLeft {};
struct MouseWheelLines { float dx = 0, dy = 0; };
struct MouseWheelPixels { double dx = 0, dy = 0; };
// `at`: when the press or release happened (the X server's time of it on
// the steady clock), which may be long before the loop hands it on; unset
// when the event does not say.
struct MouseInput {
  bool pressed = false;
  MouseButton button = MouseButton::left;
  std::optional<std::chrono::steady_clock::time_point> at;
};
struct ScaleFactorChanged { double scale_factor = 1.0; };
struct ThemeChanged { Theme theme = Theme::dark; };
struct Occluded { bool occluded = false; };
struct RedrawRequested {};
struct DroppedFile { std::string path; };
}  // namespace events

using WindowEvent =
    std::variant<events::Resized, events::Moved, events::CloseRequested, events::Focused, events::KeyboardInput,
                 events::ModifiersChanged, events::ImePreedit, events::ImeCommit, events::CursorMoved,
                 events::CursorEntered, events::CursorLeft, events::MouseWheelLines, events::MouseWheelPixels,
                 events::MouseInput, events::ScaleFactorChanged, events::ThemeChanged, events::Occluded,
                 events::RedrawRequested, events::DroppedFile>;

// The X server's event times (milliseconds, wrapping at 2^32) on the steady
// clock. The offset between the two clocks is the least seen between an
// event's time and the moment it was read, so a time read late is not
// taken as late, and no event is placed after the moment it was read.
class ServerClock {
 public:
  std::chrono::steady_clock::time_point at(std::uint32_t server_ms, std::chrono::steady_clock::time_point read_at);

 private:
  std::optional<std::uint32_t> last_;
  std::int64_t unwrapped_ = 0;  // server milliseconds, counting the wraps
  std::optional<std::chrono::steady_clock::duration> offset_;
};

struct WindowAttributes {
  std::string title;
  std::uint32_t width = 800;   // logical points
  std::uint32_t height = 600;
  bool resizable = true;
  bool visible = true;
  bool borderless = false;
  std::optional<PhysicalSize> min_size;  // logical points
  bool centred = true;
};

// An RGBA image (8 bits a channel, rows top to bottom) and its hot spot.
struct CursorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint32_t hot_x = 0;
  std::uint32_t hot_y = 0;
};

class Cursor {
 public:
  static std::expected<Cursor, ShellError> from_rgba(const CursorImage& image);
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowId id() const;
  PhysicalSize inner_size() const;  // physical pixels
  // The inner size with the window manager's frame around it.
  PhysicalSize outer_size() const;
  // The system appearance the window follows: X11 tells none, so unknown.
  std::optional<Theme> theme() const;
  double scale_factor() const;
  void request_redraw();
  void set_title(const std::string& title);
  void set_visible(bool visible);
  void set_borderless(bool borderless);
  void set_resizable(bool resizable);
  void set_min_inner_size(std::optional<PhysicalSize> logical);
  // Asks for a new inner size in physical pixels; a Resized event follows.
  void request_inner_size(PhysicalSize size);
  void set_position(std::int32_t x, std::int32_t y);
  std::pair<std::int32_t, std::int32_t> position() const;
  void set_cursor(const Cursor& cursor);
  void set_default_cursor();
  // Whether the input method's composition (preedit and commit events) is
  // delivered to this window; typed keys carry their text either way. Off
  // for a new window. The candidate area is in physical pixels.
  void set_ime_allowed(bool allowed);
  void set_ime_cursor_area(const Rect& area);
  // The bounds and the usable area (without panels) of the window's display.
  Rect display_bounds() const;
  Rect display_work_area() const;
  // Makes a VkSurfaceKHR for the window on a VkInstance (both as integers).
  std::expected<std::uint64_t, std::string> create_vulkan_surface(void* vk_instance) const;
  // The X11 window id, for screenshots of the window.
  std::uint64_t x11_window() const;

  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);

 private:
  friend class LoopCore;
  std::unique_ptr<Impl> impl_;
};

// Extensions a Vulkan instance needs to make surfaces for these windows.
std::vector<std::string> vulkan_instance_extensions();

// Scale factor from the X resource Xft.dpi: dpi / 96; a missing value, or
// one whose scale is not a positive, finite, normal number, gives 1.
double scale_from_xft_dpi(std::optional<double> dpi);
// The value of Xft.dpi in an X resource database text, if present.
std::optional<double> xft_dpi_from_resources(std::string_view resources);

std::string clipboard_text();
void set_clipboard_text(const std::string& text);

enum class ControlFlow : std::uint8_t { wait, wait_until, poll };

class LoopCore;

// What the hooks may do with the running loop.
class ActiveEventLoop {
 public:
  std::expected<std::shared_ptr<Window>, ShellError> create_window(const WindowAttributes& attributes);
  void exit();
  bool exiting() const;
  // Sleep until the next event (wait), until `deadline` or the next event,
  // or not at all (poll), once the hooks of this turn are done.
  void set_control_flow_wait();
  void set_control_flow_wait_until(std::chrono::steady_clock::time_point deadline);
  void set_control_flow_poll();
  // Until `until`, a wait looks for events without sleeping before it
  // sleeps: events expected within microseconds then find the loop awake,
  // which waking a sleeping thread would delay. Past instants: sleep at once.
  void watch_until(std::chrono::steady_clock::time_point until);

 private:
  friend class LoopCore;
  explicit ActiveEventLoop(LoopCore* core) : core_(core) {}
  LoopCore* core_;
};

// The user-event queue between proxies and the loop.
template <typename T>
struct UserQueue {
  std::mutex mutex;
  std::deque<T> events;
  bool ended = false;
  std::function<void()> wake;
};

// A handle any thread may hold to post events to the loop, in send order.
template <typename T>
class EventLoopProxy {
 public:
  // Gives the event back when the loop has ended.
  std::expected<void, T> send_event(T event) const {
    bool wake = false;
    {
      std::lock_guard lock(queue_->mutex);
      if (queue_->ended) return std::unexpected(std::move(event));
      wake = queue_->events.empty();
      queue_->events.push_back(std::move(event));
    }
    // One wake-up per batch: only the empty-to-non-empty transition wakes.
    if (wake) queue_->wake();
    return {};
  }

  std::shared_ptr<UserQueue<T>> queue_;
};

template <typename T>
class ApplicationHandler {
 public:
  virtual ~ApplicationHandler() = default;
  virtual void resumed(ActiveEventLoop& loop) = 0;
  virtual void user_event(ActiveEventLoop& loop, T event) = 0;
  virtual void window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) = 0;
  virtual void about_to_wait(ActiveEventLoop& loop) = 0;
};

// The SDL side of the loop, independent of the user event type.
class LoopCore {
 public:
  static std::expected<std::unique_ptr<LoopCore>, ShellError> create();
  ~LoopCore();

  void wake();
  std::uint32_t wake_event_type() const;
  // One turn: waits as the control flow says, then hands every pending
  // window event to `on_window_event`.
  void pump(const std::function<void(WindowId, const WindowEvent&)>& on_window_event, bool must_not_block);
  std::vector<WindowId> take_redraw_requests();
  ActiveEventLoop& active() { return active_; }

  std::expected<std::shared_ptr<Window>, ShellError> create_window(const WindowAttributes& attributes);
  bool exit_requested = false;
  ControlFlow control_flow = ControlFlow::wait;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::steady_clock::time_point watch_until;

 private:
  LoopCore();
  struct State;
  std::unique_ptr<State> state_;
  ActiveEventLoop active_{this};
};

// Wakes the loop's wait; safe from any thread, also after the loop ended.
void push_wake_event(std::uint32_t type);

template <typename T>
class EventLoop {
 public:
  // Only one loop per process, created on the main thread.
  static std::expected<EventLoop, ShellError> create() {
    FLORN_TRY(auto core, LoopCore::create());
    EventLoop loop;
    loop.core_ = std::move(core);
    loop.queue_ = std::make_shared<UserQueue<T>>();
    loop.queue_->wake = [type = loop.core_->wake_event_type()] { push_wake_event(type); };
    return loop;
  }

  EventLoop(EventLoop&&) noexcept = default;
  EventLoop& operator=(EventLoop&&) noexcept = default;
  ~EventLoop() {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->ended = true;
  }

  EventLoopProxy<T> create_proxy() const { return EventLoopProxy<T>{queue_}; }

  // Runs until a hook asks to exit.
  std::expected<void, ShellError> run_app(ApplicationHandler<T>& handler) {
    ActiveEventLoop& active = core_->active();
    handler.resumed(active);
    while (!core_->exit_requested) {
      bool pending = false;
      {
        std::lock_guard lock(queue_->mutex);
        pending = !queue_->events.empty();
      }
      core_->pump([&](WindowId id, const WindowEvent& event) { handler.window_event(active, id, event); }, pending);
      // User events in the order they were sent.
      for (;;) {
        std::optional<T> event;
        {
          std::lock_guard lock(queue_->mutex);
          if (queue_->events.empty()) break;
          event.emplace(std::move(queue_->events.front()));
          queue_->events.pop_front();
        }
        handler.user_event(active, std::move(*event));
      }
      for (WindowId id : core_->take_redraw_requests()) {
        handler.window_event(active, id, events::RedrawRequested{});
      }
      if (!core_->exit_requested) handler.about_to_wait(active);
    }
    std::lock_guard lock(queue_->mutex);
    queue_->ended = true;
    queue_->events.clear();
    return {};
  }

 private:
  EventLoop() = default;
  std::unique_ptr<LoopCore> core_;
  std::shared_ptr<UserQueue<T>> queue_;
};

}  // namespace florn::shell
