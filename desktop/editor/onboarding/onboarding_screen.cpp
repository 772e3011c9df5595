// The onboarding screen's window side: opening it (the window borderless at
// the screen's size), its band laid out, the band's intents, the key field's
// keys and presses, and leaving the screen. The rows, the setup job and its
// outcome are the agent desk's (agent/agent_desk.cpp). A typed key moves
// from the band's intent into the agent port or the setup job; the window
// never logs, shows or keeps it.

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "application/themes/builtin_themes.hpp"
#include "editor/editor_window.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/onboarding/onboarding_keys.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace {

namespace onboarding = ui::onboarding;

constexpr std::uint32_t kOnboardingScreenWidth = 720;
constexpr std::uint32_t kOnboardingScreenHeight = 480;
constexpr std::uint32_t kRestoredMinWidth = 1064;
constexpr std::uint32_t kRestoredMinHeight = 640;

}  // namespace

std::vector<ui::Intent> onboarding_key(ui::onboarding::Onboarding& band, const ui::KeyEvent& key,
                                       const application::clipboard::Clipboard* clipboard) {
  std::vector<ui::Intent> intents = band.key(key);
  const ui::TextOutcome pasted = widgets::input::serve_clipboard(band.session, clipboard, ui::TextOutcome::Ignored);
  if (pasted == ui::TextOutcome::Handled) {
    band.error.clear();
    band.dirty = true;
  }
  // A key pasted past the field's limit says so.
  if (const std::optional<std::string_view> refusal = band.session.error()) {
    band.error = std::string(*refusal);
    band.dirty = true;
  }
  return intents;
}

bool onboarding_place_text(ui::onboarding::Onboarding& band, float x, float y, bool extend, bool word,
                           domain::layout::Measure& measure) {
  if (!band.editing || !band.surface.place_text("onboarding/key", band.session, true, x, y, extend, word, measure)) {
    return false;
  }
  band.key_focused = true;
  band.surface.focused = ui::role_id("onboarding/key");
  band.dirty = true;
  return true;
}

void EditorWindow::rebuild_onboarding() {
  if (!agent_desk_.onboarding().band) return;
  agent_desk_.onboarding().model.dark = dark_theme(settings_.theme(), system_theme_);
  layout::Shaper measure;
  onboarding::Onboarding& band = *agent_desk_.onboarding().band;
  band.rebuild(agent_desk_.onboarding().model, measure);
  if (band.editing && band.key_focused) {
    band.surface.relayout_text_field("onboarding/key", band.session, true, measure);
  }
  band.surface.layout(measure);
  request_redraw();
}

// ---------------------------------------------------------------- opening

void EditorWindow::open_onboarding() {
  if (agent_desk_.onboarding().band || session_.gesture() || screens_.welcome_chooser()) return;
  text_entry_.end();
  close_floating_widgets();
  onboarding_open_ = true;
  agent_desk_.onboarding().had_window = false;
  if (native_window_) {
    const double scale = scale_factor_;
    const shell::PhysicalSize inner = native_window_->inner_size();
    agent_desk_.onboarding().saved_size = std::pair{inner.width / scale, inner.height / scale};
    agent_desk_.onboarding().saved_position = native_window_->position();
    native_window_->set_borderless(true);
    native_window_->set_resizable(false);
    native_window_->set_min_inner_size(std::nullopt);
    const auto [x, y] = welcome_position(native_window_->display_bounds(), scale);
    native_window_->set_position(x, y);
    native_window_->request_inner_size(shell::PhysicalSize{static_cast<std::uint32_t>(kOnboardingScreenWidth * scale),
                                                           static_cast<std::uint32_t>(kOnboardingScreenHeight * scale)});
    agent_desk_.onboarding().had_window = true;
  }
  agent_desk_.onboarding().band.emplace();
  agent_desk_.install_default_onboarding_model();
  agent_desk_.start_agent_setup(std::nullopt);
  agent_desk_.refresh_onboarding_providers();
  rebuild_overlay_bands();
  rebuild_onboarding();
}

// ---------------------------------------------------------------- intents

void EditorWindow::apply_onboarding_intents(std::vector<ui::Intent> intents) {
  for (ui::Intent& intent : intents) {
    if (!agent_desk_.onboarding().band) break;
    if (auto* save = intent.get_if<ui::Intent::SaveProviderKey>()) {
      agent_desk_.start_agent_setup(workers::SetupRequest::ProviderKey{std::move(save->key), save->provider});
    } else if (intent.get_if<ui::Intent::OpenOnboarding>() != nullptr) {
      open_onboarding();
    } else if (intent.get_if<ui::Intent::FinishOnboarding>() != nullptr) {
      finish_onboarding();
    }
  }
  agent_desk_.refresh_onboarding_providers();
  rebuild_onboarding();
}

// ------------------------------------------------------------------- pump

void EditorWindow::pump_onboarding() {
  agent_desk_.pump_onboarding();
  if (agent_desk_.onboarding().band) rebuild_onboarding();
}

void EditorWindow::on_agent_key_saved(const std::optional<std::string>& error) {
  if (!agent_desk_.agent_key_saved(error)) return;
  rebuild_onboarding();
  request_redraw();
}

// ---------------------------------------------------------------- leaving

void EditorWindow::finish_onboarding() {
  const bool shown = agent_desk_.onboarding().band.has_value() || onboarding_open_;
  // From the welcome screen with nothing open: a new local document.
  if (shown && screens_.welcome() && session_.document().scenes().empty()) {
    auto created = application::themes::new_project("");
    if (!created) {
      spdlog::error("local editor could not open error={}", created.error().message());
    } else {
      created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
      if (auto installed = replace_document(std::move(*created), std::nullopt, nullptr); !installed) {
        spdlog::error("local editor could not open error={}", installed.error().message());
      }
    }
  }
  agent_desk_.onboarding().band.reset();
  onboarding_open_ = false;
  if (screens_.kind() == ScreenKind::Onboarding) screens_.kind() = ScreenKind::None;
  if (!shown) return;
  if (screens_.welcome()) {
    fit_window_to_screen();
    request_redraw();
    return;
  }
  if (native_window_) {
    native_window_->set_resizable(true);
    native_window_->set_min_inner_size(shell::PhysicalSize{kRestoredMinWidth, kRestoredMinHeight});
    native_window_->set_borderless(false);
    if (agent_desk_.onboarding().saved_position) native_window_->set_position(agent_desk_.onboarding().saved_position->first, agent_desk_.onboarding().saved_position->second);
    if (agent_desk_.onboarding().had_window && agent_desk_.onboarding().saved_size) {
      const double scale = scale_factor_;
      native_window_->request_inner_size(
          shell::PhysicalSize{static_cast<std::uint32_t>(agent_desk_.onboarding().saved_size->first * scale),
                              static_cast<std::uint32_t>(agent_desk_.onboarding().saved_size->second * scale)});
    }
  }
  reset_outbox();
  request_redraw();
}

}  // namespace florn::renderer::window
