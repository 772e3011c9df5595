// The onboarding screen's window side: opening it (the window borderless at
// the screen's size), its band laid out, the band's intents, and leaving the
// screen. The band, its key field's keys and presses, the rows, the setup job
// and its outcome are `AgentState`'s (agent/agent_state.cpp). A typed key moves
// from the band's intent into the agent port or the setup job; the screen
// never logs, shows or keeps it.

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "application/themes/builtin_themes.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/screens/screen.hpp"
#include "editor/screens/screens.hpp"
#include "editor/screens/welcome_state.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {
namespace {

// Must stay equal to kWelcomeWidth and kWelcomeHeight: open takes its position from
// welcome_position, which centres that size, and then requests this one.
constexpr std::uint32_t kOnboardingScreenWidth = 720;
constexpr std::uint32_t kOnboardingScreenHeight = 480;
constexpr std::uint32_t kRestoredMinWidth = 1064;
constexpr std::uint32_t kRestoredMinHeight = 640;

}  // namespace

void OnboardingScreen::rebuild() {
  // Without a band the stamp stays put, so idle calls cause no redraw. With one, the stamp moves
  // even if the new layout equals the old.
  if (!agent_state_.onboarding().band) return;
  const bool dark = host_.appearance_dark();
  layout::Shaper measure;
  agent_state_.rebuild_onboarding(dark, measure);
  shown_stamp_.moved();
}

// ---------------------------------------------------------------- opening

void OnboardingScreen::open() {
  // The band tells whether the screen is up, not shown_, which put_shown can set alone. A second
  // pass would remember the onboarding window's own size as the one to return to.
  if (agent_state_.onboarding().band || context_.session.gesture() || screens_.welcome_chooser()) return;
  typing_.end();
  host_.onboarding_takes_keyboard();
  panel_controller_.close_floating();
  shown_ = true;
  agent_state_.forget_onboarding_window();
  if (window_) {
    const double scale = context_.view.scale;
    const shell::PhysicalSize inner = window_->inner_size();
    // Read before the window is changed below. The size is kept in logical points, so finish can
    // apply whatever scale holds then: 2560 pixels at scale 2 are kept as 1280 and come back as
    // 1920 at 1.5. The position is kept as it is.
    agent_state_.remember_onboarding_window(std::pair{inner.width / scale, inner.height / scale}, window_->position());
    window_->set_borderless(true);
    window_->set_resizable(false);
    // At scale 1 the minimum that finish sets, 1064 × 640, is larger than the 720 × 480 requested
    // below, so it is lifted first.
    window_->set_min_inner_size(std::nullopt);
    const auto [x, y] = welcome_position(window_->display_bounds(), scale);
    window_->set_position(x, y);
    window_->request_inner_size(shell::PhysicalSize{static_cast<std::uint32_t>(kOnboardingScreenWidth * scale),
                                                           static_cast<std::uint32_t>(kOnboardingScreenHeight * scale)});
  }
  // The band has to exist before the closing rebuild, which otherwise returns at once; the
  // provider rows are refreshed ahead of it so that the layout includes them.
  agent_state_.show_onboarding_band();
  agent_state_.install_default_onboarding_model();
  agent_state_.start_agent_setup(std::nullopt);
  agent_state_.refresh_onboarding_providers();
  upkeep_.rebuild_overlay_bands();
  rebuild();
}

// ---------------------------------------------------------------- intents

void OnboardingScreen::apply_intents(std::vector<ui::Intent> intents) {
  for (ui::Intent& intent : intents) {
    // Checked for each intent because finish closes the band; intents queued after it are dropped.
    if (!agent_state_.onboarding().band) break;
    if (auto* save = intent.get_if<ui::Intent::SaveProviderKey>()) {
      agent_state_.start_agent_setup(workers::SetupRequest::ProviderKey{std::move(save->key), save->provider});
    } else if (intent.get_if<ui::Intent::OpenOnboarding>() != nullptr) {
      open();
    } else if (intent.get_if<ui::Intent::FinishOnboarding>() != nullptr) {
      finish();
    }
  }
  // Runs for an empty list too: an event the band took without an intent may still have changed
  // its look. After finish the rebuild does nothing, finish having moved the stamp itself.
  agent_state_.refresh_onboarding_providers();
  rebuild();
}

// ------------------------------------------------------------------- pump

void OnboardingScreen::pump() {
  agent_state_.pump_onboarding();
  // The polling above goes on with no band up. While one is up, each pump lays it out again and
  // moves the stamp, whether or not an answer came.
  if (agent_state_.onboarding().band) rebuild();
}

void OnboardingScreen::key_saved(const std::optional<std::string>& error) {
  if (!agent_state_.agent_key_saved(error)) return;
  rebuild();
}

// ---------------------------------------------------------------- leaving

void OnboardingScreen::finish() {
  // Taken before the band and the flag are cleared below; it decides whether there is anything to
  // undo. A screen marked up by put_shown counts as well.
  const bool shown = agent_state_.onboarding().band.has_value() || shown_;
  // From the welcome screen with nothing open: a new local document.
  if (shown && screens_.welcome() && context_.session.document().scenes().empty()) {
    auto created = application::themes::new_project("");
    if (!created) {
      spdlog::error("local editor could not open error={}", created.error().message());
    } else {
      // The scene is added before the document is installed, so the session receives one that
      // already has a scene. If creating or installing fails, the error is logged and the screen
      // is left all the same.
      created->add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
      if (auto installed = document_.replace_document(std::move(*created), std::nullopt, nullptr); !installed) {
        spdlog::error("local editor could not open error={}", installed.error().message());
      }
    }
  }
  agent_state_.close_onboarding_band();
  shown_ = false;
  // Another full-window screen that is up by now keeps its place.
  if (screens_.kind() == ScreenKind::Onboarding) screens_.set_kind(ScreenKind::None);
  if (!shown) return;
  // Moved directly, since rebuild does nothing once the band is gone.
  shown_stamp_.moved();
  // Coming from the welcome screen, the host sizes the window, so the remembered size and position
  // are not applied and the outbox is not reset here.
  if (screens_.welcome()) {
    host_.fit_window_to_screen();
    return;
  }
  if (window_) {
    window_->set_resizable(true);
    window_->set_min_inner_size(shell::PhysicalSize{kRestoredMinWidth, kRestoredMinHeight});
    window_->set_borderless(false);
    if (agent_state_.onboarding().saved_position) window_->set_position(agent_state_.onboarding().saved_position->first, agent_state_.onboarding().saved_position->second);
    // The size is optional, and is turned back into pixels at the present scale, not the one in
    // force at opening.
    if (agent_state_.onboarding().had_window && agent_state_.onboarding().saved_size) {
      const double scale = context_.view.scale;
      window_->request_inner_size(
          shell::PhysicalSize{static_cast<std::uint32_t>(agent_state_.onboarding().saved_size->first * scale),
                              static_cast<std::uint32_t>(agent_state_.onboarding().saved_size->second * scale)});
    }
  }
  upkeep_.reset_outbox();
}

}  // namespace florn::renderer::window
