#pragma once
// `SettingsScreen`: the settings screen's logic around the state `Screens`
// keeps. It opens the screen over the editor and closes it, builds the
// screen's view model (the shortcut table, the preference status, the
// appearance), keeps the appearance preference and stores a chosen theme,
// and holds the short-lived notice with its deadline. Taking the keyboard
// from the editor, rebuilding the screens and emptying the Outbox it asks
// of the screens' upkeep; applying the theme to the palette, of its
// `SettingsHost`. Start at `open` and `choose_theme`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "application/preferences/preferences.hpp"
#include "application/preferences/theme_choice.hpp"
#include "editor/context/editor_context.hpp"
#include "protocol/codec/reply.hpp"
#include "shell/shell.hpp"
#include "ui/bands/settings/settings.hpp"

namespace florn::renderer::window {

class Screens;
class PreferencesQueue;
class UpkeepActions;

// What the settings screen asks of the editor; the window implements it.
class SettingsHost {
 public:
  // The palette of the preference and the system theme, then the native
  // background, the canvas grid, the clients and the screens follow it.
  virtual void apply_theme() = 0;

 protected:
  ~SettingsHost() = default;
};

class SettingsScreen {
 public:
  // `system` (the window system's appearance) and `onboarding` (whether the
  // onboarding screen is up) are the window's, read when used.
  SettingsScreen(EditorContext& context, PreferencesQueue& preferences, Screens& screens, SettingsHost& host,
                 UpkeepActions& upkeep, const std::optional<shell::Theme>& system, const bool& onboarding);

  // Opens the screen over the editor; nothing while another full-window
  // screen is up or a gesture is under way.
  void open();
  void close();
  // The screen's view model as the window's state reads now.
  [[nodiscard]] ui::SettingsModel model() const;

  // The appearance preference; System until one is read or chosen.
  [[nodiscard]] application::preferences::ThemeChoice theme() const { return theme_; }
  void set_theme(application::preferences::ThemeChoice theme) { theme_ = theme; }
  // A theme chosen on the settings screen: applied, then stored.
  void choose_theme(application::ThemeChoice choice);
  // The preferences thread's answer to a stored theme: the settings
  // screen, when up, shows its failure (or clears the last one).
  void receive_theme_saved(std::expected<void, std::string> outcome);

  // Shows the notice `kind` for three seconds.
  [[nodiscard]] protocol::Reply show_notice(std::uint8_t kind);
  // Clears a notice whose time is up at `now`; true when one went.
  bool expire_notice(Instant now);
  [[nodiscard]] const std::optional<Instant>& notice_deadline() const { return notice_deadline_; }

 private:
  EditorContext& context_;
  PreferencesQueue& preferences_;
  Screens& screens_;
  SettingsHost& host_;
  UpkeepActions& upkeep_;
  const std::optional<shell::Theme>& system_;
  const bool& onboarding_;
  application::preferences::ThemeChoice theme_ = application::preferences::ThemeChoice::System;
  std::uint8_t notice_ = 0;
  std::optional<Instant> notice_deadline_;
};

}  // namespace florn::renderer::window
