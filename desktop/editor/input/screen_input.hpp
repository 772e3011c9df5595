#pragma once
// `ScreenInput`: the native window's pointer, wheel and key events turned
// into toolkit events for the full-window screens (the onboarding screen,
// the chooser sheet over the welcome screen, the welcome band, the settings
// band, the shared image panel) and for the editor's panels, and the
// intents they answer carried out. Built from the areas it routes to, the
// window's input state it reads and moves, the screens' upkeep, and its
// `ScreenInputHost` for what the editor's other areas answer.

#include <chrono>

#include "application/clipboard/clipboard.hpp"
#include "base/math/vec2.hpp"
#include "editor/context/editor_context.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class PanelRequests;
class Bands;
class CanvasPointer;
class OnboardingScreen;
class Screens;
class SettingsScreen;
class UpkeepActions;
class AgentState;
class WelcomeFlow;
struct AgentComposer;
struct CursorPosition;

// The areas the screens' and the panels' events go to.
struct ScreenInputTargets {
  Screens& screens;
  // The omnibar's prompt, and `AgentState`, which keeps the onboarding
  // screen's band and answers its events.
  const AgentComposer& composer;
  AgentState& agent;
  OnboardingScreen& onboarding;
  SettingsScreen& settings;
  WelcomeFlow& welcome;
  // The panels, and `PanelController` that takes their input.
  Bands& bands;
  PanelRequests& panel_controller;
};

// What the screens' and the panels' input asks of the editor's other
// areas; the window answers it from the widget input, the tooltips, the
// image imports, the text entry, the comments, `CommandExecutor` and the
// persistence roads.
class ScreenInputHost {
 public:
  // A text menu over a field took the pointer event.
  virtual bool text_menu_pointer(const shell::WindowEvent& event) = 0;
  // A secondary press on a panel field opened its text menu.
  virtual bool panel_context_menu() = 0;
  // Whether a panel's text field has the focus.
  [[nodiscard]] virtual bool panel_text_focused() const = 0;
  // A primary press at `at`, at `position` (physical pixels), counted
  // towards a double press; whether it is the second of one.
  virtual bool count_panel_press(Instant at, base::Vec2 position) = 0;
  // The clipboard a screen's text field pastes from.
  [[nodiscard]] virtual const application::clipboard::Clipboard* screen_clipboard() const = 0;
  // The tooltips follow the button and a pointer move.
  virtual void tooltip_button(bool pressed) = 0;
  virtual void tooltip_pointer_moved() = 0;
  // The shared image panel: whether it is up, and the event it takes
  // while it is (the pointer at `x`, `y`).
  [[nodiscard]] virtual bool image_chooser_up() const = 0;
  virtual bool route_image_chooser_input(const shell::WindowEvent& event, double x, double y) = 0;
  // The keyboard's other holders: a text entry on the canvas, a focused
  // comment reply with a target, `CommandExecutor`'s panel keyboard.
  [[nodiscard]] virtual bool text_entry_open() const = 0;
  [[nodiscard]] virtual bool comment_reply_focused() const = 0;
  [[nodiscard]] virtual bool command_panel_keyboard() const = 0;
  // Saving, whoever holds the keyboard: whether `key` was its shortcut.
  virtual bool save_shortcut_key(const shell::LogicalKey& key, shell::Modifiers modifiers) = 0;

 protected:
  ~ScreenInputHost() = default;
};

class ScreenInput {
 public:
  ScreenInput(EditorContext& context, ScreenInputTargets parts, CanvasPointer& pointer, UpkeepActions& upkeep,
              ScreenInputHost& host)
      : context_(context), parts_(parts), pointer_(pointer), upkeep_(upkeep), host_(host) {}
  ScreenInput(const ScreenInput&) = delete;
  ScreenInput& operator=(const ScreenInput&) = delete;

  // Whether a text field of the screen shown has the keyboard (the input
  // method then composes into it).
  [[nodiscard]] bool takes_text_input() const;
  // Full-window screen input; false when no such screen is open.
  bool route_screen_input(const shell::WindowEvent& event);
  // Whether the panels take an event: the pointer in window points, and
  // the keys while a panel holds the keyboard.
  bool panels_take_input(const shell::WindowEvent& event);

 private:
  EditorContext& context_;
  ScreenInputTargets parts_;
  // The pointer: moved by the events routed here, its modifiers set by a
  // key routed to the panels, with when the button event routed happened.
  CanvasPointer& pointer_;
  UpkeepActions& upkeep_;
  ScreenInputHost& host_;
};

}  // namespace florn::renderer::window
