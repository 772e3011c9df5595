#pragma once
// `WindowScreens`: the screens the window's loop asks, each behind `Screen`
// (screens/screen.hpp): the Present window over the editor window while it
// is open, then the one screen up in the editor window: the onboarding
// screen, the settings screen, the window fit, the welcome screen, else the
// editor itself (prototype playback runs in it, under the panels, so its
// events take the editor's road). Each answers a close request, a frame
// due, a new size and input its own way; what only the window does (routing
// input, taking a new size, finishing the fit and running the requests it
// held, publishing a frame's context)
// it asks of its `ScreenLoopHost`. Start at `over` and `up`.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/math/vec2.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/screens/screen.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class AgentPump;
class PanelRequests;
class FrameWaits;
class OnboardingScreen;
class Presenter;
class Screens;
class UpkeepActions;
struct AgentComposer;

// What the screens ask of the window.
class ScreenLoopHost {
 public:
  // Every input event, in the window's routing order.
  virtual void route_window_input(const shell::WindowEvent& event) = 0;
  // A new size of the editor window (a stale one is ignored).
  virtual void window_resized(std::uint32_t width, std::uint32_t height) = 0;
  // The resize that may complete the pending fit.
  virtual void finish_window_fit(shell::PhysicalSize size) = 0;
  // Once the fit completed: the clients' requests held while the window
  // grew run.
  virtual void run_requests_held_for_fit() = 0;
  // What a frame of the editor reads, posted before it is drawn.
  virtual void publish_frame_context() = 0;
  // Whether a fatal error waits for the loop to end on it.
  [[nodiscard]] virtual bool error_pending() const = 0;
  // The window's clock, which the frame waits are timed by.
  [[nodiscard]] virtual Instant window_now() const = 0;

 protected:
  ~ScreenLoopHost() = default;
};

// What the editor's own screen reads to tell the Enter that sends the
// omnibar's prompt.
struct EditingKeys {
  const AgentComposer& composer;
  const PanelRequests& bands;
  AgentPump& agent_pump;
};

class WindowScreens {
 public:
  // `editor_cursor` tells where the pointer last was in the editor window.
  WindowScreens(Presenter& present, std::function<base::Vec2()> editor_cursor, OnboardingScreen& onboarding,
                Screens& screens, UpkeepActions& upkeep, FrameWaits& frame_waits, EditingKeys keys,
                ScreenLoopHost& host);
  ~WindowScreens();
  WindowScreens(const WindowScreens&) = delete;
  WindowScreens& operator=(const WindowScreens&) = delete;

  // The Present window, which takes its own window's events and, while it
  // is open, passes on only the editor window's resizes, scale changes and
  // close requests.
  [[nodiscard]] Screen& over();
  // The screen up in the editor window: onboarding while shown, else
  // settings while open, else the fit while pending, else welcome while
  // shown, else the editor.
  [[nodiscard]] Screen& up();

 private:
  class PresentUp;
  class OnboardingUp;
  class SettingsUp;
  class FitUp;
  class WelcomeUp;
  class EditingUp;

  OnboardingScreen& onboarding_;
  Screens& screens_;
  std::unique_ptr<PresentUp> present_;
  std::unique_ptr<OnboardingUp> onboarding_up_;
  std::unique_ptr<SettingsUp> settings_;
  std::unique_ptr<FitUp> fit_;
  std::unique_ptr<WelcomeUp> welcome_;
  std::unique_ptr<EditingUp> editing_;
};

}  // namespace florn::renderer::window
