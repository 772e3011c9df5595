// The window's run (event loop, workers, control surface, orderly
// shutdown) and its idle hook, which handles every timer and decides when
// the loop wakes next.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"
#include "editor/window_launch.hpp"

namespace florn::renderer::window {

namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t kPrototypeTickMs = 16;
// How soon a pass looks again whether the memory finished work freed can go
// back.
constexpr milliseconds kHeapReleaseRetry{250};

void earliest(std::optional<Instant>& best, std::optional<Instant> candidate) {
  if (!candidate) return;
  if (!best || *candidate < *best) best = candidate;
}

}  // namespace

// --------------------------------------------------------------------- run

std::expected<void, WindowError> EditorWindow::run(std::unique_ptr<EditorWindow> window) {
  auto created = shell::EventLoop<UserEvent>::create();
  if (!created) return std::unexpected(WindowError::EventLoop{created.error().message()});
  shell::EventLoop<UserEvent> loop = std::move(*created);
  window->set_event_proxy(loop.create_proxy());
  const EventProxy& proxy = *window->proxy_;

  auto started = window->areas_->work.start(proxy, window->preferences_, window->import_ports_,
                                     window->context().session.operation_context());
  if (!started) return std::unexpected(std::move(started.error()));

  auto control = window->areas_->control_connection.open(window->config_, proxy);
  if (!control) return std::unexpected(WindowError::Control{control.error()});

  auto ran = loop.run_app(*window);
  if (!ran) return std::unexpected(WindowError::EventLoop{ran.error().message()});

  window->areas_->document_changes.abandon_gesture();
  if (!window->session_.dirty() && window->recovery_store_) {
    auto released = window->recovery_store_->release();
    if (!released) {
      spdlog::warn("the recovery journal could not be released on exit error={}", released.error().message());
    }
  }
  std::optional<WindowError> result = std::move(window->pending_error_);
  window.reset();
  if (result) return std::unexpected(std::move(*result));
  return {};
}

std::expected<void, WindowError> launch_window(WindowConfig config, domain::Document document, WindowPorts ports) {
  auto window = EditorWindow::create(std::move(config), std::move(document));
  window->set_agent_port(std::move(ports.agent));
  window->show_welcome(std::move(ports.welcome));
  window->set_preferences(std::move(ports.preferences));
  window->set_document_store(std::move(ports.documents));
  window->set_export_store(std::move(ports.exports));
  window->set_theme_packages(std::move(ports.theme_packages));
  window->set_import_ports(std::move(ports.imports));
  if (ports.recovery) {
    window->set_recovery_store(std::move(ports.recovery));
  } else {
    window->set_recovery_off();
  }
  return EditorWindow::run(std::move(window));
}

// ---------------------------------------------------------------- idle hook

void EditorWindow::about_to_wait(shell::ActiveEventLoop& loop) {
  const IdleOutcome outcome = idle_pass(&loop, window_now());
  if (outcome.wake_at) {
    loop.set_control_flow_wait_until(*outcome.wake_at);
  } else {
    loop.set_control_flow_wait();
  }
  if (outcome.redraw) request_redraw();
  // What the pass changed is drawn in a frame of its own.
  ask_frame_for_changes();
  // A client working through a plan sends its next request right after
  // reading the answer.
  if (const auto until = areas_->frame_waits.watch_until()) loop.watch_until(*until);
}

