#pragma once
// The completions of the editor's choosers: they only hand the answer to
// the main loop, for a later turn. Queue completions append to a shared
// pick queue and then ask for a redraw (which wakes the loop); event
// completions are plain `ChooserCompletion`s that post an event through the
// event-loop proxy (a loop that has gone drops it). Each carries the
// opener's context unchanged.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/chooser/root_chooser.hpp"

namespace florn::platform {

// A pick queue the main loop drains; choosers append from their completion.
template <typename Context>
class PickQueue {
 public:
  struct Entry {
    Context context;
    std::optional<std::string> path;
  };

  void push(Entry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  // Everything queued, oldest first, leaving the queue empty.
  [[nodiscard]] std::vector<Entry> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The open-project completion: every answer, a cancel too (with no path),
// is queued; then `redraw` runs.
template <typename Context>
[[nodiscard]] ChooserCompletion queue_every_answer(std::shared_ptr<PickQueue<Context>> queue, Context context,
                                                   std::function<void()> redraw) {
  return [queue = std::move(queue), context = std::move(context),
          redraw = std::move(redraw)](std::optional<std::string> path) mutable {
    queue->push({std::move(context), std::move(path)});
    redraw();
  };
}

// The document-picker completion: only a chosen path is queued and wakes
// the loop; a cancel does nothing.
template <typename Context>
[[nodiscard]] ChooserCompletion queue_chosen(std::shared_ptr<PickQueue<Context>> queue, Context context,
                                             std::function<void()> redraw) {
  return [queue = std::move(queue), context = std::move(context),
          redraw = std::move(redraw)](std::optional<std::string> path) mutable {
    if (!path) return;
    queue->push({std::move(context), std::move(path)});
    redraw();
  };
}

}  // namespace florn::platform
