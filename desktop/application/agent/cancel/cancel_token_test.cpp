/*
 * Checks three ways a race can end: the work finishes first, the token is already cancelled, or
 * another thread cancels midway. Each test runs its race to a result on its own io_context.
 */
#include "application/agent/cancel/cancel_token.hpp"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <thread>

#include "application/agent/testing/run_awaitable.hpp"

namespace florn::application::agent::cancel {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

asio::awaitable<int> after(std::chrono::milliseconds delay, int value) {
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
  co_return value;
}

TEST(CancelToken, WorkThatFinishesFirstWinsAndLeavesNoWaiter) {
  asio::io_context io;
  CancelToken token;
  // When the 1 ms timer wins, the pending wait is cancelled and its Leave guard empties the wake
  // slot.
  const auto won = testing::run_awaitable(io, race(token, after(1ms, 7)));
  EXPECT_EQ(won, std::optional<int>(7));
  EXPECT_FALSE(token.cancelled());
  token.cancel();  // nothing registered is left to wake
  EXPECT_TRUE(token.cancelled());
}

TEST(CancelToken, AnAlreadyCancelledTokenWinsWithoutRunningTheWork) {
  asio::io_context io;
  CancelToken token;
  token.cancel();
  bool ran = false;
  auto work = [&]() -> asio::awaitable<int> {
    ran = true;
    co_return 1;
  };
  // Calling work() only creates a suspended coroutine; race returns at its flag check before
  // awaiting it, so the body never starts.
  EXPECT_EQ(testing::run_awaitable(io, race(token, work())), std::nullopt);
  EXPECT_FALSE(ran);
}

TEST(CancelToken, CancelFromAnotherThreadWakesTheRaceAndDropsTheWork) {
  asio::io_context io;
  CancelToken token;
  const CancelToken copy = token;
  std::thread canceller([copy] {
    std::this_thread::sleep_for(20ms);
    copy.cancel();
  });
  const auto started = std::chrono::steady_clock::now();
  const auto won = testing::run_awaitable(io, race(token, after(60s, 1)));
  canceller.join();
  EXPECT_EQ(won, std::nullopt);
  // The bound lies between the 20 ms cancel and the 60 s timer, so waiting the work out would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
}  // namespace florn::application::agent::cancel
