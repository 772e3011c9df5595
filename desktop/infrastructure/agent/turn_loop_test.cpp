// The turn loop with scripted ports and the real thread store.
#include "application/agent/runner/turn_loop.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include "application/agent/policy/policy.hpp"
#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "application/agent/testing/scripted_ports.hpp"
#include "application/agent/testing/memory_secret_store.hpp"
#include "infrastructure/agent/anthropic/anthropic_messages.hpp"
#include "infrastructure/agent/jsonl/jsonl_thread_store.hpp"
#include "infrastructure/agent/testing/loopback_https_server.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::agent {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using application::agent::AgentSession;
using application::agent::AssistantPart;
using application::agent::ThreadItem;
using application::agent::ToolCall;
using application::agent::ToolDescriptor;
using application::agent::ToolKind;
using application::agent::ToolPart;
using application::agent::ToolResult;
using application::agent::TurnInput;
using application::agent::cancel::CancelToken;
using application::agent::testing::ScriptedReply;
using application::agent::types::ModelError;
using application::agent::types::ModelErrorKind;
using application::agent::types::ModelEvent;
using application::agent::types::RetryKind;
using application::agent::types::StopReason;
using application::agent::types::TurnEvent;
using application::agent::types::TurnOutcome;
namespace scripted = application::agent::testing;

// Builds a descriptor with an object schema that names no properties. The one fixture tool made
// with `core` false is absent from the model's view until a find_tools call turns it up.
ToolDescriptor tool(std::string name, ToolKind kind, bool core = true) {
  ToolDescriptor d;
  d.name = std::move(name);
  // Reads `d.name`, not `name`, because the parameter was moved from on the line above.
  d.description = "Works on the " + d.name;
  d.schema = json::Value::object({{"type", json::Value::string("object")}});
  d.kind = kind;
  d.core = core;
  return d;
}

// `retry_after` is in milliseconds. Left empty, the turn loop picks its own back-off delay; with a
// value, the loop waits exactly that long.
ModelError error(std::string message, ModelErrorKind kind, std::optional<std::uint64_t> retry_after = std::nullopt) {
  ModelError e;
  e.message_text = std::move(message);
  e.kind = kind;
  e.retry_after_ms = retry_after;
  return e;
}

// A reply calling the given tools (id "c<n>" for the n-th), ending with a stop.
ScriptedReply calling(const std::vector<std::pair<std::string, std::string>>& calls, std::string text = "") {
  // The reply tells the same story twice, as the stream of small events and as the finished parts
  // in the Content event, so both are filled side by side and must agree.
  ScriptedReply reply;
  std::vector<AssistantPart> parts;
  // Empty text adds neither an event nor a part, so a reply with only calls starts directly with
  // its first call.
  if (!text.empty()) {
    reply.events.push_back(ModelEvent{ModelEvent::TextDelta{text}});
    parts.push_back(AssistantPart{AssistantPart::Text{text}});
  }
  // Numbering restarts with each reply, so two replies in one turn can both use "c1"; the step
  // limit test does this 64 times.
  int n = 0;
  for (const auto& [name, arguments] : calls) {
    const std::string id = "c" + std::to_string(++n);
    reply.events.push_back(ModelEvent{ModelEvent::ToolCallStarted{id, name}});
    reply.events.push_back(ModelEvent{ModelEvent::ToolArgumentsDelta{id, arguments}});
    reply.events.push_back(ModelEvent{ModelEvent::ToolCallReady{id}});
    parts.push_back(AssistantPart{ToolCall{id, name, arguments}});
  }
  // Content comes after the deltas and before Stop. The parts in it are what the tests later find
  // stored as the Assistant item.
  reply.events.push_back(ModelEvent{ModelEvent::Content{parts}});
  // With no calls the stop reason is Complete, which ends the turn; with calls it is ToolUse, and
  // the loop goes on to run them and ask the model again.
  reply.events.push_back(ModelEvent{ModelEvent::Stop{calls.empty() ? StopReason::Complete : StopReason::ToolUse}});
  return reply;
}

// No calls, so the reply is one text delta, the content and a Complete stop.
ScriptedReply answering(std::string text) { return calling({}, std::move(text)); }

TurnEvent finished(TurnOutcome outcome) { return TurnEvent{TurnEvent::Finished{outcome}}; }

