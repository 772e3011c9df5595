// The onboarding screen's window side: the provider rows (the in-process
// agent's own row first, the back end's after it, offline rows without a
// live endpoint), the key handed on from the band, the "florn-setup"
// outcome taken without waiting, and leaving the screen. A typed key moves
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

namespace florn::renderer::window {
namespace {

namespace onboarding = ui::onboarding;

// The row standing for the in-process agent's own provider.
constexpr std::uint64_t kNativeProviderRow = 10000;
constexpr std::string_view kNativeProviderName = "Anthropic";
constexpr std::string_view kKeyRefused = "AgentApiKeyRefused: the key could not be saved. ";
constexpr std::uint32_t kOnboardingScreenWidth = 720;
constexpr std::uint32_t kOnboardingScreenHeight = 480;
constexpr std::uint32_t kRestoredMinWidth = 1064;
constexpr std::uint32_t kRestoredMinHeight = 640;

onboarding::OnboardingModel default_onboarding_model() {
  onboarding::OnboardingModel model;
  model.plan = onboarding::Plan{"Plan service unavailable", "The editor works offline."};
  return model;
}

onboarding::Provider onboarding_row(protocol::OnboardingProvider provider) {
  return onboarding::Provider{provider.index, std::move(provider.display_name), provider.connectable,
                              provider.connected, std::move(provider.reason)};
}

}  // namespace

void close_onboarding_form(ui::onboarding::Onboarding& band) {
  // The typed text goes with the form.
  band.session.begin("");
  band.editing.reset();
  band.key_focused = false;
  band.dirty = true;
}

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

void EditorWindow::install_default_onboarding_model() { onboarding_model_ = default_onboarding_model(); }

void EditorWindow::rebuild_onboarding() {
  if (!onboarding_band_) return;
  onboarding_model_.dark = dark_theme(theme_, system_theme_);
  layout::Shaper measure;
  onboarding::Onboarding& band = *onboarding_band_;
  band.rebuild(onboarding_model_, measure);
  if (band.editing && band.key_focused) {
    band.surface.relayout_text_field("onboarding/key", band.session, true, measure);
  }
  band.surface.layout(measure);
  request_redraw();
}

// ---------------------------------------------------------------- opening

void EditorWindow::open_onboarding() {
  if (onboarding_band_ || gesture_ || welcome_chooser_) return;
  end_text_entry();
  close_floating_widgets();
  onboarding_open_ = true;
  onboarding_had_window_ = false;
  if (native_window_) {
    const double scale = scale_factor_;
    const shell::PhysicalSize inner = native_window_->inner_size();
    onboarding_saved_size_ = std::pair{inner.width / scale, inner.height / scale};
    onboarding_saved_position_ = native_window_->position();
    native_window_->set_borderless(true);
    native_window_->set_resizable(false);
    native_window_->set_min_inner_size(std::nullopt);
    const auto [x, y] = welcome_position(native_window_->display_bounds(), scale);
    native_window_->set_position(x, y);
    native_window_->request_inner_size(shell::PhysicalSize{static_cast<std::uint32_t>(kOnboardingScreenWidth * scale),
                                                           static_cast<std::uint32_t>(kOnboardingScreenHeight * scale)});
    onboarding_had_window_ = true;
  }
  onboarding_band_.emplace();
  install_default_onboarding_model();
  start_agent_setup(std::nullopt);
  refresh_onboarding_providers();
  rebuild_overlay_bands();
  rebuild_onboarding();
}

// -------------------------------------------------------------- the rows

void EditorWindow::refresh_onboarding_providers() {
  if (!agent_port_) return;
  const std::optional<std::string> reason = agent_port_->unavailable_reason();
  if (!onboarding_band_) return;
  onboarding::OnboardingModel& model = onboarding_model_;
  model.rows_known = true;
  // The back end's own rows for the provider the in-process agent serves.
  std::erase_if(model.providers, [](const onboarding::Provider& row) {
    return row.index != kNativeProviderRow && (row.display_name == "Claude" || row.display_name == kNativeProviderName);
  });
  const bool connected = agent_port_->is_connected();
  auto native = std::ranges::find(model.providers, kNativeProviderRow, &onboarding::Provider::index);
  if (native == model.providers.end()) {
    model.providers.insert(model.providers.begin(),
                           onboarding::Provider{kNativeProviderRow, std::string(kNativeProviderName), !reason, connected, reason});
  } else {
    native->connected = connected;
    native->connectable = !reason;
    native->reason = reason;
  }
  if (!backend_reachable()) {
    model.plan = onboarding::Plan{"Local — no account", "The editor works offline."};
    if (std::ranges::find(model.providers, std::string_view("Codex"), &onboarding::Provider::display_name) ==
        model.providers.end()) {
      model.providers.push_back(onboarding::Provider{0, "Codex", false, false, std::string(onboarding::kOffline)});
    }
  }
}

// ---------------------------------------------------------- the setup job

void EditorWindow::start_agent_setup(std::optional<workers::SetupRequest::ProviderKey> key) {
  if (agent_port_) refresh_onboarding_providers();
  if (key && key->index == kNativeProviderRow) {
    // The in-process provider keeps its own keys; the back end never sees it.
    if (!agent_port_) return;
    onboarding_model_.busy = true;
    onboarding_key_pending_ = true;
    agent_port_->save_key(std::move(key->key));
    return;
  }
  if (!onboarding_band_ || setup_request_ || !backend_reachable()) return;
  onboarding_key_pending_ = key.has_value();
  if (key) onboarding_model_.busy = true;
  auto [sender, receiver] = base::channel<std::optional<protocol::OnboardingState>>();
  workers::SetupRequest request{std::move(sender)};
  if (proxy_) {
    auto queue = proxy_->queue_;
    request.redraw = [queue] { queue->wake(); };
  }
  request.port = backend_endpoint_->port;
  request.token = backend_endpoint_->token;
  request.provider_key = std::move(key);
  // A thread that cannot start drops its sender: the pump reads the closed
  // channel as a failure.
  (void)workers::spawn_setup_thread(std::move(request));
  setup_request_ = std::move(receiver);
}

// ---------------------------------------------------------------- intents

void EditorWindow::apply_onboarding_intents(std::vector<ui::Intent> intents) {
  for (ui::Intent& intent : intents) {
    if (!onboarding_band_) break;
    if (auto* save = intent.get_if<ui::Intent::SaveProviderKey>()) {
      start_agent_setup(workers::SetupRequest::ProviderKey{std::move(save->key), save->provider});
    } else if (intent.get_if<ui::Intent::OpenOnboarding>() != nullptr) {
      open_onboarding();
    } else if (intent.get_if<ui::Intent::FinishOnboarding>() != nullptr) {
      finish_onboarding();
    }
  }
  refresh_onboarding_providers();
  rebuild_onboarding();
}

// ------------------------------------------------------------------- pump

void EditorWindow::pump_onboarding() {
  if (backend_endpoint_ && window_now() >= backend_endpoint_->expires) {
    backend_endpoint_.reset();
    if (onboarding_band_) {
      setup_request_.reset();
      close_onboarding_form(*onboarding_band_);
      install_default_onboarding_model();
      request_redraw();
    }
  }
  if (setup_request_) {
    auto answer = setup_request_->try_recv();
    if (answer || answer.error() != base::RecvError::Empty) {
      setup_request_.reset();
      if (onboarding_band_) close_onboarding_form(*onboarding_band_);
      std::optional<protocol::OnboardingState> state = answer ? std::move(*answer) : std::nullopt;
      onboarding::OnboardingModel& model = onboarding_model_;
      if (state) {
        model.providers.clear();
        for (auto& provider : state->providers) model.providers.push_back(onboarding_row(std::move(provider)));
        model.plan = onboarding::Plan{std::move(state->plan.label), std::move(state->plan.terms)};
        model.status.clear();
        model.rows_known = true;
      } else if (onboarding_key_pending_) {
        model.status = std::string(kKeyRefused) + std::string(onboarding::kOffline);
      } else {
        model = default_onboarding_model();
        model.status = std::string(onboarding::kOffline);
      }
      model.busy = false;
    }
  }
  refresh_onboarding_providers();
  // The loop wakes when the lease ends, so the offline rows come back
  // without any other event.
  agent_.onboarding_poll_deadline =
      backend_endpoint_ ? std::optional<Instant>(backend_endpoint_->expires) : std::nullopt;
  if (onboarding_band_) rebuild_onboarding();
}

void EditorWindow::on_agent_key_saved(const std::optional<std::string>& error) {
  // The in-process provider's key came back: the entry ends with its text.
  if (!onboarding_band_) return;
  onboarding_model_.busy = false;
  onboarding_key_pending_ = false;
  close_onboarding_form(*onboarding_band_);
  onboarding_model_.status = error.value_or(std::string());
  refresh_onboarding_providers();
  rebuild_onboarding();
  request_redraw();
}

// ---------------------------------------------------------------- leaving

void EditorWindow::finish_onboarding() {
  const bool shown = onboarding_band_.has_value() || onboarding_open_;
  // From the welcome screen with nothing open: a new local document.
  if (shown && welcome_ && document_.scenes().empty()) {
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
  onboarding_band_.reset();
  onboarding_open_ = false;
  if (screen_kind_ == ScreenKind::Onboarding) screen_kind_ = ScreenKind::None;
  if (!shown) return;
  if (welcome_) {
    fit_window_to_screen();
    request_redraw();
    return;
  }
  if (native_window_) {
    native_window_->set_resizable(true);
    native_window_->set_min_inner_size(shell::PhysicalSize{kRestoredMinWidth, kRestoredMinHeight});
    native_window_->set_borderless(false);
    if (onboarding_saved_position_) native_window_->set_position(onboarding_saved_position_->first, onboarding_saved_position_->second);
    if (onboarding_had_window_ && onboarding_saved_size_) {
      const double scale = scale_factor_;
      native_window_->request_inner_size(
          shell::PhysicalSize{static_cast<std::uint32_t>(onboarding_saved_size_->first * scale),
                              static_cast<std::uint32_t>(onboarding_saved_size_->second * scale)});
    }
  }
  reset_outbox();
  request_redraw();
}

}  // namespace florn::renderer::window
