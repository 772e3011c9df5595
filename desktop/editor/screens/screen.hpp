#pragma once
// `Screen`: what the window's loop asks of the screen that is up, one event
// of a native window at a time (the screens themselves are
// editor/window_screens.hpp's); `BandScreen`: a full-window screen drawn as
// a band over the window (welcome, settings), which one it is
// (`ScreenKind`), the events it takes, its size; and the window fit that
// ends the welcome screen. The band screens' state is `Screens`'.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/scene.hpp"
#include "shell/shell.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

enum class ScreenKind : std::uint8_t { None, Welcome, Onboarding, Settings };

// Between `fit_window_to_screen` and the resize that completes it.
struct WindowFit {
  std::optional<shell::Rect> visible;
  shell::PhysicalSize target;
  shell::PhysicalSize inner_before;
};

// A pointer or key event of the toolkit, in window points.
using ScreenEvent = std::variant<ui::PointerEvent, ui::KeyEvent>;

// What the window's loop does once the screen up took an event.
struct ScreenAnswer {
  // The screen under it takes the event as well (only a screen over the
  // editor window's own, Present, passes one on).
  bool pass_on = false;
  // A frame of the editor window is drawn.
  bool draw = false;
  // The loop ends.
  bool end_loop = false;
  // The loop ends on the error kept meanwhile, if one was.
  bool end_on_error = false;
};

// A screen as the window's loop sees it: the Present window, the
// onboarding screen, the settings screen, the window fit, the welcome
// screen, or the editor itself (with prototype playback in it, under the
// panels). Each answers the close request, the frame due, a new size and
// input its own way.
class Screen {
 public:
  virtual ScreenAnswer event(shell::WindowId id, const shell::WindowEvent& event) = 0;

 protected:
  ~Screen() = default;
};

// What the window's loop asks of the full-window band screen that is up:
// which it is, the chrome scene drawn over the window, one input event (the
// intents it answered), the window's size in points, and closing it.
class BandScreen {
 public:
  [[nodiscard]] virtual ScreenKind kind() const = 0;
  [[nodiscard]] virtual const domain::Scene& scene() const = 0;
  virtual std::vector<ui::Intent> input(const ScreenEvent& event) = 0;
  // True when the screen's layout changed with the size.
  virtual bool resize(base::Vec2 points) = 0;
  virtual void close() = 0;

 protected:
  ~BandScreen() = default;
};

}  // namespace florn::renderer::window