// One turn's surroundings: scripted model, tools, approver, clock, sleeper and compactor around a
// real store in a scratch folder. Members are destroyed in reverse order, so the session lets go
// of its ports first and the folder outlives the store writing into it. Keep that order when
// adding members.
struct TurnFixture {
  storage::testing::ScratchFolder folder;
  asio::io_context io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool =
      std::make_shared<application::agent::ports::AsioBlockingPool>(2);
  std::shared_ptr<jsonl::JsonlThreadStore> store = std::make_shared<jsonl::JsonlThreadStore>(folder.path(), pool);
  std::shared_ptr<scripted::ScriptedModel> model = std::make_shared<scripted::ScriptedModel>();
  std::shared_ptr<scripted::ScriptedTools> tools = std::make_shared<scripted::ScriptedTools>();
  std::shared_ptr<scripted::ScriptedApprover> approver = std::make_shared<scripted::ScriptedApprover>();
  std::shared_ptr<scripted::ScriptedClock> clock = std::make_shared<scripted::ScriptedClock>();
  // Takes the same clock object as the session, so clock and sleeper must not be created
  // separately.
  std::shared_ptr<scripted::ScriptedSleeper> sleeper = std::make_shared<scripted::ScriptedSleeper>(clock);
  std::shared_ptr<scripted::ScriptedCompactor> compactor = std::make_shared<scripted::ScriptedCompactor>();
  std::shared_ptr<AgentSession> session = std::make_shared<AgentSession>();
  // Copies of the token cancel the same turn; the edit cancellation test depends on that.
  CancelToken token;

  TurnFixture() {
    // `stored()` and `put()` use the same literal id, and turn ids are built from it, as in "t:1".
    session->thread_id = "t";
    session->capabilities.context_window = 200000;
    session->capabilities.max_output = 8000;
    session->capabilities.parallel_tool_calls = true;
    session->model_client = model;
    session->tools = tools;
    session->thread_store = store;
    session->approver = approver;
    session->clock = clock;
    session->sleeper = sleeper;
    session->compactor = compactor;
    // The order matters: tests reach read_a as `tools[0]` and hidden_scene_tool, the only non-core
    // one, as `tools[4]`.
    tools->tools = {tool("read_a", ToolKind::Read), tool("read_b", ToolKind::Read), tool("edit_c", ToolKind::Edit),
                    tool("edit_d", ToolKind::Edit), tool("hidden_scene_tool", ToolKind::Read, false)};
  }

  // Runs one whole turn and returns its events in order. It returns only when the stream ends, so
  // a test must script its replies, delays and cancellation beforehand.
  std::vector<TurnEvent> run(std::string prompt = "go") {
    // The closure is a temporary holding the captured references while the coroutine runs. It
    // lives until the end of this full expression, by which time `run_awaitable` has returned;
    // keeping the awaitable and running it later would leave the captures dangling.
    return application::agent::testing::run_awaitable(io, [&]() -> asio::awaitable<std::vector<TurnEvent>> {
      std::vector<TurnEvent> events;
      auto stream = application::agent::runner::run_turn(session, TurnInput{prompt, "", ""}, token);
      while (true) {
        auto next = stream.next();
        std::optional<TurnEvent> event = co_await std::move(next);
        // An empty optional marks the end of the stream; the Finished event is an ordinary event
        // before it.
        if (!event) break;
        events.push_back(std::move(*event));
      }
      co_return events;
    }());
  }

  // Reads the thread back through the store, so tests check what was saved and not what the loop
  // held in memory. The load is expected to succeed, since its result is dereferenced directly.
  std::vector<ThreadItem> stored() { return *application::agent::testing::run_awaitable(io, store->load("t")); }
  // Seeds the thread before a run. A failed ASSERT here returns from `put` only; the calling test
  // is marked failed but carries on.
  void put(const ThreadItem& item) { ASSERT_TRUE(application::agent::testing::run_awaitable(io, store->append("t", item))); }
};

// Same as a plain text result except for the flag, so comparing with it checks both the wording
// and that the result counts as an error.
ToolResult error_text(std::string text) {
  ToolResult result = ToolResult::from_text(std::move(text));
  result.is_error = true;
  return result;
}

