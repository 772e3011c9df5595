// The least of the agent panel and of prototype playback that the window's
// loop calls: the wake callback, the text entry's commit and the playback
// clock's hooks.

#include <memory>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::commit_text_entry() { text_entry_instant_.reset(); }

void EditorWindow::poll_agent(Instant) {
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

void EditorWindow::pump_onboarding() {}

void EditorWindow::fire_after_delay(const base::Uuid&, std::uint64_t) {}

bool EditorWindow::prototype_due_after_delay(std::uint64_t) const { return false; }

void EditorWindow::advance_playback(std::uint64_t) {}

}  // namespace florn::renderer::window
