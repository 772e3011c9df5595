/*
 * Exercises the channel across threads and on one thread: order, time-outs, hang-ups and returned
 * values. An end is dropped by moving it into a local of a short block, whose destructor then
 * detaches the sender or closes the receiver.
 */
#include "base/channel/channel.hpp"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderFromManyProducers) {
  auto [tx, rx] = channel<int>();
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    // Each thread owns a copy of the sender. The original must go too, or the `recv` loop below
    // would never see Disconnected.
    producers.emplace_back([sender = tx, p] {
      for (int i = 0; i < 1000; ++i) ASSERT_TRUE(sender.send(p * 1000 + i));
    });
  }
  { auto gone = std::move(tx); }
  // Values encode their producer: 2345 is item 345 of producer 2. Starting at -1 lets item 0 pass
  // the greater-than check.
  std::vector<int> last(4, -1);
  int received = 0;
  for (;;) {
    auto value = rx.recv();
    if (!value) {
      EXPECT_EQ(value.error(), RecvError::Disconnected);
      break;
    }
    const int producer = *value / 1000;
    EXPECT_GT(*value % 1000, last[producer]) << "values of one producer stay in order";
    last[producer] = *value % 1000;
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(received, 4000);
}

TEST(Channel, TimedWaitTellsTimeoutFromHangUp) {
  auto [tx, rx] = channel<std::string>();
  auto waited = rx.recv_until(Receiver<std::string>::Clock::now() + 10ms);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), RecvError::Timeout);
  // The same state as above: only `recv_until` turns Empty into Timeout.
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);

  ASSERT_TRUE(tx.send("a"));
  { auto gone = std::move(tx); }
  // A value queued before the hang-up is still delivered.
  EXPECT_EQ(rx.try_recv().value(), "a");
  auto after = rx.recv_until(Receiver<std::string>::Clock::now() + 10s);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), RecvError::Disconnected);
}

TEST(Channel, HangUpWakesAWaitingReceiver) {
  auto [tx, rx] = channel<int>();
  std::thread dropper([sender = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    auto gone = std::move(sender);
  });
  auto waited = rx.recv_until(Receiver<int>::Clock::now() + 60s);
  // Joined before the assertion, which may return early: destroying a joinable thread ends the
  // process.
  dropper.join();
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), RecvError::Disconnected);
}

TEST(Channel, SendFailsOnceTheReceiverIsGoneAndHandsTheValueBack) {
  auto [tx, rx] = channel<std::string>();
  EXPECT_TRUE(tx.receiver_alive());
  { auto gone = std::move(rx); }
  EXPECT_FALSE(tx.receiver_alive());
  auto sent = tx.send("kept");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "kept");
}

TEST(Channel, CopiedSendersKeepTheChannelOpenUntilTheLastIsGone) {
  auto [tx, rx] = channel<int>();
  Sender<int> copy = tx;
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  ASSERT_TRUE(copy.send(7));
  { auto gone = std::move(copy); }
  // The queue is checked before the sender count, so the value comes out first and Disconnected
  // follows.
  EXPECT_EQ(rx.try_recv().value(), 7);
  EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
}

}  // namespace
}  // namespace florn::base
