#pragma once
// `ScreenInput`: the native window's pointer, wheel and key events turned
// into toolkit events for the full-window screens (the onboarding screen,
// the chooser sheet over the welcome screen, the welcome band, the settings
// band, the shared image panel) and for the editor's panels, and the
// intents they answer carried out. Built from the areas it routes to, the
// window's input state it reads and moves, and the screens' upkeep.

#include <chrono>

#include "editor/editor_context.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class BandDesk;
class Bands;
class CommandRunner;
class CommentThreads;
class ControlTooltips;
class ImageImports;
class OnboardingScreen;
class PersistenceDesk;
class Screens;
class SettingsScreen;
class TextEntryDesk;
class UpkeepRoad;
class WelcomeFlow;
class WidgetInput;
struct AgentComposer;
struct CursorPosition;
struct OnboardingDeskState;

// The areas the screens' and the panels' events go to.
struct ScreenInputParts {
  Screens& screens;
  // The omnibar's prompt and the onboarding screen's state, which the
  // agent desk keeps.
  AgentComposer& composer;
  OnboardingDeskState& onboarding_state;
  OnboardingScreen& onboarding;
  SettingsScreen& settings;
  WelcomeFlow& welcome;
  ImageImports& image_imports;
  ControlTooltips& tooltips;
  WidgetInput& widgets;
  Bands& bands;
  BandDesk& band_desk;
  TextEntryDesk& text_entry;
  CommentThreads& comment_threads;
  CommandRunner& commands;
  PersistenceDesk& persistence;
};

// The window's input state: the pointer (moved by the events routed here),
// the held modifiers (a key routed to the panels sets them) and when the
// button event being routed happened.
struct ScreenInputState {
  CursorPosition& cursor;
  shell::Modifiers& modifiers;
  const Instant& button_at;
};

class ScreenInput {
 public:
  ScreenInput(EditorContext& context, ScreenInputParts parts, ScreenInputState state, UpkeepRoad& upkeep)
      : context_(context), parts_(parts), state_(state), upkeep_(upkeep) {}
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
  ScreenInputParts parts_;
  ScreenInputState state_;
  UpkeepRoad& upkeep_;
};

}  // namespace florn::renderer::window
