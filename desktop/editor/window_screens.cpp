// The screens the window's loop asks: how each takes a close request, a
// frame due, a new size and the rest (input) while it is up.

#include "editor/window_screens.hpp"

#include <chrono>
#include <utility>
#include <variant>

#include "editor/panels/agent_shared_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/frames/frame_waits.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/present/presenter.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"

namespace florn::renderer::window {

namespace {

template <typename T>
bool event_is(const shell::WindowEvent& event) {
  return std::holds_alternative<T>(event);
}

bool is_key_event(const shell::WindowEvent& event) {
  return event_is<shell::events::KeyboardInput>(event) || event_is<shell::events::ImePreedit>(event) ||
         event_is<shell::events::ImeCommit>(event);
}

constexpr ScreenAnswer kTaken{};
constexpr ScreenAnswer kDraw{.draw = true};
constexpr ScreenAnswer kEndLoop{.end_loop = true};

}  // namespace

// ------------------------------------------------------------ Present

class WindowScreens::PresentUp final : public Screen {
 public:
  PresentUp(Presenter& present, std::function<base::Vec2()> editor_cursor)
      : present_(present), editor_cursor_(std::move(editor_cursor)) {}

  ScreenAnswer event(shell::WindowId id, const shell::WindowEvent& event) override {
    shell::Window* window = present_.native_window();
    if (window == nullptr) return ScreenAnswer{.pass_on = true};
    if (window->id() == id) {
      present_.window_event(event, editor_cursor_());
      return kTaken;
    }
    // While it is open the editor window only follows resizes, scale
    // changes and close requests.
    const bool followed = event_is<shell::events::Resized>(event) || event_is<shell::events::CloseRequested>(event) ||
                          event_is<shell::events::ScaleFactorChanged>(event);
    return ScreenAnswer{.pass_on = followed};
  }

 private:
  Presenter& present_;
  std::function<base::Vec2()> editor_cursor_;
};

// ---------------------------------------------------------- onboarding

// Closing the window leaves the screen; the loop goes on.
class WindowScreens::OnboardingUp final : public Screen {
 public:
  OnboardingUp(OnboardingScreen& onboarding, ScreenLoopHost& host) : onboarding_(onboarding), host_(host) {}

  ScreenAnswer event(shell::WindowId /*id*/, const shell::WindowEvent& event) override {
    if (event_is<shell::events::CloseRequested>(event)) {
      onboarding_.finish();
      return kTaken;
    }
    if (event_is<shell::events::RedrawRequested>(event)) {
      onboarding_.pump();
      return kDraw;
    }
    host_.route_window_input(event);
    return kTaken;
  }

 private:
  OnboardingScreen& onboarding_;
  ScreenLoopHost& host_;
};

// ------------------------------------------------------------ settings

// The screen spans the window: a new size lays its band out again.
class WindowScreens::SettingsUp final : public Screen {
 public:
  SettingsUp(UpkeepActions& upkeep, ScreenLoopHost& host) : upkeep_(upkeep), host_(host) {}

  ScreenAnswer event(shell::WindowId /*id*/, const shell::WindowEvent& event) override {
    if (event_is<shell::events::CloseRequested>(event)) return kEndLoop;
    if (event_is<shell::events::RedrawRequested>(event)) {
      upkeep_.rebuild_overlay_bands();
      return kDraw;
    }
    if (const auto* resized = std::get_if<shell::events::Resized>(&event)) {
      host_.window_resized(resized->size.width, resized->size.height);
      upkeep_.rebuild_overlay_bands();
      return kTaken;
    }
    host_.route_window_input(event);
    return kTaken;
  }

 private:
  UpkeepActions& upkeep_;
  ScreenLoopHost& host_;
};

// ------------------------------------------------------------- the fit

// Between the welcome screen and the editor: only the resize that
// completes the fit counts; no frame is drawn and no input taken. What
// clients asked while the window grew runs once it completed.
class WindowScreens::FitUp final : public Screen {
 public:
  FitUp(Screens& screens, FrameWaits& frame_waits, ScreenLoopHost& host)
      : screens_(screens), frame_waits_(frame_waits), host_(host) {}

  ScreenAnswer event(shell::WindowId /*id*/, const shell::WindowEvent& event) override {
    ScreenAnswer answer{.end_on_error = true};
    if (event_is<shell::events::CloseRequested>(event)) {
      answer.end_loop = true;
    } else if (const auto* resized = std::get_if<shell::events::Resized>(&event)) {
      host_.finish_window_fit(resized->size);
      if (!screens_.fit() && !host_.error_pending()) {
        host_.run_requests_held_for_fit();
        frame_waits_.client_served(host_.window_now());
      }
    }
    return answer;
  }

