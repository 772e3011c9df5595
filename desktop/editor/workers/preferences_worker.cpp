// The preferences thread: saves each theme choice in queue order and posts
// the result; it ends when the window closes the queue.

#include <utility>

#include "editor/events/user_event.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

void preferences_thread_body(std::shared_ptr<const application::preferences::Preferences> preferences,
                             base::Receiver<application::preferences::ThemeChoice> jobs, EventProxy proxy) {
  while (auto choice = jobs.recv()) {
    auto saved = preferences->set_theme(*choice);
    ThemeSavedEvent event;
    if (!saved) event.outcome = std::unexpected(std::move(saved.error()));
    (void)proxy.send_event(UserEvent{std::move(event)});
  }
}

}  // namespace florn::renderer::window