TEST(TurnLoop, OneToolCallFollowsTheTurnsOrder) {
  TurnFixture f;
  // Two replies are needed: the first asks for a tool, so the loop comes back with the result and
  // the second one closes the turn.
  f.model->push(calling({{"edit_c", "{}"}}, "a"));
  f.model->push(answering("done"));
  const std::vector<TurnEvent> events = f.run();
  // The model's Content and Stop events have no turn event of their own: the content shows up in
  // the store, and the last stop reason inside Finished.
  const std::vector<TurnEvent> expected{
      TurnEvent{TurnEvent::Started{"t:1"}},
      TurnEvent{TurnEvent::TextDelta{"a"}},
      TurnEvent{TurnEvent::ToolCallStarted{"c1", "edit_c"}},
      TurnEvent{TurnEvent::ToolArgumentsDelta{"c1", "{}"}},
      TurnEvent{TurnEvent::ToolCallReady{ToolCall{"c1", "edit_c", "{}"}}},
      TurnEvent{TurnEvent::ToolResult{"c1", ToolResult::from_text("ran edit_c")}},
      TurnEvent{TurnEvent::TextDelta{"done"}},
      finished(TurnOutcome::model(StopReason::Complete)),
  };
  EXPECT_EQ(events, expected);
  // Each step leaves its assistant item before the results of its calls, so a tool result in the
  // thread follows the call it answers.
  const std::vector<ThreadItem> items{
      ThreadItem{ThreadItem::User{TurnInput{"go", "", ""}, "t:1"}},
      ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{"a"}}, AssistantPart{ToolCall{"c1", "edit_c", "{}"}}}}},
      ThreadItem{ThreadItem::ToolResult{"c1", ToolResult::from_text("ran edit_c"), "t:1"}},
      ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{"done"}}}}},
  };
  EXPECT_EQ(f.stored(), items);
  ASSERT_EQ(f.tools->calls.size(), 1U);
  // An edit runs under the id of its turn as undo group.
  EXPECT_EQ(f.tools->calls[0].undo_group, std::optional<std::string>("t:1"));
  // The second request carries the whole conversation so far.
  ASSERT_EQ(f.model->requests().size(), 2U);
  // The three items are the prompt, the assistant message with the call, and the tool result. The
  // final answer does not exist yet when this request is sent.
  EXPECT_EQ(f.model->requests()[1].items.size(), 3U);
}

TEST(TurnLoop, UnansweredCallsAreAbortedFirstAndPromptsCountTowardTheUndoGroup) {
  TurnFixture f;
  // The seeded thread has two prompts, so the next turn is "t:3". Of the two calls in between,
  // old1 has its result and old2 has none.
  f.put(ThreadItem{ThreadItem::User{TurnInput{"one", "", ""}, "t:1"}});
  f.put(ThreadItem{ThreadItem::Assistant{{AssistantPart{ToolCall{"old1", "read_a", "{}"}},
                                          AssistantPart{ToolCall{"old2", "read_b", "{}"}}}}});
  f.put(ThreadItem{ThreadItem::ToolResult{"old1", ToolResult::from_text("x"), std::nullopt}});
  f.put(ThreadItem{ThreadItem::User{TurnInput{"two", "", ""}, "t:2"}});
  f.model->push(answering("ok"));
  const std::vector<TurnEvent> events = f.run();
  ASSERT_GE(events.size(), 2U);
  // The repair of the old call is reported before Started, because it belongs to the earlier
  // conversation and not to the new turn.
  EXPECT_EQ(events[0], (TurnEvent{TurnEvent::ToolResult{"old2", error_text("aborted")}}));
  EXPECT_EQ(events[1], (TurnEvent{TurnEvent::Started{"t:3"}}));
  const auto items = f.stored();
  // Four seeded items, the aborted result, the new prompt and the answer make seven.
  ASSERT_EQ(items.size(), 7U);
  // Index 4 is directly after the seeded items and before the new prompt, so the call is answered
  // before the conversation goes on. It carries no undo group, as nothing was edited.
  EXPECT_EQ(items[4], (ThreadItem{ThreadItem::ToolResult{"old2", error_text("aborted"), std::nullopt}}));
}

TEST(TurnLoop, ATokenCancelledBeforeTheFirstPollStillStoresThePrompt) {
  TurnFixture f;
  // Cancelled before `run` creates the stream, so the loop sees a cancelled token from its first
  // poll.
  f.token.cancel();
  f.model->push(answering("never"));
  EXPECT_EQ(f.run(), (std::vector<TurnEvent>{TurnEvent{TurnEvent::Started{"t:1"}}, finished(TurnOutcome::cancelled())}));
  // The single item is the prompt; the scripted reply is never asked for.
  EXPECT_EQ(f.stored().size(), 1U);
  EXPECT_TRUE(f.model->requests().empty());
}

