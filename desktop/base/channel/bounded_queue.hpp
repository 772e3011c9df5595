#pragma once
// `BoundedQueue<T>`: a small multi-producer, single-consumer queue with a
// fixed capacity (one for the image worker). Pushing never waits: a full or
// closed queue hands the value back with the reason. The consumer waits in
// `pop` until a value arrives or the queue is closed and drained, and may
// do something first when it is about to wait.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <utility>

namespace florn::base {

enum class PushRefusal { Full, Closed };

template <typename T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Queues the value, or hands it back with why it was refused.
  [[nodiscard]] std::expected<void, std::pair<PushRefusal, T>> try_push(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return std::unexpected(std::pair{PushRefusal::Closed, std::move(value)});
      if (queue_.size() >= capacity_) return std::unexpected(std::pair{PushRefusal::Full, std::move(value)});
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
    return {};
  }
  // The oldest value; none once the queue is closed and empty.
  [[nodiscard]] std::optional<T> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }
  // `pop`, first calling `idle` (unlocked) when nothing is queued yet, so
  // the consumer can settle what its last value left before it waits.
  template <typename Idle>
  [[nodiscard]] std::optional<T> pop(Idle&& idle) {
    bool waits = false;
    {
      std::lock_guard lock(mutex_);
      waits = !closed_ && queue_.empty();
    }
    if (waits) std::forward<Idle>(idle)();
    return pop();
  }
  // Later pushes are refused as closed; queued values are still popped.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

}  // namespace florn::base
