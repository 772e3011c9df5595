#pragma once
// `ScreenUpkeep` and the `SettingsScreen` it serves without a window: a real
// document session over an untitled document (no scene, so no layer rows),
// the real screens and layer rows over its outbox, and the real areas the
// upkeep takes the keyboard from, each over its own fixture's session: a
// canvas text entry (agent/testing/text_entry_fixture.hpp) and the agent's
// state (agent/testing/agent_pump_fixture.hpp). No preferences thread
// stores a theme; each theme applied is counted.

#include <memory>
#include <optional>

#include "application/preferences/preferences.hpp"
#include "editor/agent/testing/agent_pump_fixture.hpp"
#include "editor/agent/testing/text_entry_fixture.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/screen_upkeep.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/preferences_queue.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {

struct ScreenUpkeepFixture final : SettingsHost, PreferencesQueue {
  ScreenUpkeepFixture() = default;
  ScreenUpkeepFixture(const ScreenUpkeepFixture&) = delete;
  ScreenUpkeepFixture& operator=(const ScreenUpkeepFixture&) = delete;

  void apply_theme() override { ++themes_applied; }
  bool save_theme(application::preferences::ThemeChoice /*choice*/) override { return false; }

  ContextFixture parts;
  PanelRequestsStub panels;
  LayerRows rows{parts.session, parts.outbox, panels};
  Screens screens;
  TextEntryFixture text;
  AgentPumpFixture agent{0};
  // The window's: its system appearance (none under X11), whether the
  // onboarding screen is up, its palette, native window, renderer and caret.
  std::optional<shell::Theme> system;
  bool onboarding = false;
  ui::Palette palette = ui::Palette::light();
  std::shared_ptr<shell::Window> window;
  std::unique_ptr<Gpu> gpu;
  std::optional<Instant> caret_blink_epoch;
  int themes_applied = 0;
  ScreenUpkeep upkeep{parts.context, UpkeepTargets{screens, settings, text.desk, agent.desk, panels, rows},
                      UpkeepWindowState{palette, window, gpu, caret_blink_epoch}};
  SettingsScreen settings{parts.context, *this, screens, *this, upkeep, system, onboarding};
};

}  // namespace florn::renderer::window
