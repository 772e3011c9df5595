#pragma once
// `WelcomeFlow` without a window: the real screens' state and background
// work over a real document session, the document's road over that session
// (`SessionDocumentEdits`), no native window, loop proxy, stores or import
// ports, and the host and the screens' upkeep answered by a log of what the
// flow asked of them.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/welcome/testing/unused_access.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/import_ports.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {


// What the flow asked of the window and of the screens' upkeep, counted.
struct WelcomeHostLog final : WelcomeHost, UpkeepActions {
  int fits = 0;
  int onboarding_opened = 0;
  int asset_sources = 0;
  std::vector<std::vector<application::zqv::ZqvWarning>> imports;
  int rebuilds = 0;
  int keyboards_taken = 0;
  int outbox_resets = 0;

  void fit_window_to_screen() override { ++fits; }
  void open_onboarding() override { ++onboarding_opened; }
  void rotate_asset_source(std::shared_ptr<const application::assets::AssetSource> /*source*/) override {
    ++asset_sources;
  }
  void announce_import(const std::vector<application::zqv::ZqvWarning>& warnings) override {
    imports.push_back(warnings);
  }
  void rebuild_overlay_bands() override { ++rebuilds; }
  void settings_takes_keyboard() override { ++keyboards_taken; }
  void reset_outbox() override { ++outbox_resets; }
};

struct WelcomeFlowFixture {
  WelcomeFlowFixture() = default;
  WelcomeFlowFixture(const WelcomeFlowFixture&) = delete;
  WelcomeFlowFixture& operator=(const WelcomeFlowFixture&) = delete;

  ContextFixture editor;
  BackgroundWork work;
  Screens screens;
  SessionDocumentEdits document{editor.session};
  WelcomeHostLog host;
  std::shared_ptr<shell::Window> no_window;
  std::optional<EventProxy> no_proxy;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery;
  std::optional<ImportPorts> imports;
  ui::Palette palette = ui::Palette::light();
  WelcomeFlow welcome{editor.context, work,    screens,  document, host,   host,
                      no_window,      no_proxy, documents, recovery, imports, palette};
};

}  // namespace florn::renderer::window
