// Turn approvals on a test context: ids, allow, deny and always, the time
// limit, and an approval abandoned by a cancelled turn.

#include "app/agent/approvals.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "application/agent/cancel/cancel_token.hpp"

namespace florn::app::agent {
namespace FLORN_UNIT {
namespace {

using namespace std::chrono_literals;
using application::agent::ToolDescriptor;
using renderer::window::AgentEvent;

// Everything here runs on the test's own thread: a spawned approval moves only while `run_until`
// runs the context, so between those calls a test can read the state, or answer an approval, at a
// fixed point.
struct Asking {
  asio::io_context io;
  base::Receiver<AgentEvent> events;
  EventSink sink;
  std::shared_ptr<Approvals> approvals = std::make_shared<Approvals>();
  std::atomic<int> wakes = 0;

  Asking() : Asking(base::channel<AgentEvent>()) {}
  // Takes the channel as one pair so that both ends come from a single call: the receiver stays
  // here for `drain` and the sender goes into the sink.
  explicit Asking(std::pair<base::Sender<AgentEvent>, base::Receiver<AgentEvent>> channel)
      : events(std::move(channel.second)), sink{std::move(channel.first), protocol::AgentWake()} {
    sink.wake.set(std::make_shared<const std::function<void()>>([this] { ++wakes; }));
  }

  NativeTurn turn(std::string id) {
    NativeTurn t;
    t.id = std::move(id);
    t.project.revision = 3;
    return t;
  }

  // Takes what is queued without waiting, so a later call returns only the events sent since.
  std::vector<AgentEvent> drain() {
    std::vector<AgentEvent> out;
    while (auto e = events.try_recv()) out.push_back(std::move(*e));
    return out;
  }

  // Starts an approval of `tool` for `turn_id`; the answer lands in `out`.
  void start(const std::string& turn_id, const std::string& tool, std::optional<bool>& out,
             std::chrono::milliseconds limit = 60s, const application::agent::cancel::CancelToken* token = nullptr) {
    auto approver = std::make_shared<TurnApprover>(approvals, sink, turn(turn_id), limit);
    ToolDescriptor descriptor;
    descriptor.name = tool;
    // This only queues the coroutine; `approve` begins at the next `run_until`. `out` is captured
    // by reference and must outlive the wait.
    asio::co_spawn(
        io,
        [approver, descriptor, &out, token]() -> asio::awaitable<void> {
          if (token != nullptr) {
            auto racing = application::agent::cancel::race(*token, approver->approve(descriptor, json::Value()));
            auto won = co_await std::move(racing);
            // When the token wins the race there is no value and `out` stays empty, which tells an
            // abandoned approval from a denied one (false).
            if (won) out = *won;
            co_return;
          }
          auto asking = approver->approve(descriptor, json::Value());
          out = co_await std::move(asking);
        },
        asio::detached);
  }

