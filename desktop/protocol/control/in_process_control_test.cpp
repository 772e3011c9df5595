/*
 * Tests the in-process channel from both ends, with the test body or a helper thread playing the
 * window. The cases follow a request through refusal, claim, answer, closure and withdrawal, and
 * count wakes to show when the window would be disturbed. The `AgentWake` tests check its
 * description and that callbacks may re-enter it.
 */
#include "protocol/control/in_process_control.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "protocol/control/agent_wake_description.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

ProjectVersion some_version() {
  return ProjectVersion{base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
                        domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), 4};
}

// Captures the counter by reference, so the counter must outlive each call made through the
// returned callback.
AgentWake::Callback counter(std::atomic<int>& calls) {
  return std::make_shared<const std::function<void()>>([&calls] { ++calls; });
}

TEST(InProcessControl, AgentRequestsAreRefusedAndReachNothing) {
  auto [handle, requests] = InProcessControl::channel();
  std::atomic<int> wakes = 0;
  handle.wake().set(counter(wakes));
  auto posted = handle.post(Request{Request::AgentPoll{"codex", false}}, some_version(), "turn");
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error(), "request is not allowed for this connection");
  // `Empty` rather than `Disconnected` shows that the channel is still open and that the refused
  // request was never queued.
  EXPECT_EQ(requests.try_recv().error(), base::RecvError::Empty);
  EXPECT_EQ(wakes, 0);
}

TEST(InProcessControl, TheWindowRunsAPostedRequestAndAnswersOnce) {
  auto [handle, requests] = InProcessControl::channel();
  std::atomic<int> wakes = 0;
  handle.wake().set(counter(wakes));
  // The copy shares the handle's sender and wake slot, so posts made through it reach `requests`
  // and count in `wakes`.
  const InProcessControl agent = handle;  // what the agent port receives

  auto pending = agent.post(Request::decode("status").value(), some_version(), "turn-1");
  ASSERT_TRUE(pending);
  EXPECT_EQ(wakes, 1);
  // Plays the window in its required order: claim the request, send the outcome, then mark the
  // claim done. Claiming first is what stops the waiter from withdrawing it halfway.
  std::thread window([&requests] {
    auto request = requests.recv().value();
    EXPECT_EQ(request.version, std::nullopt) << "observations travel without a version";
    EXPECT_EQ(request.group, "turn-1");
    ASSERT_TRUE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
    ASSERT_TRUE(request.reply.send(ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
  });
  auto outcome = pending->wait();
  // Joined before the assertions because a failing `ASSERT_TRUE` returns from the test, and
  // destroying a thread that is still joinable terminates the process.
  window.join();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (ControlOutcome{ControlOutcome::Plain{Reply{Reply::Ok{}}}}));

  // A mutation keeps its version.
  auto mutation = agent.post(Request::decode("undo").value(), some_version(), std::nullopt);
  ASSERT_TRUE(mutation);
  EXPECT_EQ(requests.try_recv().value().version, some_version());
}

TEST(InProcessControl, AClosedWindowRefusesWithoutWaking) {
  auto [handle, requests] = InProcessControl::channel();
  std::atomic<int> wakes = 0;
  handle.wake().set(counter(wakes));
  auto pending = handle.post(Request::decode("undo").value(), some_version(), std::nullopt);
  ASSERT_TRUE(pending);
  // The first post succeeds and wakes once while the receiving end still exists; the count must
  // stay at 1 after the refused post below.
  EXPECT_EQ(wakes, 1);
  { auto closed = std::move(requests); }
  // The window dropped the queued request unanswered.
  EXPECT_EQ(pending->wait().error(), "The editor is closed");
  auto refused = handle.post(Request::decode("undo").value(), some_version(), std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The editor is closed");
  EXPECT_EQ(wakes, 1);
}

TEST(InProcessControl, ADroppedPendingReplyWithdrawsTheUntakenRequest) {
  auto [handle, requests] = InProcessControl::channel();
  { auto dropped = handle.post(Request::decode("undo").value(), some_version(), std::nullopt).value(); }
  // Withdrawing does not remove the request from the queue. The window still receives it and
  // learns from the failed claim that it must not run it.
  auto request = requests.try_recv().value();
  EXPECT_FALSE(request.claim->move(ClaimState::Posted, ClaimState::Claimed));
  EXPECT_EQ(request.claim->state(), ClaimState::Withdrawn);
  EXPECT_EQ(request.binding, std::nullopt);
  // `bound` returns a new handle, so the request posted through the unbound one above carried no
  // binding.
  EXPECT_EQ(handle.bound(some_version()).binding(), some_version());
}

TEST(AgentWake, DescribesItselfByNameAlone) {
  AgentWake wake;
  // Each layout is checked with and without an installed callback, so neither the layout nor the
  // slot's content may change the text.
  for (const auto layout : {base::DescriptionLayout::Compact, base::DescriptionLayout::Expanded}) {
    base::Description out(layout);
    describe(out, wake);
    EXPECT_EQ(out.text(), "AgentWake");
    std::atomic<int> calls = 0;
    wake.set(counter(calls));
    base::Description installed(layout);
    describe(installed, wake);
    EXPECT_EQ(installed.text(), "AgentWake");
  }
}

TEST(AgentWake, CallbacksMayCallBackWithoutDeadlock) {
  AgentWake wake;
  wake.wake();  // nothing installed: nothing happens

  std::atomic<int> first_calls = 0;
  auto first = counter(first_calls);
  // A weak pointer sees the release without delaying it; `first` itself is moved into the slot
  // below so that no strong reference stays here.
  std::weak_ptr<const std::function<void()>> first_alive = first;
  wake.set(std::move(first));
  wake.wake();
  EXPECT_EQ(first_calls, 1);

  std::atomic<int> nested = 0;
  const AgentWake shared = wake;  // copies share one slot
  // The first wake raises `nested` from 0 to 1, and the inner wake raises it to 2 and returns
  // early. The callback then replaces itself while still running, which works because `wake` holds
  // its own copy.
  shared.set(std::make_shared<const std::function<void()>>([&] {
    if (nested++ > 0) return;
    shared.wake();
    shared.set(counter(nested));
  }));
  EXPECT_TRUE(first_alive.expired()) << "setting a second callback releases the first";
  wake.wake();
  EXPECT_EQ(nested, 2);
  // The plain counter is installed by now, so this wake adds exactly one and `nested` goes from 2
  // to 3.
  wake.wake();
  EXPECT_EQ(nested, 3);
  EXPECT_EQ(first_calls, 1);
}

}  // namespace
}  // namespace florn::protocol
