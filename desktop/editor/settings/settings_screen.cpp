// The settings screen opened over the editor and closed, a chosen theme
// applied and stored, and the notice that shows for a few seconds.

#include "editor/settings/settings_screen.hpp"

#include <chrono>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/workers/preferences_queue.hpp"

namespace florn::renderer::window {

// Turns requests about the settings screen into calls on the screens, the host, the upkeep and the
// preferences queue, keeping only the theme and the notice itself. A chosen theme goes to the host
// and then to the queue, and the answer comes back through `receive_theme_saved`. The notice ends
// when a caller passes the time to `expire_notice`. The collaborators are held by reference and
// must outlive this object.
SettingsScreen::SettingsScreen(EditorContext& context, PreferencesQueue& preferences, Screens& screens,
                               SettingsHost& host, UpkeepActions& upkeep, const std::optional<shell::Theme>& system,
                               const bool& onboarding)
    : context_(context),
      preferences_(preferences),
      screens_(screens),
      host_(host),
      upkeep_(upkeep),
      system_(system),
      onboarding_(onboarding) {}

// ------------------------------------------------------- open and close

void SettingsScreen::open() {
  if (screens_.welcome() || screens_.settings() || onboarding_ || context_.session.gesture()) return;
  // The rebuild comes after `open_settings` because the upkeep skips a settings screen that is not
  // up.
  upkeep_.settings_takes_keyboard();
  screens_.open_settings();
  spdlog::info("settings screen opened");
  upkeep_.rebuild_overlay_bands();
  context_.redraw.request_redraw();
}

void SettingsScreen::close() {
  // With nothing to close the Outbox is left alone, so events waiting in it are not lost.
  if (!screens_.close_settings()) return;
  spdlog::info("settings screen closed");
  upkeep_.reset_outbox();
}

// ------------------------------------------------------------------ theme

void SettingsScreen::choose_theme(application::ThemeChoice choice) {
  using PreferenceChoice = application::preferences::ThemeChoice;
  using Value = application::ThemeChoice::Value;
  switch (choice.value) {
    case Value::Light: theme_ = PreferenceChoice::Light; break;
    case Value::Dark: theme_ = PreferenceChoice::Dark; break;
    case Value::System: theme_ = PreferenceChoice::System; break;
  }
  // `theme_` is set by now, so a host that reads `theme()` sees the new choice.
  host_.apply_theme();
  // The preferences thread stores it; its answer comes back as an event.
  (void)preferences_.save_theme(theme_);
}

void SettingsScreen::receive_theme_saved(std::expected<void, std::string> outcome) {
  // Success is stored as an empty status. An answer that finds the screen gone is dropped, though
  // the rebuild still runs.
  if (screens_.kind() == ScreenKind::Settings)
    screens_.set_preference_status(outcome ? std::string() : outcome.error());
  upkeep_.rebuild_overlay_bands();
}

// ----------------------------------------------------------------- notice

protocol::Reply SettingsScreen::show_notice(std::uint8_t kind) {
  notice_ = kind;
  // A second notice replaces the first and its deadline: shown at 10 s and again at 12 s, it ends
  // at 15 s.
  notice_deadline_ = context_.clock.now() + std::chrono::seconds(3);
  upkeep_.rebuild_overlay_bands();
  return protocol::Reply{protocol::Reply::Ok{}};
}

bool SettingsScreen::expire_notice(Instant now) {
  // The deadline itself counts as expired. Clearing it below makes a repeated call return false.
  if (!notice_deadline_ || now < *notice_deadline_) return false;
  notice_ = 0;
  notice_deadline_.reset();
  return true;
}

}  // namespace florn::renderer::window
