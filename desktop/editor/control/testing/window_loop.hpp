#pragma once
// `WindowLoop`: the window's user-event queue as the event loop keeps it,
// without a display: proxies post into it exactly as they do into a running
// loop, and a test (or benchmark) thread takes the events out in order and
// hands them to a window itself.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "editor/events/user_event.hpp"

namespace florn::renderer::window::testing {

class WindowLoop {
 public:
  WindowLoop() : queue_(std::make_shared<shell::UserQueue<UserEvent>>()), signal_(std::make_shared<Signal>()) {
    queue_->wake = [signal = signal_] {
      {
        std::lock_guard lock(signal->mutex);
        signal->woken = true;
      }
      signal->ready.notify_one();
    };
  }
  // Ends the loop: later posts come back to their senders, and what is
  // still queued is dropped.
  ~WindowLoop() {
    std::lock_guard lock(queue_->mutex);
    queue_->ended = true;
    queue_->events.clear();
  }

  [[nodiscard]] EventProxy proxy() const { return EventProxy{queue_}; }

  // The oldest posted event, waiting at most `wait` for one.
  std::optional<UserEvent> next(std::chrono::steady_clock::duration wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      {
        std::lock_guard lock(queue_->mutex);
        if (!queue_->events.empty()) {
          UserEvent event = std::move(queue_->events.front());
          queue_->events.pop_front();
          return event;
        }
      }
      std::unique_lock lock(signal_->mutex);
      // The short bound covers a wake that came between the check and here.
      signal_->ready.wait_for(lock, std::chrono::milliseconds(1), [this] { return signal_->woken; });
      signal_->woken = false;
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    }
  }

 private:
  struct Signal {
    std::mutex mutex;
    std::condition_variable ready;
    bool woken = false;
  };
  std::shared_ptr<shell::UserQueue<UserEvent>> queue_;
  std::shared_ptr<Signal> signal_;
};

}  // namespace florn::renderer::window::testing