TEST(TurnLoop, TransientFailuresBackOffThenFail) {
  TurnFixture f;
  // Five failures cover the first attempt and four retries; the fifth one ends the turn.
  for (int i = 0; i < 5; ++i) f.model->push(ScriptedReply{error("Busy; retrying", ModelErrorKind::Transient), {}, false});
  const std::vector<TurnEvent> events = f.run();
  // Delays double from 450 ms: 450, 900, 1800, 3600. Retry numbers start at 1, and the error text
  // appears only once the retries are used up.
  const std::vector<TurnEvent> expected{
      TurnEvent{TurnEvent::Started{"t:1"}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 1, 450}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 2, 900}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 3, 1800}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 4, 3600}},
      TurnEvent{TurnEvent::Error{"Busy; retrying"}},
      finished(TurnOutcome::failed()),
  };
  EXPECT_EQ(events, expected);
  EXPECT_EQ(f.sleeper->slept, (std::vector<std::uint64_t>{450, 900, 1800, 3600}));

  // A second fixture gives this part its own thread, script and sleep record, so the first run
  // cannot affect it.
  TurnFixture g;
  // A changed jitter shows that the delay named by the error, 30000 ms, is used as it is and not
  // scaled.
  g.clock->jitter_value = 1000;
  g.model->push(ScriptedReply{error("Slow down", ModelErrorKind::Transient, 30000), {}, false});
  g.model->push(answering("ok"));
  const auto retried = g.run();
  ASSERT_GE(retried.size(), 2U);
  EXPECT_EQ(retried[1], (TurnEvent{TurnEvent::Retry{RetryKind::Request, 1, 30000}}));
  EXPECT_EQ(g.sleeper->slept, (std::vector<std::uint64_t>{30000}));
  EXPECT_EQ(retried.back(), finished(TurnOutcome::model(StopReason::Complete)));
}

