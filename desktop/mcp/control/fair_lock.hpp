#pragma once
// `FairLock`: an asynchronous lock for tasks of one Asio context thread
// (the link lock and the session lock). Waiters are served in the order they
// came; a waiter whose task is cancelled or dropped leaves the line, and a
// holder dropped with its task releases the lock.

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <deque>
#include <memory>
#include <optional>

namespace florn::mcp::control {

class FairLock {
 public:
  // Holds the lock until destroyed (or moved from).
  class Guard {
   public:
    Guard() = default;
    explicit Guard(FairLock* lock) : lock_(lock) {}
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept;
    ~Guard();
    bool holds() const { return lock_ != nullptr; }

   private:
    FairLock* lock_ = nullptr;
  };

  // Waits for the lock; nothing when the waiting task was cancelled (it has
  // then left the line). The lock must outlive every waiter and guard.
  [[nodiscard]] asio::awaitable<std::optional<Guard>> lock();

  bool held() const { return held_; }
  std::size_t waiting() const { return waiters_.size(); }

  struct Waiter {
    explicit Waiter(const asio::any_io_executor& executor) : wake(executor) {}
    asio::steady_timer wake;
    bool granted = false;
  };
  // Takes a waiter out of the line (its task was cancelled or dropped).
  void leave(const std::shared_ptr<Waiter>& waiter);

 private:
  friend class Guard;
  // Hands the lock to the first waiter in line, or frees it.
  void release();

  std::deque<std::shared_ptr<Waiter>> waiters_;
  bool held_ = false;
};

}  // namespace florn::mcp::control
