#pragma once
// `SecretStore`: the port through which the design agent reads and writes
// the person's provider key, and `BlockingPool`, where a store runs its
// blocking work. Both answer through a completion called exactly once.

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace florn::application::agent::ports {

// Runs blocking tasks off the caller's thread.
class BlockingPool {
 public:
  virtual ~BlockingPool() = default;
  // Queues `task`. A pool that has stopped destroys the task unrun (which
  // is how a task learns that it was cancelled).
  virtual void spawn_blocking(std::function<void()> task) = 0;
};

// The key, none when no key is stored, or the text of why it could not be
// read.
using SecretLookup = std::expected<std::optional<std::string>, std::string>;
using SecretWrite = std::expected<void, std::string>;

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Reads the secret stored under `account` on `pool`; `done` runs once, on
  // the pool's thread, or with an error text when the task never ran.
  virtual void get(BlockingPool& pool, std::string account, std::function<void(SecretLookup)> done) const = 0;
  // Stores `key` (replacing any earlier one) on `pool`, answering likewise.
  virtual void set(BlockingPool& pool, std::string key, std::function<void(SecretWrite)> done) const = 0;
};

}  // namespace florn::application::agent::ports
