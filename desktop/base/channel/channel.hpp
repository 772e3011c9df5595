#pragma once
// `channel<T>()`: an unbounded multi-producer, single-consumer queue between
// threads. Senders are copied freely; the receiver is one move-only end.
// A send fails (handing the value back) once the receiver is gone; a receive
// tells a time-out from a hang-up (every sender gone and the queue empty).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace florn::base {

// Why a receive returned no value.
enum class RecvError {
  Empty,         // try_recv only: nothing queued, senders remain
  Timeout,       // the deadline passed with nothing queued, senders remain
  Disconnected,  // nothing queued and every sender is gone
};

namespace internal {

template <typename T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace internal

template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<internal::ChannelState<T>> state) : state_(std::move(state)) {}
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues the value; once the receiver is gone the value comes back as the
  // error and nothing is queued.
  [[nodiscard]] std::expected<void, T> send(T value) const {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return std::unexpected(std::move(value));
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return {};
  }

  // True while the receiving end exists.
  bool receiver_alive() const {
    std::lock_guard lock(state_->mutex);
    return state_->receiver_alive;
  }

 private:
  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }

  std::shared_ptr<internal::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Receiver(std::shared_ptr<internal::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  // Dropping the receiver makes later sends fail; values still queued are
  // destroyed with the last end.
  ~Receiver() { close(); }

  // The oldest queued value without waiting: Empty or Disconnected otherwise.
  [[nodiscard]] std::expected<T, RecvError> try_recv() {
    std::lock_guard lock(state_->mutex);
    return take_locked();
  }

  // Waits until a value arrives, every sender is gone or `deadline` passes.
  [[nodiscard]] std::expected<T, RecvError> recv_until(Clock::time_point deadline) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_until(lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
    auto taken = take_locked();
    if (!taken && taken.error() == RecvError::Empty) return std::unexpected(RecvError::Timeout);
    return taken;
  }

  // Waits without limit; fails only with Disconnected.
  [[nodiscard]] std::expected<T, RecvError> recv() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take_locked();
  }

 private:
  std::expected<T, RecvError> take_locked() {
    if (!state_->queue.empty()) {
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }
    if (state_->senders == 0) return std::unexpected(RecvError::Disconnected);
    return std::unexpected(RecvError::Empty);
  }
  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
    // `dropped` is destroyed here, outside the lock: queued values may own
    // senders of other channels.
  }

  std::shared_ptr<internal::ChannelState<T>> state_;
};

// A new channel: one sender (copy it for more producers) and its receiver.
template <typename T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<internal::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace florn::base
