/*
 * Drives FairLock with coroutines on an io_context that is polled by hand, so each poll runs the
 * ready tasks and returns without waiting. A task moves its guard into a Taker outside the
 * coroutine, and the test releases the lock by resetting `held`. One test cancels a waiter in the
 * middle of the line, the other destroys the context while a granted waiter is still suspended.
 */
#include "mcp/control/fair_lock.hpp"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <string>
#include <vector>

namespace florn::mcp::control {
namespace FLORN_UNIT {

// A task that takes the lock, notes its name and holds the guard in `held`.
struct Taker {
  asio::cancellation_signal cancel;
  std::optional<FairLock::Guard> held;
  bool finished = false;
};

void spawn(asio::io_context& io, FairLock& lock, Taker& taker, std::vector<std::string>& order, std::string name) {
  asio::co_spawn(
      io,
      [&lock, &taker, &order, name]() -> asio::awaitable<void> {
        auto guard = co_await lock.lock();
        if (guard) order.push_back(name);
        // The lock stays taken after the task ends, because the guard now lives in `held`; a
        // cancelled wait stores an empty optional instead.
        taker.held = std::move(guard);
      },
      asio::bind_cancellation_slot(taker.cancel.slot(), [&taker](std::exception_ptr) { taker.finished = true; }));
}

TEST(FairLock, ServesInOrderAndSkipsACancelledWaiter) {
  asio::io_context io;
  FairLock lock;
  std::vector<std::string> order;
  Taker first, second, third, fourth;
  spawn(io, lock, first, order, "first");
  spawn(io, lock, second, order, "second");
  spawn(io, lock, third, order, "third");
  spawn(io, lock, fourth, order, "fourth");
  io.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
  EXPECT_EQ(lock.waiting(), 3u);

  third.cancel.emit(asio::cancellation_type::terminal);
  io.poll();
  EXPECT_TRUE(third.finished);
  EXPECT_FALSE(third.held.has_value());
  EXPECT_EQ(lock.waiting(), 2u);

  first.held.reset();
  io.poll();
  // The poll before this is needed: releasing only wakes the second task, and its guard reaches
  // `held` once that task has run.
  second.held.reset();
  io.poll();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "fourth"}));
  fourth.held.reset();
  EXPECT_FALSE(lock.held());
}

TEST(FairLock, ADroppedTaskReleasesOrLeaves) {
  // Declared outside the block below because dropping the context still calls into the lock.
  FairLock lock;
  std::vector<std::string> order;
  Taker later;
  {
    asio::io_context io;
    Taker holder, waiter;
    spawn(io, lock, holder, order, "holder");
    spawn(io, lock, waiter, order, "waiter");
    io.poll();
    EXPECT_EQ(lock.waiting(), 1u);
    holder.held.reset();
    // The waiter was granted the lock but its task is dropped with the
    // context before it runs again: the lock must be passed on.
  }
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.waiting(), 0u);
  asio::io_context io;
  spawn(io, lock, later, order, "later");
  io.poll();
  EXPECT_EQ(order.back(), "later");
  later.held.reset();
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::control
