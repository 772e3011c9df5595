#pragma once
// `run_blocking`: runs blocking work on a `BlockingPool` and awaits its
// answer from the agent's context. The work always runs to its end once
// started; a task that stopped awaiting just never sees the answer. Work
// that the pool destroys unrun answers `dropped`.

#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>

#include "application/agent/ports/secret_store.hpp"

namespace florn::application::agent::ports {

namespace internal {

template <typename T>
struct BlockingAnswer {
  std::optional<T> value;
  asio::steady_timer wake;
  explicit BlockingAnswer(const asio::any_io_executor& executor)
      : wake(executor, asio::steady_timer::time_point::max()) {}
};

// Delivers exactly once: the answer, or `dropped` when destroyed unused.
template <typename T>
class Delivery {
 public:
  Delivery(asio::any_io_executor executor, std::weak_ptr<BlockingAnswer<T>> answer, T dropped)
      : executor_(std::move(executor)), answer_(std::move(answer)), dropped_(std::move(dropped)) {}
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  ~Delivery() {
    if (!delivered_) deliver(std::move(dropped_));
  }
  void deliver(T value) {
    delivered_ = true;
    asio::post(executor_, [answer = answer_, value = std::move(value)]() mutable {
      auto alive = answer.lock();
      if (!alive) return;
      alive->value = std::move(value);
      alive->wake.cancel();
    });
  }

 private:
  asio::any_io_executor executor_;
  std::weak_ptr<BlockingAnswer<T>> answer_;
  T dropped_;
  bool delivered_ = false;
};

template <typename T>
asio::awaitable<std::optional<T>> await_answer(std::shared_ptr<BlockingAnswer<T>> answer) {
  while (!answer->value) {
    (void)co_await answer->wake.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    if (answer->value) break;
    auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none) co_return std::nullopt;
  }
  co_return std::move(answer->value);
}

}  // namespace internal

template <typename T>
asio::awaitable<T> run_blocking(BlockingPool& pool, std::function<T()> work, T dropped) {
  auto executor = co_await asio::this_coro::executor;
  auto answer = std::make_shared<internal::BlockingAnswer<T>>(executor);
  auto delivery = std::make_shared<internal::Delivery<T>>(executor, answer, dropped);
  pool.spawn_blocking([work = std::move(work), delivery]() mutable { delivery->deliver(work()); });
  delivery.reset();
  auto value = co_await internal::await_answer(answer);
  if (!value) co_return dropped;
  co_return std::move(*value);
}

}  // namespace florn::application::agent::ports