IdleOutcome EditorWindow::idle_pass(shell::ActiveEventLoop* loop, Instant now) {
  IdleOutcome outcome;
  // 1, 2. Present.
  const bool present_requested = areas_->present.take_request();
  if (present_requested && !areas_->screens.present() && session_.open_scene() && loop != nullptr) areas_->present.open(*loop);
  if (areas_->screens.present() && !areas_->playback.running) areas_->present.close();
  // 3. A native text entry's idle run commits after 750 ms.
  areas_->text_entry.commit_idle_run(now);
  // 4.
  areas_->document_changes.journal_document_at(now);
  // 5.
  const std::uint64_t clock_ms = panel_clock_ms_at(now);
  // 6. A tool button's flyout opens once its press has been held 400 ms.
  if (areas_->panel_controller.open_held_tool_flyouts(clock_ms)) outcome.redraw = true;
  // 7.
  areas_->tooltips.update(clock_ms, false);
  // 8.
  areas_->agent_pump.poll_agent(now);
  // 9.
  if (areas_->settings.expire_notice(now)) {
    areas_->upkeep.rebuild_overlay_bands();
    outcome.redraw = true;
  }
  // 10.
  if (areas_->onboarding.shown()) areas_->onboarding.pump();
  // 11. The prototype clock ticks in whole milliseconds, at least 16 apart.
  if (areas_->playback.last_tick) {
    const auto since = now - *areas_->playback.last_tick;
    const std::uint64_t elapsed =
        since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(since).count());
    if (elapsed >= kPrototypeTickMs) {
      if (areas_->prototype_player.tick_clock(elapsed)) outcome.redraw = true;
    }
  }
  // 12. Toasts: at expiry the queued one shows for 5 s.
  if (toast_.text() && now >= toast_.expires_at()) {
    toast_.expire(now);
    outcome.redraw = true;
  }
  // What finished work freed (an export's, a replaced document's) goes
  // back once nothing is pending and the window waits for nothing: a client's
  // export ends without a frame after it, and what it still waited for may
  // end without an event, so a pass looks again a little later.
  (void)areas_->work.release_heap_if_done(areas_->frame_waits.first_frame_of_document() ||
                                          (areas_->images.assets() && areas_->images.assets()->loading()));
  // 13. The next wake-up.
  std::optional<Instant> wake;
  if (areas_->work.heap_release_due()) earliest(wake, now + kHeapReleaseRetry);
  if (areas_->playback.last_tick) earliest(wake, *areas_->playback.last_tick + milliseconds(kPrototypeTickMs));
  std::optional<std::pair<Instant, std::uint64_t>> caret;
  if (caret_blink_epoch_ && !areas_->playback.running) {
    const auto since = now - *caret_blink_epoch_;
    const std::uint64_t elapsed =
        since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(since).count());
    earliest(wake, now + milliseconds(kCaretBlinkMs - elapsed % kCaretBlinkMs));
    caret = std::pair{*caret_blink_epoch_, elapsed / kCaretBlinkMs};
  }
  if (session_.journal_state() == JournalState::Pending && !session_.gesture()) earliest(wake, session_.journal_deadline());
  if (areas_->onboarding.shown()) earliest(wake, areas_->agent_state.composer().onboarding_poll_deadline);
  earliest(wake, areas_->text_entry.idle_deadline());
  if (toast_.text()) earliest(wake, toast_.expires_at());
  earliest(wake, areas_->agent_state.composer().next_deadline);
  earliest(wake, areas_->settings.notice_deadline());
  if (const std::optional<std::uint64_t> due = areas_->tooltips.due_ms()) {
    const std::uint64_t left = *due > clock_ms ? *due - clock_ms : 0;
    earliest(wake, now + milliseconds(left));
  }
  const FlyoutHold& hold = areas_->panel_controller.tool_flyouts().hold;
  const auto pending_hold = hold.shape_started_ms ? hold.shape_started_ms : hold.move_started_ms;
  if (pending_hold) {
    const std::uint64_t passed = clock_ms > *pending_hold ? clock_ms - *pending_hold : 0;
    earliest(wake, now + milliseconds(passed >= kFlyoutHoldMs ? 0 : kFlyoutHoldMs - passed));
  }
  // The frames held back are asked for once their waits are over.
  const FrameWaits::Due held = areas_->frame_waits.due(now);
  if (held.redraw) outcome.redraw = true;
  earliest(wake, held.wake_at);
  outcome.wake_at = wake;
  // 14. A blinking caret is drawn again each time it turns on or off: once
  // a half-period, not on every pass (each frame asked for brings a pass of
  // its own, which would ask for the next without end).
  if (caret && caret != caret_phase_asked_) {
    caret_phase_asked_ = caret;
    outcome.redraw = true;
  }
  return outcome;
}

}  // namespace florn::renderer::window