  // Runs the context until `done` holds or `limit` passes.
  void run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    // Passing the limit is not a failure here; the expectations after the call catch a condition
    // that never came true.
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      // A context that ran out of work stays stopped, and without the restart `run_for` would
      // return at once and later handlers would never run.
      io.restart();
      io.run_for(5ms);
    }
  }
};

TEST(TurnApprover, AllowDenyAndAlwaysAcrossConversations) {
  Asking asking;
  std::optional<bool> first, second, third;
  asking.start("turn-a", "export_png", first);
  // The entry is registered just before the prompt is sent, with no suspension between, so once
  // the count is seen here the event is queued too.
  asking.run_until([&] { return asking.approvals->pending_count() == 1; });
  auto events = asking.drain();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0], (AgentEvent{AgentEvent::Approval{"turn-a", asking.turn("").project, "native-approval-1", "export_png"}}));
  // Resolving erases the entry at once but only posts the timer's cancel, so the waiter reads the
  // answer in the next `run_until`.
  asking.approvals->resolve("native-approval-1", true, false);
  asking.run_until([&] { return first.has_value(); });
  EXPECT_EQ(first, true);
  EXPECT_EQ(asking.drain(), (std::vector<AgentEvent>{AgentEvent{AgentEvent::ApprovalResolved{"native-approval-1", true, false}}}));

  // Deny, with always: an ordinary denial that remembers nothing.
  asking.start("turn-b", "export_png", second);
  asking.run_until([&] { return asking.approvals->pending_count() == 1; });
  asking.approvals->resolve("native-approval-2", false, true);
  asking.run_until([&] { return second.has_value(); });
  EXPECT_EQ(second, false);
  EXPECT_FALSE(asking.approvals->always_allows("export_png"));
  EXPECT_EQ(asking.drain().back(), (AgentEvent{AgentEvent::ApprovalResolved{"native-approval-2", false, false}}));

  // Always allow: later calls of that tool, in any turn, pass at once.
  asking.start("turn-c", "import_svg", third);
  asking.run_until([&] { return asking.approvals->pending_count() == 1; });
  asking.approvals->resolve("native-approval-3", true, true);
  asking.approvals->resolve("native-approval-3", false, false);  // a second answer does nothing
  asking.run_until([&] { return third.has_value(); });
  EXPECT_EQ(third, true);
  // Drops the prompt and resolution of turn-c, so the empty check below speaks for turn-d alone.
  asking.drain();
  std::optional<bool> later;
  asking.start("turn-d", "import_svg", later);
  // An always-allowed tool returns before it registers an entry or takes a number, so the wait is
  // for the answer, not for a pending count.
  asking.run_until([&] { return later.has_value(); });
  EXPECT_EQ(later, true);
  EXPECT_TRUE(asking.drain().empty()) << "no prompt for an always-allowed tool";
  // The next prompt takes the next number: none was used meanwhile.
  std::optional<bool> next;
  asking.start("turn-e", "save_project", next);
  asking.run_until([&] { return asking.approvals->pending_count() == 1; });
  const auto prompt = asking.drain();
  ASSERT_EQ(prompt.size(), 1U);
  EXPECT_EQ(std::get<AgentEvent::Approval>(prompt[0].kind).id, "native-approval-4");
  // Three answered approvals send two events each, turn-d none and turn-e its prompt: 3 * 2 + 1 =
  // 7.
  EXPECT_GE(asking.wakes.load(), 7) << "every event wakes the window";
}

TEST(TurnApprover, AnUnansweredApprovalTimesOut) {
  Asking asking;
  std::optional<bool> answer;
  asking.start("turn", "export_html", answer, 100ms);
  // The deadline is set when the coroutine first runs, after this reading, so the measured time
  // cannot fall short of 100 ms.
  const auto started = std::chrono::steady_clock::now();
  asking.run_until([&] { return answer.has_value(); });
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
  EXPECT_EQ(answer, false);
  const auto events = asking.drain();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[1], (AgentEvent{AgentEvent::ApprovalResolved{"native-approval-1", false, true}}));
  EXPECT_EQ(asking.approvals->pending_count(), 0U);
  asking.approvals->resolve("native-approval-1", true, true);  // late: nothing happens
  EXPECT_FALSE(asking.approvals->always_allows("export_html"));
  // The condition never holds, so this runs for the full 20 ms and gives a stray event the chance
  // to appear.
  asking.run_until([] { return false; }, 20ms);
  EXPECT_TRUE(asking.drain().empty());
}

TEST(TurnApprover, ACancelledTurnsApprovalLeavesWithoutAReport) {
  Asking asking;
  application::agent::cancel::CancelToken token;
  std::optional<bool> answer;
  asking.start("turn", "open_project", answer, 60s, &token);
  asking.run_until([&] { return asking.approvals->pending_count() == 1; });
  token.cancel();
  // The count falls to 0 through the destructor of `Leave`, which runs however the wait ends.
  asking.run_until([&] { return asking.approvals->pending_count() == 0; });
  asking.run_until([] { return false; }, 20ms);
  EXPECT_EQ(asking.approvals->pending_count(), 0U);
  EXPECT_EQ(answer, std::nullopt);
  const auto events = asking.drain();
  ASSERT_EQ(events.size(), 1U) << "the prompt, and no resolution";
  EXPECT_TRUE(std::holds_alternative<AgentEvent::Approval>(events[0].kind));
  // The entry is gone, so `resolve` returns before it reaches the set of remembered tools, even
  // with always.
  asking.approvals->resolve("native-approval-1", true, true);
  EXPECT_FALSE(asking.approvals->always_allows("open_project"));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::app::agent