 private:
  Screens& screens_;
  FrameWaits& frame_waits_;
  ScreenLoopHost& host_;
};

// ------------------------------------------------------------- welcome

class WindowScreens::WelcomeUp final : public Screen {
 public:
  WelcomeUp(Screens& screens, UpkeepActions& upkeep, FrameWaits& frame_waits, ScreenLoopHost& host)
      : screens_(screens), upkeep_(upkeep), frame_waits_(frame_waits), host_(host) {}

  ScreenAnswer event(shell::WindowId /*id*/, const shell::WindowEvent& event) override {
    if (event_is<shell::events::CloseRequested>(event)) {
      // Quitting always works: a chooser open now is dropped unanswered.
      screens_.drop_chooser();
      return kEndLoop;
    }
    if (event_is<shell::events::RedrawRequested>(event)) {
      // A client reads the project's version before it opens one: the
      // screen is drawn once the client pauses, as the editor's is.
      const Instant now = host_.window_now();
      if (frame_waits_.for_client(now) || frame_waits_.for_open(now)) return kTaken;
      upkeep_.rebuild_overlay_bands();
      return kDraw;
    }
    host_.route_window_input(event);
    return kTaken;
  }

 private:
  Screens& screens_;
  UpkeepActions& upkeep_;
  FrameWaits& frame_waits_;
  ScreenLoopHost& host_;
};

// --------------------------------------------------------- the editor

class WindowScreens::EditingUp final : public Screen {
 public:
  EditingUp(EditingKeys keys, FrameWaits& frame_waits, ScreenLoopHost& host)
      : keys_(keys), frame_waits_(frame_waits), host_(host) {}

  ScreenAnswer event(shell::WindowId /*id*/, const shell::WindowEvent& event) override {
    // Keys the agent panel's native text entry owns go straight to the
    // general handler; otherwise Enter in the omnibar sends its prompt.
    const AgentComposer& composer = keys_.composer;
    if (!(composer.native_keyboard && is_key_event(event))) {
      if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event);
          key != nullptr && key->pressed && std::holds_alternative<shell::NamedKey>(key->key) &&
          std::get<shell::NamedKey>(key->key) == shell::NamedKey::enter && composer.omnibar_focus &&
          !composer.native_keyboard && !composer.thread_keyboard && !keys_.bands.holds_keyboard()) {
        keys_.agent_pump.send_agent_prompt();
        return kTaken;
      }
    }
    if (event_is<shell::events::CloseRequested>(event)) {
      host_.route_window_input(event);
      return kEndLoop;
    }
    if (event_is<shell::events::RedrawRequested>(event)) {
      const Instant now = host_.window_now();
      if (frame_waits_.for_client(now) || frame_waits_.for_images(now)) return kTaken;
      host_.publish_frame_context();
      return kDraw;
    }
    host_.route_window_input(event);
    return kTaken;
  }

 private:
  EditingKeys keys_;
  FrameWaits& frame_waits_;
  ScreenLoopHost& host_;
};

// ------------------------------------------------------------ the set

WindowScreens::WindowScreens(Presenter& present, std::function<base::Vec2()> editor_cursor, OnboardingScreen& onboarding,
                             Screens& screens, UpkeepActions& upkeep, FrameWaits& frame_waits, EditingKeys keys,
                             ScreenLoopHost& host)
    : onboarding_(onboarding),
      screens_(screens),
      present_(std::make_unique<PresentUp>(present, std::move(editor_cursor))),
      onboarding_up_(std::make_unique<OnboardingUp>(onboarding, host)),
      settings_(std::make_unique<SettingsUp>(upkeep, host)),
      fit_(std::make_unique<FitUp>(screens, frame_waits, host)),
      welcome_(std::make_unique<WelcomeUp>(screens, upkeep, frame_waits, host)),
      editing_(std::make_unique<EditingUp>(keys, frame_waits, host)) {}

WindowScreens::~WindowScreens() = default;

Screen& WindowScreens::over() { return *present_; }

Screen& WindowScreens::up() {
  if (onboarding_.shown()) return *onboarding_up_;
  if (screens_.settings()) return *settings_;
  if (screens_.fit()) return *fit_;
  if (screens_.welcome()) return *welcome_;
  return *editing_;
}

}  // namespace florn::renderer::window
