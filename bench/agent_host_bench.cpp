// The agent host's tool road: a turn of 64 model steps, each calling
// "list_devices" (which needs no editor) through the in-process tools with
// the thread file on tmpfs and on disk, per call, beside
// `NativeTools::call` of that tool alone. The turn per call should cost at
// most 1.5 times the call. Run: build/release/bench/agent_host_bench

#include <unistd.h>

#include <filesystem>
#include <string>

#include <asio/io_context.hpp>
#include <benchmark/benchmark.h>

#include "app/agent/native_tools.hpp"
#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/runner/turn_loop.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "application/agent/testing/scripted_ports.hpp"
#include "infrastructure/agent/jsonl/jsonl_thread_store.hpp"
#include "temp_folder.hpp"

namespace {

namespace agent = florn::application::agent;
using agent::AssistantPart;
using agent::ToolCall;
using agent::types::ModelEvent;
using agent::types::StopReason;
using florn::app::agent::NativeTools;

// Sets the number of scripted replies, the session's step limit and the divisor of the per-call
// figure, which must agree.
constexpr int kSteps = 64;

// One model reply that asks for a single tool call. The same id runs through the start, the
// arguments, the ready mark and the content, and the step number keeps it unique within a turn.
// Stopping with ToolUse leaves the turn open for the next step.
agent::testing::ScriptedReply calling_list_devices(int step) {
  const std::string id = "call-" + std::to_string(step);
  agent::testing::ScriptedReply reply;
  reply.events = {ModelEvent{ModelEvent::ToolCallStarted{id, "list_devices"}},
                  ModelEvent{ModelEvent::ToolArgumentsDelta{id, "{}"}}, ModelEvent{ModelEvent::ToolCallReady{id}},
                  ModelEvent{ModelEvent::Content{{AssistantPart{ToolCall{id, "list_devices", "{}"}}}}},
                  ModelEvent{ModelEvent::Stop{StopReason::ToolUse}}};
  return reply;
}

void BM_NativeToolsCall(benchmark::State& state) {
  asio::io_context io;
  const auto window = florn::protocol::InProcessControl::channel();
  // The channel stays in a local beside the tools, so it outlives the handle's use in the loop.
  const NativeTools tools(window.handle, nullptr);
  for (auto _ : state) {
    auto result = agent::testing::run_awaitable(io, tools.call("list_devices", florn::json::Value::object({}), std::nullopt));
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_NativeToolsCall)->Unit(benchmark::kMicrosecond);

// Per tool call: one turn of 64 steps divided by 64.
void run_turns(benchmark::State& state, const std::filesystem::path& base) {
  asio::io_context io;
  auto pool = std::make_shared<agent::ports::AsioBlockingPool>(2);
  const auto window = florn::protocol::InProcessControl::channel();
  auto clock = std::make_shared<agent::testing::ScriptedClock>();
  std::int64_t turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The thread id is the same in each turn, so each gets its own folder and does not add to the
    // thread file of the turn before.
    const florn::bench::TempFolder folder("florn-agent-bench", base);
    auto model = std::make_shared<agent::testing::ScriptedModel>();
    for (int step = 0; step < kSteps; ++step) model->push(calling_list_devices(step));
    auto session = std::make_shared<agent::AgentSession>();
    session->thread_id = "bench";
    session->capabilities.context_window = 1000000;
    session->capabilities.max_output = 8000;
    // The model holds exactly this many replies and each one asks for a tool, so no reply closes
    // the turn by itself.
    session->step_limit = kSteps;
    session->model_client = model;
    session->tools = std::make_shared<const NativeTools>(window.handle, nullptr);
    session->thread_store = std::make_shared<const florn::infrastructure::agent::jsonl::JsonlThreadStore>(folder.path(), pool);
    session->approver = std::make_shared<const agent::testing::ScriptedApprover>();
    session->clock = clock;
    session->sleeper = std::make_shared<const agent::testing::ScriptedSleeper>(clock);
    session->compactor = std::make_shared<const agent::testing::ScriptedCompactor>();
    state.ResumeTiming();
    // The coroutine uses the lambda's captures by reference. The lambda is a temporary that lives
    // to the end of this statement, so run_awaitable must finish the coroutine before it returns.
    agent::testing::run_awaitable(io, [&]() -> asio::awaitable<void> {
      auto stream = agent::runner::run_turn(session, agent::TurnInput{"list the devices", "", ""}, {});
      for (;;) {
        // The events are dropped; pulling them until an empty one comes is what carries the turn
        // to its end.
        auto next = stream.next();
        auto event = co_await std::move(next);
        if (!event) break;
      }
    }());
    ++turns;
  }
  // The rate is calls over time, and the inversion turns it into time over calls: 10 turns make
  // 640 calls, and 0.32 s for them gives 0.0005 s per call. The time column itself shows whole
  // turns.
  state.counters["seconds_per_call"] = benchmark::Counter(
      static_cast<double>(turns * kSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TurnPerCallOnTmpfs(benchmark::State& state) { run_turns(state, "/dev/shm"); }
BENCHMARK(BM_TurnPerCallOnTmpfs)->Unit(benchmark::kMillisecond);

// The folder comes from the environment, TMPDIR first, so the figure speaks for a disk only where
// that folder lies on one.
void BM_TurnPerCallOnDisk(benchmark::State& state) { run_turns(state, std::filesystem::temp_directory_path()); }
BENCHMARK(BM_TurnPerCallOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
