/*
 * Turns the secret store's callbacks into awaitables and supplies the thread pool for its blocking
 * work. A lookup or write starts when awaited, and its answer returns through a shared
 * `BlockingAnswer` on the awaiting task's executor.
 */
#include "application/agent/ports/awaited_secret.hpp"

#include "application/agent/ports/run_blocking.hpp"

#include <asio/post.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>
#include <optional>

namespace florn::application::agent::ports {

AsioBlockingPool::AsioBlockingPool(std::size_t threads) : pool_(threads) {}

AsioBlockingPool::~AsioBlockingPool() {
  // Stopping first abandons tasks still queued; joining then waits for those already running.
  pool_.stop();
  pool_.join();
}

void AsioBlockingPool::spawn_blocking(std::function<void()> task) { asio::post(pool_, std::move(task)); }

namespace {

template <typename T, typename Start>
asio::awaitable<T> await_completion(Start start, T dropped) {
  auto executor = co_await asio::this_coro::executor;
  auto answer = std::make_shared<internal::BlockingAnswer<T>>(executor);
  auto delivery = std::make_shared<internal::Delivery<T>>(executor, answer, dropped);
  // The store calls `done` once; a completion it destroys uncalled answers
  // `dropped` through the delivery's destructor.
  start([delivery](T value) { delivery->deliver(std::move(value)); });
  // The coroutine must give up its own reference before waiting. Otherwise the delivery would
  // outlive a destroyed completion, its destructor would not run, and the wait would not end.
  delivery.reset();
  auto value = co_await internal::await_answer(answer);
  if (!value) co_return dropped;
  co_return std::move(*value);
}

}  // namespace

// `store` and `pool` are captured by reference and must outlive the awaitable; the account is
// moved into it.
asio::awaitable<SecretLookup> read_secret(const SecretStore& store, BlockingPool& pool, std::string account) {
  return await_completion<SecretLookup>(
      [&store, &pool, account = std::move(account)](std::function<void(SecretLookup)> done) mutable {
        store.get(pool, std::move(account), std::move(done));
      },
      std::unexpected(std::string("cancelled")));
}

// The same lifetimes apply here, and a dropped write yields the error "cancelled".
asio::awaitable<SecretWrite> write_secret(const SecretStore& store, BlockingPool& pool, std::string key) {
  return await_completion<SecretWrite>(
      [&store, &pool, key = std::move(key)](std::function<void(SecretWrite)> done) mutable {
        store.set(pool, std::move(key), std::move(done));
      },
      std::unexpected(std::string("cancelled")));
}

}  // namespace florn::application::agent::ports
