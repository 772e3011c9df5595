// The agent requests' window side: the window's clock and what every
// back-end job carries from the window (the loop's wake, the first recent
// project as the workspace). The requests themselves are the agent desk's
// (agent/agent_desk.cpp).

#include <chrono>
#include <memory>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

Instant EditorWindow::window_now() const { return pinned_now_.value_or(std::chrono::steady_clock::now()); }

std::function<void()> EditorWindow::loop_wake() const {
  if (!proxy_) return {};
  auto queue = proxy_->queue_;
  return [queue] { queue->wake(); };
}

std::string EditorWindow::first_recent_project_path() const {
  const std::shared_ptr<const application::welcome::WelcomeAccess>& access = welcome_.recents_access();
  if (!access) return {};
  auto recents = access->recents();
  if (!recents || recents->empty()) return {};
  return recents->front().path.string();
}

}  // namespace florn::renderer::window
