// Screen upkeep: the full-window screens rebuilt from the window's state,
// the editor giving up the keyboard to the settings screen, the appearance
// theme applied to
// the palette, the native background, the canvas grid and the clients, and
// the Outbox emptied with the omnibar context announced again.

#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/settings/screen_upkeep.hpp"

#include "editor/agent/agent_desk.hpp"
#include "editor/agent/text_entry_desk.hpp"
#include "editor/bands/band_desk.hpp"
#include "editor/bands/layer_rows.hpp"
#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

using PreferenceChoice = application::preferences::ThemeChoice;

application::ThemeChoice wire_choice(PreferenceChoice choice) {
  switch (choice) {
    case PreferenceChoice::Light: return {application::ThemeChoice::Value::Light};
    case PreferenceChoice::Dark: return {application::ThemeChoice::Value::Dark};
    case PreferenceChoice::System: return {application::ThemeChoice::Value::System};
  }
  std::unreachable();
}

}  // namespace

bool dark_theme(application::preferences::ThemeChoice preference, std::optional<shell::Theme> system) {
  switch (preference) {
    case PreferenceChoice::Dark: return true;
    case PreferenceChoice::Light: return false;
    // An unknown system appearance counts as dark.
    case PreferenceChoice::System: return system != shell::Theme::light;
  }
  std::unreachable();
}

bool is_dark(const ui::Palette& palette) { return palette.rgb(ui::Token::Background).red < 0x80; }

// ------------------------------------------------------------- rebuilding

void ScreenUpkeep::rebuild_overlay_bands() {
  Screens& screens = parts_.screens;
  if (screens.welcome()) {
    screens.welcome()->dark = is_dark(state_.palette);
    screens.refresh_welcome();
  }
  if (screens.settings()) {
    const double scale = context_.view.scale;
    base::Vec2 viewport{0.0F, 0.0F};
    if (state_.window) {
      const shell::PhysicalSize inner = state_.window->inner_size();
      viewport = {static_cast<float>(inner.width / scale), static_cast<float>(inner.height / scale)};
    } else if (!state_.gpu) {
      viewport = {context_.view.viewport.width, context_.view.viewport.height};
    } else {
      const auto& surface = state_.gpu->configuration();
      viewport = {static_cast<float>(surface.width / scale), static_cast<float>(surface.height / scale)};
    }
    (void)screens.up()->resize(viewport);
    screens.settings()->rebuild(parts_.settings.model());
    layout::Shaper measure;
    screens.settings()->surface.layout(measure);
  }
}

// --------------------------------------------------------------- settings

void ScreenUpkeep::settings_takes_keyboard() {
  parts_.text_entry.end();
  parts_.agent_desk.composer().omnibar_focus = false;
  state_.caret_blink_epoch.reset();
  parts_.band_desk.close_floating();
}

// ------------------------------------------------------------------ theme

void EditorWindow::set_preferences(std::shared_ptr<const application::preferences::Preferences> preferences) {
  if (auto stored = preferences->theme(); !stored) {
    spdlog::warn("preferences unavailable reason={}", stored.error());
  } else {
    areas_->settings.set_theme(*stored);
  }
  preferences_ = std::move(preferences);
  // At start-up the preferences come before the window: laying the welcome
  // screen out now would wait for the installed fonts, which are listed
  // while the window and its renderer come up. `resumed` lays it out.
  if (areas_->screens.welcome() && !native_window_) areas_->screens.defer_welcome_layout(true);
  apply_theme();
}

void EditorWindow::apply_theme() {
  const bool dark = dark_theme(areas_->settings.theme(), system_theme_);
  palette_ = ui::Palette::of(dark);
  theme_palette_ = dark ? Palette::dark() : Palette::light();
  if (native_window_) {
    if (auto painted = platform::set_window_background(*native_window_, background_word(palette_.rgb(ui::Token::Background)));
        !painted) {
      spdlog::warn("could not update the native window background error={}", painted.error().message());
    }
  }
  if (gpu_) gpu_->set_grid_style(canvas_grid_style(palette_, config_.grid));
  outbox_.post(protocol::Event{protocol::Event::Appearance{wire_choice(areas_->settings.theme()), is_dark(palette_)}});
  if (areas_->screens.welcome()) {
    areas_->screens.welcome()->dark = is_dark(palette_);
    areas_->screens.refresh_welcome();
  }
  areas_->upkeep.rebuild_overlay_bands();
  request_redraw();
}

// ----------------------------------------------------------------- outbox

void ScreenUpkeep::reset_outbox() {
  context_.outbox.reset();
  parts_.layer_rows.post_view();
  context_.redraw.request_redraw();
}

}  // namespace florn::renderer::window
