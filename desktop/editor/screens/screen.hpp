#pragma once
// `Screen`: what the window's loop asks of the full-window screen that is
// up, which one it is (`ScreenKind`), the events it takes, and the window
// fit that ends the welcome screen. The screens themselves are `Screens`'.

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

// What the window's loop asks of the full-window screen that is up: which
// it is, the chrome scene drawn over the window, one input event (the
// intents it answered), the window's size in points, and closing it.
class Screen {
 public:
  [[nodiscard]] virtual ScreenKind kind() const = 0;
  [[nodiscard]] virtual const domain::Scene& scene() const = 0;
  virtual std::vector<ui::Intent> input(const ScreenEvent& event) = 0;
  // True when the screen's layout changed with the size.
  virtual bool resize(base::Vec2 points) = 0;
  virtual void close() = 0;

 protected:
  ~Screen() = default;
};

}  // namespace florn::renderer::window
