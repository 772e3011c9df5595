#pragma once
// `MemorySecretStore`: a secret store for tests that answers from memory on
// the given pool: a fixed key, no key, or a failure.

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "application/agent/ports/secret_store.hpp"

namespace florn::application::agent::testing {

class MemorySecretStore final : public ports::SecretStore {
 public:
  explicit MemorySecretStore(ports::SecretLookup answer) : answer_(std::move(answer)) {}

  std::string debug_description() const override { return "MemorySecretStore"; }
  void get(ports::BlockingPool& pool, std::string, std::function<void(ports::SecretLookup)> done) const override {
    ports::SecretLookup answer = current();
    pool.spawn_blocking([done = std::move(done), answer = std::move(answer)] { done(answer); });
  }
  void set(ports::BlockingPool& pool, std::string key, std::function<void(ports::SecretWrite)> done) const override {
    {
      std::lock_guard lock(lock_);
      answer_ = std::optional<std::string>(std::move(key));
    }
    pool.spawn_blocking([done = std::move(done)] { done({}); });
  }

 private:
  ports::SecretLookup current() const {
    std::lock_guard lock(lock_);
    return answer_;
  }
  mutable std::mutex lock_;
  mutable ports::SecretLookup answer_;
};

}  // namespace florn::application::agent::testing
