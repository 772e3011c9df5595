#include "application/agent/cancel/cancel_token.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace florn::application::agent::cancel {

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
  state_->cancelled.store(true, std::memory_order_release);
  std::function<void()> wake;
  {
    std::lock_guard lock(state_->slot_lock);
    wake = std::move(state_->wake);
    state_->wake = nullptr;
  }
  if (wake) wake();
}

asio::awaitable<void> CancelToken::wait() const {
  std::shared_ptr<State> state = state_;
  auto executor = co_await asio::this_coro::executor;
  auto timer = std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(state->slot_lock);
    generation = ++state->generation;
    // The wake runs on the cancelling thread: it only posts to the agent's
    // context, where the timer lives.
    std::weak_ptr<asio::steady_timer> weak = timer;
    state->wake = [executor, weak] {
      asio::post(executor, [weak] {
        if (auto alive = weak.lock()) alive->cancel();
      });
    };
  }
  // Registered first, read second: a cancel in between is still seen.
  struct Leave {
    State& state;
    std::uint64_t generation;
    ~Leave() {
      std::lock_guard lock(state.slot_lock);
      if (state.generation == generation) state.wake = nullptr;
    }
  } leave{*state, generation};
  if (state->cancelled.load(std::memory_order_acquire)) co_return;
  while (!state->cancelled.load(std::memory_order_acquire)) {
    (void)co_await timer->async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    // Cancelled by the caller (a race that the work won): give up too.
    if (!state->cancelled.load(std::memory_order_acquire)) {
      auto cs = co_await asio::this_coro::cancellation_state;
      if (cs.cancelled() != asio::cancellation_type::none) co_return;
    }
  }
}

asio::awaitable<bool> race(const CancelToken& token, asio::awaitable<void> work) {
  using namespace asio::experimental::awaitable_operators;
  if (token.cancelled()) co_return false;
  auto both = token.wait() || std::move(work);
  std::variant<std::monostate, std::monostate> won = co_await std::move(both);
  co_return won.index() == 1;
}

}  // namespace florn::application::agent::cancel