TEST(TurnLoop, BrokenRepliesFailFatal) {
  // Builds replies event by event, because `calling` can only produce well-formed ones.
  const auto with = [](std::vector<ModelEvent> events) { return ScriptedReply{std::nullopt, std::move(events), false}; };
  const ModelEvent start{ModelEvent::ToolCallStarted{"c1", "read_a"}};
  const ModelEvent ready{ModelEvent::ToolCallReady{"c1"}};
  // Each case breaks one rule of the event order for a call: it starts once, takes arguments only
  // until it is ready, and must be ready before the stop.
  const struct {
    std::string name;
    ScriptedReply reply;
  } cases[] = {
      {"ready for an unknown id", with({ready})},
      {"started twice", with({start, start})},
      {"arguments after ready", with({start, ready, ModelEvent{ModelEvent::ToolArgumentsDelta{"c1", "{}"}}})},
      {"stop with an unfinished call", with({start, ModelEvent{ModelEvent::Stop{StopReason::ToolUse}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps the stored thread and leftover replies of one case out of the
    // next.
    TurnFixture f;
    f.model->push(c.reply);
    const auto events = f.run();
    ASSERT_GE(events.size(), 2U);
    // Only the last two events are compared, since the number before them depends on how far the
    // reply got before it broke.
    EXPECT_EQ(events[events.size() - 2], (TurnEvent{TurnEvent::Error{"Fatal"}}));
    EXPECT_EQ(events.back(), finished(TurnOutcome::failed()));
  }
}

TEST(TurnLoop, AModelThatAlwaysCallsEndsAtTheStepLimit) {
  TurnFixture f;
  // More replies than the limit of 64, so the turn ends because of the limit and not because the
  // script ran out.
  for (int i = 0; i < 70; ++i) f.model->push(calling({{"read_a", "{}"}}));
  const auto events = f.run();
  EXPECT_EQ(events.back(), finished(TurnOutcome::step_limit()));
  EXPECT_EQ(f.model->requests().size(), 64U);
  // One prompt, then an assistant item and a tool result for each of the 64 steps: 129 items.
  EXPECT_EQ(f.stored().size(), 1U + 64U * 2U);
}

TEST(ToolCalls, ReadsRunTogetherAndEditsAlone) {
  TurnFixture f;
  // read_a takes longer than read_b, so if they really overlap, read_b ends first although it
  // started second.
  f.tools->delays = {{"read_a", 30ms}, {"read_b", 10ms}};
  f.model->push(calling({{"read_a", "{}"}, {"read_b", "{}"}, {"edit_c", "{}"}}));
  f.model->push(answering("ok"));
  (void)f.run();
  // The edit starts only after both reads have ended, so it never overlaps them.
  EXPECT_EQ(f.tools->log,
            (std::vector<std::string>{"start read_a", "start read_b", "end read_b", "end read_a", "start edit_c", "end edit_c"}));
  const auto items = f.stored();
  ASSERT_EQ(items.size(), 6U);
  // Results are stored in the order of the calls, not of completion: c1 comes before c2 even
  // though read_b finished first.
  EXPECT_EQ(std::get<ThreadItem::ToolResult>(items[2].kind).call_id, "c1");
  EXPECT_EQ(std::get<ThreadItem::ToolResult>(items[3].kind).call_id, "c2");
  EXPECT_EQ(std::get<ThreadItem::ToolResult>(items[4].kind).call_id, "c3");
  // Reads carry no undo group; the edit carries the turn's id.
  EXPECT_EQ(std::get<ThreadItem::ToolResult>(items[2].kind).undo_group, std::nullopt);
  EXPECT_EQ(std::get<ThreadItem::ToolResult>(items[4].kind).undo_group, std::optional<std::string>("t:1"));

  TurnFixture serial;
  // With parallel calls off, the same delays give a strict start and end pair for each read.
  serial.session->capabilities.parallel_tool_calls = false;
  serial.tools->delays = {{"read_a", 30ms}, {"read_b", 10ms}};
  serial.model->push(calling({{"read_a", "{}"}, {"read_b", "{}"}}));
  serial.model->push(answering("ok"));
  (void)serial.run();
  EXPECT_EQ(serial.tools->log, (std::vector<std::string>{"start read_a", "end read_a", "start read_b", "end read_b"}));
}

TEST(ToolCalls, RefusedCallsAreAnsweredWithTheirReasons) {
  TurnFixture f;
  f.tools->tools[0].requires_approval = true;  // read_a
  f.approver->denied = {"read_a"};
  // One reply holds a call for each way of being answered without running a tool: unknown name,
  // JSON that is not an object, JSON that does not parse, denied approval, a find_tools search,
  // and a search without its query.
  f.model->push(calling({{"x", "{}"}, {"read_b", "[]"}, {"read_b", "{"}, {"read_a", "{}"}, {"find_tools", "{\"query\":\"SCENE\"}"},
                         {"find_tools", "{}"}}));
  f.model->push(answering("ok"));
  const auto events = f.run();
  // Results come in call order, so the index below is the position of the call in the reply.
  std::vector<ToolResult> results;
  for (const TurnEvent& event : events) {
    if (const auto* result = std::get_if<TurnEvent::ToolResult>(&event.kind)) results.push_back(result->result);
  }
  ASSERT_EQ(results.size(), 6U);
  EXPECT_EQ(results[0], error_text("unknown tool: x"));
  EXPECT_EQ(results[1], error_text("invalid tool arguments: expected a JSON object"));
  EXPECT_EQ(results[2], error_text("invalid tool arguments: expected a JSON object"));
  EXPECT_EQ(results[3], error_text("approval denied"));
  // The query "SCENE" finds hidden_scene_tool, so the search ignores case.
  const std::vector<ToolDescriptor> hidden{f.tools->tools[4]};
  EXPECT_EQ(results[4], ToolResult::from_text(application::agent::descriptors_json(hidden)));
  EXPECT_EQ(results[5], error_text("find_tools requires a string query"));
  // The tools port is not called even for find_tools, which the loop answers itself.
  EXPECT_TRUE(f.tools->calls.empty());
  // The second request carries the discovered tool.
  ASSERT_EQ(f.model->requests().size(), 2U);
  EXPECT_EQ(f.model->requests()[1].discovered_tools, hidden);
}

TEST(ToolCalls, CancellingDuringAnEditAbortsItAndTheCallsAfterIt) {
  TurnFixture f;
  // An edit that hangs can end only through the cancellation, so the outcome does not depend on
  // timing.
  f.tools->hangs = {"edit_c"};
  CancelToken token = f.token;
  // Must be set before `run`. The token is captured by value, while `f` is captured by reference
  // and outlives the hook's use.
  f.tools->on_start = [&, token](const std::string& name) {
    // Posted instead of cancelled on the spot, so the cancellation runs from the io loop and not
    // from inside the start hook.
    if (name == "edit_c") asio::post(f.io, [token] { token.cancel(); });
  };
  f.model->push(calling({{"read_a", "{}"}, {"edit_c", "{}"}, {"edit_d", "{}"}}));
  const auto events = f.run();
  // The last four events are the three results and Finished. read_a had already run, so it keeps
  // its real result; edit_d is aborted without starting.
  std::vector<TurnEvent> tail(events.end() - 4, events.end());
  EXPECT_EQ(tail, (std::vector<TurnEvent>{
                      TurnEvent{TurnEvent::ToolResult{"c1", ToolResult::from_text("ran read_a")}},
                      TurnEvent{TurnEvent::ToolResult{"c2", error_text("aborted")}},
                      TurnEvent{TurnEvent::ToolResult{"c3", error_text("aborted")}},
                      finished(TurnOutcome::cancelled()),
                  }));
  // The prompt, the assistant message and three results: aborted calls are stored too, so the
  // thread holds no unanswered call.
  EXPECT_EQ(f.stored().size(), 5U);
}

TEST(TurnLoop, AConversationPastTheBudgetIsCompactedBeforeTheStep) {
  TurnFixture f;
  // A small window makes the 150000-character answer below exceed the budget; the fixture's
  // default window is four times as large.
  f.session->capabilities.context_window = 50000;
  f.session->capabilities.max_output = 4000;
  f.put(ThreadItem{ThreadItem::User{TurnInput{"one", "", ""}, "t:1"}});
  f.put(ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{std::string(150000, 'a')}}}}});
  f.put(ThreadItem{ThreadItem::User{TurnInput{"two", "", ""}, "t:2"}});
  f.model->push(answering("ok"));
  const auto events = f.run();
  ASSERT_GE(events.size(), 3U);
  // The 2 counts the items replaced by the summary, the first prompt and its long answer.
  EXPECT_EQ(events[1], (TurnEvent{TurnEvent::Compacted{2}}));
  EXPECT_EQ(events.back(), finished(TurnOutcome::model(StopReason::Complete)));
  ASSERT_EQ(f.compactor->compacted.size(), 1U);
  EXPECT_EQ(f.compactor->compacted[0].size(), 2U);
  ASSERT_EQ(f.model->requests().size(), 1U);
  const auto& sent = f.model->requests()[0].items;
  // The model gets the summary, the prompt "two" and the new prompt "go".
  ASSERT_EQ(sent.size(), 3U);
  EXPECT_EQ(sent[0], (ThreadItem{ThreadItem::Compaction{"summary", 2}}));
  // Compaction adds to the thread and removes nothing: three seeded items, the new prompt, the
  // compaction and the answer make six.
  EXPECT_EQ(f.stored().size(), 6U);
}

