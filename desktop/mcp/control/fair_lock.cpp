#include "mcp/control/fair_lock.hpp"

#include <algorithm>
#include <asio/experimental/as_tuple.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace florn::mcp::control {
namespace internal {

// Lives in the waiting task's frame: a task dropped while in line leaves it,
// one dropped after the lock was handed to it passes the lock on.
struct Place {
  FairLock& lock;
  std::shared_ptr<FairLock::Waiter> waiter;
  bool taken = false;
  ~Place() {
    if (taken) return;
    if (waiter->granted) {
      FairLock::Guard passed(&lock);
      return;
    }
    leave();
  }
  void leave();
};

}  // namespace internal

FairLock::Guard& FairLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    if (lock_ != nullptr) lock_->release();
    lock_ = std::exchange(other.lock_, nullptr);
  }
  return *this;
}

FairLock::Guard::~Guard() {
  if (lock_ != nullptr) lock_->release();
}

void FairLock::release() {
  if (waiters_.empty()) {
    held_ = false;
    return;
  }
  auto next = std::move(waiters_.front());
  waiters_.pop_front();
  next->granted = true;
  next->wake.cancel();
}

void FairLock::leave(const std::shared_ptr<Waiter>& waiter) {
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

void internal::Place::leave() { lock.leave(waiter); }

asio::awaitable<std::optional<FairLock::Guard>> FairLock::lock() {
  if (!held_ && waiters_.empty()) {
    held_ = true;
    co_return Guard(this);
  }
  auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
  waiter->wake.expires_at(asio::steady_timer::time_point::max());
  waiters_.push_back(waiter);
  internal::Place place{*this, waiter};
  // Woken by `release` (granted) or by the task's cancellation.
  (void)co_await waiter->wake.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  if (!waiter->granted) co_return std::nullopt;  // `place` leaves the line
  place.taken = true;
  co_return Guard(this);
}

}  // namespace florn::mcp::control
