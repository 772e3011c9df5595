/*
 * Stands in for the ports of a turn, so that a test decides what each one answers and can check
 * afterwards what it was asked. The test fills the public fields and queues replies with `push`;
 * the port methods use up or read that script and record their inputs in mutable members, as the
 * methods they override are const. No member is locked, so the turn and the test code reading the
 * records must not run on different threads at once. Clock and sleeper share one object, so a
 * sleep moves time without real waiting.
 */
#pragma once
// Scripted ports for tests of the turn loop: a model that answers from a
// list of replies, tools that log when each call starts and ends, an
// approver, a clock the sleeper moves, and a compactor. All run on the
// test's context; waits use timers, so a cancelled turn drops them.

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "application/agent/ports/ports.hpp"

namespace florn::application::agent::testing {

// `hang` is looked at first, then `refused`, then `events`, so a refusal set together with `hang`
// is never delivered. A default reply opens a stream that ends at once.
struct ScriptedReply {
  std::optional<types::ModelError> refused;
  std::vector<types::ModelEvent> events;  // the stream ends after the last one
  bool hang = false;                      // the request never answers
};

class ScriptedStream final : public ports::ModelStream {
 public:
  explicit ScriptedStream(std::vector<types::ModelEvent> events) : events_(std::move(events)) {}
  asio::awaitable<std::optional<types::ModelEvent>> next() override {
    // The position stays at the end, so further calls keep answering nothing.
    if (next_ >= events_.size()) co_return std::nullopt;
    co_return events_[next_++];
  }

 private:
  std::vector<types::ModelEvent> events_;
  std::size_t next_ = 0;
};

inline asio::awaitable<void> wait_forever() {
  // The clock never reaches its maximum, so only cancelling or dropping the coroutine ends this
  // wait; on cancellation `use_awaitable` throws into the caller.
  asio::steady_timer timer(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
  co_await timer.async_wait(asio::use_awaitable);
}

inline asio::awaitable<void> wait_for(std::chrono::milliseconds delay) {
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
}

class ScriptedModel final : public ports::ModelClient {
 public:
  std::string debug_description() const override { return "ScriptedModel"; }
  void push(ScriptedReply reply) { replies_.push_back(std::move(reply)); }
  const std::vector<ModelRequest>& requests() const { return requests_; }

  asio::awaitable<ports::ModelReply> request(ModelRequest request) const override {
    // Recorded before anything can fail or wait, so `requests` also holds the ones that are
    // refused, hang or find no reply left.
    requests_.push_back(std::move(request));
    if (replies_.empty()) {
      types::ModelError none;
      none.message_text = "no reply scripted";
      co_return std::unexpected(std::move(none));
    }
    ScriptedReply reply = std::move(replies_.front());
    // The reply leaves the queue before any wait, so a request abandoned while hanging has still
    // used it up and the next request gets the one after it.
    replies_.pop_front();
    if (reply.hang) co_await wait_forever();
    if (reply.refused) co_return std::unexpected(std::move(*reply.refused));
    std::unique_ptr<ports::ModelStream> stream = std::make_unique<ScriptedStream>(std::move(reply.events));
    co_return stream;
  }

 private:
  mutable std::deque<ScriptedReply> replies_;
  mutable std::vector<ModelRequest> requests_;
};

class ScriptedTools final : public ports::AgentTools {
 public:
  struct Call {
    std::string name;
    json::Value arguments;
    std::optional<std::string> undo_group;
  };

  std::vector<ToolDescriptor> tools;
  std::map<std::string, std::chrono::milliseconds> delays;  // a call of that name takes this long
  std::set<std::string> hangs;                              // a call of that name never ends
  std::function<void(const std::string&)> on_start;
  mutable std::vector<std::string> log;  // "start A", "end A"
  mutable std::vector<Call> calls;

  std::string debug_description() const override { return "ScriptedTools"; }
  std::vector<ToolDescriptor> list() const override { return tools; }
  // The log order shows whether calls overlap. With delays of 20 ms for A and 5 ms for B, calls
  // run together give "start A", "start B", "end B", "end A"; run in turn, each end comes before
  // the next start. A name in both `hangs` and `delays` hangs, and leaves a start without an end.
  asio::awaitable<ToolResult> call(std::string name, json::Value arguments,
                                   std::optional<std::string> undo_group) const override {
    log.push_back("start " + name);
    calls.push_back({name, arguments, undo_group});
    // Runs inside the call, after it is recorded and before any wait, so a test can act while the
    // call is still open.
    if (on_start) on_start(name);
    if (hangs.contains(name)) co_await wait_forever();
    if (auto delay = delays.find(name); delay != delays.end()) co_await wait_for(delay->second);
    log.push_back("end " + name);
    co_return ToolResult::from_text("ran " + name);
  }
};

class ScriptedApprover final : public ports::Approver {
 public:
  std::set<std::string> denied;
  std::string debug_description() const override { return "ScriptedApprover"; }
  asio::awaitable<bool> approve(const ToolDescriptor& tool, const json::Value&) const override {
    co_return !denied.contains(tool.name);
  }
};

// A clock that only the sleeper moves.
class ScriptedClock final : public ports::Clock {
 public:
  std::uint64_t now = 1000;
  std::uint64_t jitter_value = 0;
  std::string debug_description() const override { return "ScriptedClock"; }
  std::uint64_t now_ms() const override { return now; }
  std::uint64_t jitter() const override { return jitter_value; }
};

class ScriptedSleeper final : public ports::Sleeper {
 public:
  explicit ScriptedSleeper(std::shared_ptr<ScriptedClock> clock) : clock_(std::move(clock)) {}
  mutable std::vector<std::uint64_t> slept;
  std::string debug_description() const override { return "ScriptedSleeper"; }
  // Completes at once and moves the shared clock instead. From 1000, sleeps of 250 and 500 leave
  // the clock at 1750 and `slept` as 250, 500. The clock pointer must not be null.
  asio::awaitable<void> sleep(std::uint64_t duration_ms) const override {
    slept.push_back(duration_ms);
    clock_->now += duration_ms;
    co_return;
  }

 private:
  std::shared_ptr<ScriptedClock> clock_;
};

class ScriptedCompactor final : public ports::Compactor {
 public:
  ports::Compacted answer = std::string("summary");
  // One entry for each call, holding the full list of items it was given.
  mutable std::vector<std::vector<ThreadItem>> compacted;
  std::string debug_description() const override { return "ScriptedCompactor"; }
  asio::awaitable<ports::Compacted> compact(std::vector<ThreadItem> items) const override {
    compacted.push_back(std::move(items));
    co_return answer;
  }
};

}  // namespace florn::application::agent::testing