TEST(TurnLoop, AFailingStoreFailsTheTurnBeforeItStarts) {
  TurnFixture f;
  f.put(ThreadItem{ThreadItem::User{TurnInput{"one", "", ""}, "t:1"}});
  // The blank line makes the thread file unreadable for the store. The temporary stream closes at
  // the end of this statement, so the line is on disk before the run.
  std::ofstream(jsonl::JsonlThreadStore::thread_path(f.folder.path(), "t"), std::ios::app) << "\n";
  // No Started event appears, because the thread has to be loaded before the turn can begin.
  EXPECT_EQ(f.run(), (std::vector<TurnEvent>{TurnEvent{TurnEvent::Error{"Could not access the local agent thread"}},
                                            finished(TurnOutcome::failed())}));
}

TEST(TurnLoopEndToEnd, RetriesCallsAToolAndFinishesAgainstTheLoopbackProvider) {
  // Only the model is replaced in this test; tools, clock and sleeper stay scripted, so the retry
  // delays are recorded and remain exact.
  TurnFixture f;
  testing::LoopbackHttpsServer server;
  using testing::ScriptedResponse;
  using testing::sse_event;
  // Queues one response whose body is a single piece without a pause. The server hands them out in
  // the order of these calls.
  const auto respond = [&](std::uint16_t status, std::string body,
                           std::vector<std::pair<std::string, std::string>> headers = {}) {
    ScriptedResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.pieces.push_back({std::move(body), 0ms});
    server.push(std::move(response));
  };
  // The header is in seconds, so "1" becomes the 1000 ms of the first Retry event.
  respond(429, "{}", {{"retry-after", "1"}});
  respond(503, "");
  // The first text block starts empty and gets its text from a delta. The tool's arguments
  // likewise come from the delta, not from the empty `input` at the start.
  respond(200,
          sse_event(R"({"type":"message_start","message":{"usage":{"input_tokens":10,"output_tokens":1}}})") +
              sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
              sse_event(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Reading"}})") +
              sse_event(R"({"type":"content_block_stop","index":0})") +
              sse_event(R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_1","name":"read_a","input":{}}})") +
              sse_event(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{}"}})") +
              sse_event(R"({"type":"content_block_stop","index":1})") +
              sse_event(R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":5}})") +
              sse_event(R"({"type":"message_stop"})"));
  // Here the text is already in the block's start and still has to come out as a text delta. This
  // reply has no usage, so no Usage event is expected for it.
  respond(200,
          sse_event(R"({"type":"message_start","message":{}})") +
              sse_event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":"Done"}})") +
              sse_event(R"({"type":"content_block_stop","index":0})") +
              sse_event(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})") +
              sse_event(R"({"type":"message_stop"})"));

  // Uses the fixture's io context and pool, so the client runs on the same loop as the turn. The
  // CA file is needed for the client to accept the server's self-signed certificate.
  auto client = anthropic::AnthropicMessages::create_for_tests(
      f.io.get_executor(), std::make_shared<scripted::MemorySecretStore>(std::optional<std::string>("sk")), f.pool,
      anthropic::request::Model::Sonnet, server.url(), server.ca_file().string(), 10s);
  ASSERT_TRUE(client);
  // Client and capabilities are swapped together before the run, so the loop's limits match the
  // model it talks to.
  f.session->model_client = *client;
  f.session->capabilities = anthropic::request::capabilities(anthropic::request::Model::Sonnet);

  const std::vector<TurnEvent> events = f.run();
  // The 503 has no retry-after, so the second wait is the computed 900 ms: the header-driven first
  // wait still counted as attempt 1. The second Usage shows 0 input tokens because that event
  // reports only output tokens.
  const std::vector<TurnEvent> expected{
      TurnEvent{TurnEvent::Started{"t:1"}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 1, 1000}},
      TurnEvent{TurnEvent::Retry{RetryKind::Request, 2, 900}},
      TurnEvent{TurnEvent::Usage{10, 1}},
      TurnEvent{TurnEvent::TextDelta{"Reading"}},
      TurnEvent{TurnEvent::ToolCallStarted{"toolu_1", "read_a"}},
      TurnEvent{TurnEvent::ToolArgumentsDelta{"toolu_1", "{}"}},
      TurnEvent{TurnEvent::ToolCallReady{ToolCall{"toolu_1", "read_a", "{}"}}},
      TurnEvent{TurnEvent::Usage{0, 5}},
      TurnEvent{TurnEvent::ToolResult{"toolu_1", ToolResult::from_text("ran read_a")}},
      TurnEvent{TurnEvent::TextDelta{"Done"}},
      finished(TurnOutcome::model(StopReason::Complete)),
  };
  EXPECT_EQ(events, expected);
  const auto items = f.stored();
  ASSERT_EQ(items.size(), 4U);
  EXPECT_TRUE(std::holds_alternative<ThreadItem::User>(items[0].kind));
  EXPECT_TRUE(std::holds_alternative<ThreadItem::Assistant>(items[1].kind));
  EXPECT_TRUE(std::holds_alternative<ThreadItem::ToolResult>(items[2].kind));
  EXPECT_EQ(items[3], (ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{"Done"}}}}}));
  // The last request replays the tool call and its result.
  const auto requests = server.requests();
  // Two failed attempts and two answered ones. The retries stay within one step, so they leave
  // nothing in the thread.
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_NE(requests[3].body.find(R"("tool_use_id":"toolu_1")"), std::string::npos);
}

}  // namespace
}  // namespace florn::infrastructure::agent
