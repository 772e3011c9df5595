#pragma once
// Awaiting the completion-shaped `SecretStore` from the agent's context:
// `AsioBlockingPool` runs the store's blocking work on a small thread pool,
// and `read_secret` / `write_secret` hand the answer back to the awaiting
// task's executor.

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <functional>
#include <string>

#include "application/agent/ports/secret_store.hpp"

namespace florn::application::agent::ports {

// A `BlockingPool` over an Asio thread pool (files, secrets, images).
class AsioBlockingPool final : public BlockingPool {
 public:
  explicit AsioBlockingPool(std::size_t threads = 2);
  ~AsioBlockingPool() override;
  void spawn_blocking(std::function<void()> task) override;
  asio::thread_pool& pool() { return pool_; }

 private:
  asio::thread_pool pool_;
};

// Answers on the awaiting task's executor. A task dropped meanwhile leaves
// the store's work running to its end; its answer is then discarded.
[[nodiscard]] asio::awaitable<SecretLookup> read_secret(const SecretStore& store, BlockingPool& pool,
                                                        std::string account);
[[nodiscard]] asio::awaitable<SecretWrite> write_secret(const SecretStore& store, BlockingPool& pool, std::string key);

}  // namespace florn::application::agent::ports
