#pragma once
// `CancelToken`: a turn's shared cancellation flag. Copies share one state.
// `cancel` may be called from any thread and never waits; `wait` completes
// on the agent's context once the token is cancelled. `race` runs work
// against the token, checking the flag first.

#include <asio/awaitable.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace florn::application::agent::cancel {

class CancelToken {
 public:
  CancelToken();

  // Sets the flag and wakes the registered waiter, if any.
  void cancel() const;
  bool cancelled() const { return state_->cancelled.load(std::memory_order_acquire); }

  // Completes once the token is cancelled; a wait dropped or cancelled by
  // its caller leaves nothing registered. One waiter at a time: a new wait
  // replaces the earlier one's registration.
  [[nodiscard]] asio::awaitable<void> wait() const;

  struct State {
    std::atomic<bool> cancelled{false};
    std::mutex slot_lock;  // held for one swap of `wake`, never across a wait
    std::function<void()> wake;
    std::uint64_t generation = 0;
  };

 private:
  std::shared_ptr<State> state_;
};

// Runs `work` unless the token is already cancelled, racing it against the
// token; nothing when the cancellation won (the work is then dropped).
template <typename T>
asio::awaitable<std::optional<T>> race(const CancelToken& token, asio::awaitable<T> work) {
  using namespace asio::experimental::awaitable_operators;
  if (token.cancelled()) co_return std::nullopt;
  // Made before it is awaited: GCC 12 mishandles temporaries inside a
  // co_await expression.
  auto both = token.wait() || std::move(work);
  std::variant<std::monostate, T> won = co_await std::move(both);
  if (won.index() == 0) co_return std::nullopt;
  co_return std::move(std::get<1>(won));
}

// The same for work without a result: true when the work completed.
asio::awaitable<bool> race(const CancelToken& token, asio::awaitable<void> work);

}  // namespace florn::application::agent::cancel
