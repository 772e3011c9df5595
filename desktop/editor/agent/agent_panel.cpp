// The least of the agent panel and of prototype playback that the window's
// loop calls: the wake callback and the playback clock's hooks.

#include <memory>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {

void EditorWindow::poll_agent(Instant) {
  // The back end's answers are taken here, never waited for.
  poll_agent_backend();
  if (!agent_.port || agent_.wake_installed || !proxy_) return;
  // The agent calls the wake on its own thread, so it only wakes the loop
  // (safe from any thread, also after the loop ended); the idle pass that
  // follows drains the port and asks the redraw.
  auto queue = proxy_->queue_;
  auto wake = std::make_shared<const std::function<void()>>([queue] { queue->wake(); });
  agent_.port->set_wake(wake);
  agent_.wake.set(std::move(wake));
  agent_.wake_installed = true;
}

void EditorWindow::fire_after_delay(const base::Uuid&, std::uint64_t elapsed_ms) {
  // The clock moves under the runtime's own token and fires what is due.
  const protocol::Reply fired = advance_prototype_clock(prototype_runtime_.version(), elapsed_ms);
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&fired.value)) {
    spdlog::debug("an after-delay interaction did not fire reason={}", refused->message);
  }
}

bool EditorWindow::prototype_due_after_delay(std::uint64_t elapsed_ms) const {
  if (!std::holds_alternative<prototype::PrototypeRunning>(prototype_runtime_.state())) return false;
  return prototype_runtime_.due_after_delay(document_, elapsed_ms).has_value();
}

void EditorWindow::advance_playback(std::uint64_t total_ms) {
  if (playback_screen_) playback_screen_->advance_playback(total_ms);
}

}  // namespace florn::renderer::window
