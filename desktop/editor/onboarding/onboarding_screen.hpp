#pragma once
// `OnboardingScreen`: the onboarding screen's window side: opening it (the
// window borderless at the screen's size), its band laid out, the band's
// intents, the agent port's answer to a handed key, and leaving the screen.
// The rows, the setup job and its outcome are `AgentState`'s. Rebuilding
// the full-window screens and emptying the Outbox it asks of the screens'
// upkeep; what only the window can do (installing a document, fitting the
// window to the welcome screen) of its `OnboardingHost`.
// Start at `open` and `finish`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "domain/document/document.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/shown_stamp.hpp"
#include "shell/shell.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

class DocumentEdits;

class AgentState;
class PanelRequests;
class TextTyping;
class Screens;
class UpkeepActions;

// What the onboarding screen asks of the editor; the window implements it.
class OnboardingHost {
 public:
  // Ends the welcome screen and fits the window to the editor's screen.
  virtual void fit_window_to_screen() = 0;
  // Whether the editor's appearance is dark: the theme preference, and the
  // window system's appearance for "system".
  [[nodiscard]] virtual bool appearance_dark() const = 0;
  // The omnibar lets go of the keyboard and the colour picker, the font
  // picker and the context menu close: the screen is about to cover them.
  virtual void onboarding_takes_keyboard() = 0;

 protected:
  ~OnboardingHost() = default;
};

class OnboardingScreen {
 public:
  // `window` is the window's, read when used.
  // Opening it ends the typing on the canvas (`typing`) and closes the
  // floating band through `panel_controller`; the full-window screen up, the
  // welcome screen and its chooser sheet are `screens`'.
  OnboardingScreen(EditorContext& context, AgentState& desk, PanelRequests& panel_controller, Screens& screens,
                   TextTyping& typing, DocumentEdits& document, OnboardingHost& host, UpkeepActions& upkeep,
                   const std::shared_ptr<shell::Window>& window)
      : context_(context),
        agent_state_(desk),
        panel_controller_(panel_controller),
        screens_(screens),
        typing_(typing),
        document_(document),
        host_(host),
        upkeep_(upkeep),
        window_(window) {}
  OnboardingScreen(const OnboardingScreen&) = delete;
  OnboardingScreen& operator=(const OnboardingScreen&) = delete;

  // Opens the screen; nothing while it is up, a gesture is under way or the
  // welcome screen's chooser is open.
  void open();
  // Leaves the screen: to a new local document from an empty welcome
  // screen, else back to the window's size and place before it opened.
  void finish();
  // The band's intents, in order, while the screen is up.
  void apply_intents(std::vector<ui::Intent> intents);
  // The desk's setup job and port polls, and the band with their answers.
  void pump();
  // The agent port's answer to a key handed to it while the screen shows.
  void key_saved(const std::optional<std::string>& error);
  // Lays the band out again from the desk's model.
  void rebuild();
  // Moved each time what the screen shows changes: its band laid out
  // again, the screen left.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_stamp_.count(); }
  // Whether the screen is up; the reference stays valid for the screen's life.
  [[nodiscard]] const bool& shown() const { return shown_; }
  // Marks the screen up or down without opening or leaving it (no band, no
  // move of the window), for a frame drawn as if it showed.
  void put_shown(bool shown) { shown_ = shown; }

 private:
  EditorContext& context_;
  AgentState& agent_state_;
  PanelRequests& panel_controller_;
  Screens& screens_;
  TextTyping& typing_;
  DocumentEdits& document_;
  OnboardingHost& host_;
  UpkeepActions& upkeep_;
  const std::shared_ptr<shell::Window>& window_;
  bool shown_ = false;
  ShownStamp shown_stamp_;
};

}  // namespace florn::renderer::window
