// The design agent's hot paths beside their peers on the same bytes:
// decoding an 8 MiB streamed reply in 1 KiB pieces beside florn::json
// parsing its events alone; one long event line of 1 MiB and of 15 MiB (per
// byte); loading a 20 MiB thread file beside nlohmann::json parsing the
// same lines. Run: build/release/bench/agent_bench

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "application/agent/thread_item.hpp"
#include "base/json/text_reader.hpp"
#include "infrastructure/agent/anthropic/stream_decoder.hpp"
#include "infrastructure/agent/jsonl/jsonl_thread_store.hpp"
#include "temp_folder.hpp"

namespace {

using florn::application::agent::AssistantPart;
using florn::application::agent::ThreadItem;
using florn::application::agent::ToolCall;
using florn::application::agent::ToolResult;
using florn::application::agent::TurnInput;
using florn::infrastructure::agent::anthropic::StreamDecoder;

// The JSON must hold no raw line break, since a line break ends the data line and the blank line
// after it ends the event. The framing adds 17 bytes to each event.
std::string event(std::string_view json) { return "event: e\ndata: " + std::string(json) + "\n\n"; }

// A reply of many small text deltas, about `bytes` long, and its events'
// JSON texts.
struct Reply {
  std::string body;
  // The same JSON texts as in the body, in the same order but unframed, so a parser can be timed
  // with no lines to split.
  std::vector<std::string> events;
};

Reply make_reply(std::size_t bytes, std::size_t delta_bytes) {
  Reply reply;
  const auto add = [&](std::string json) {
    // The body copies the text first, as the next line moves it away.
    reply.body += event(json);
    reply.events.push_back(std::move(json));
  };
  add(R"({"type":"message_start","message":{"usage":{"input_tokens":10,"output_tokens":1}}})");
  add(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
  const std::string text(delta_bytes, 'w');
  // The size is tested before each delta, so the body passes the asked size by less than one delta
  // event plus the three closing events. With 200 letters a delta event is 80 bytes of JSON around
  // the text and 17 of framing, 297 in all, so 8 MiB takes about 28 000 of them.
  while (reply.body.size() < bytes) {
    add(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" + text + "\"}}");
  }
  add(R"({"type":"content_block_stop","index":0})");
  add(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})");
  add(R"({"type":"message_stop"})");
  return reply;
}

// Feeds the body in pieces cut without regard to event borders, so one piece may finish several
// events or none. The piece size must not be zero, or the offset would stand still; the last piece
// may be shorter, as substr clamps it.
void decode(benchmark::State& state, const std::string& body, std::size_t piece) {
  for (auto _ : state) {
    StreamDecoder decoder;
    std::size_t events = 0;
    for (std::size_t at = 0; at < body.size(); at += piece) {
      if (decoder.decode_stream_event(std::string_view(body).substr(at, piece)) == StreamDecoder::Outcome::Invalid) {
        state.SkipWithError("invalid");
        return;
      }
      // Emptying the decoder after each piece keeps finished events from piling up over the whole
      // body.
      while (decoder.has_event()) {
        (void)decoder.pop();
        ++events;
      }
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_DecodeReply8MiBIn1KiBPieces(benchmark::State& state) {
  // Static, as the library may call this function several times while it settles the iteration
  // count.
  static const Reply reply = make_reply(8 << 20, 200);
  decode(state, reply.body, 1024);
}

void BM_ParseReplyEventsAlone(benchmark::State& state) {
  static const Reply reply = make_reply(8 << 20, 200);
  for (auto _ : state) {
    for (const std::string& text : reply.events) benchmark::DoNotOptimize(florn::json::parse(text));
  }
  // Counts the framed body though only the JSON is parsed, so this rate and the decoder's rest on
  // the same number of bytes. Both benchmarks must pass make_reply the same arguments for that to
  // hold.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.body.size()));
}

void BM_DecodeOneLongLine(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  // The delta event has 97 bytes around its text, so it ends 3 bytes short of the asked size. At
  // 15 MiB the one line is spread over about 15 360 pieces.
  const std::string body =
      event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
      event(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" +
            std::string(bytes - 100, 'w') + "\"}}");
  decode(state, body, 1024);
}

// --- thread files

std::filesystem::path thread_file(std::size_t bytes) {
  static const florn::bench::TempFolder folder("florn-agent-bench");
  const auto path = folder / "thread.jsonl";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::size_t written = 0;
  int n = 0;
  while (written < bytes) {
    ++n;
    // The result below carries the same id as the call, which pairs the two; the number makes it
    // differ from group to group.
    const std::string id = "call_" + std::to_string(n);
    const ThreadItem items[] = {
        ThreadItem{ThreadItem::User{TurnInput{"Make the header \"bold\" and blue\nplease", "Frame 1 > Header", "3 frames"}, "t:1"}},
        ThreadItem{ThreadItem::Assistant{{AssistantPart{AssistantPart::Text{std::string(400, 'a')}},
                                          AssistantPart{ToolCall{id, "set_fill", R"({"node":"12:4","color":"#2255ff"})"}}}}},
        ThreadItem{ThreadItem::ToolResult{id, ToolResult::from_text(std::string(1200, 'r')), "t:1"}},
    };
    for (const ThreadItem& item : items) {
      const std::string line = florn::application::agent::thread_line(item);
      out << line;
      written += line.size();
    }
  }
  // The stream closes on return, so its buffered bytes are written before a caller reads the file
  // or asks its size.
  return path;
}

void BM_LoadThread20MiB(benchmark::State& state) {
  static const auto path = thread_file(20 << 20);
  std::atomic<std::uint64_t> torn{0};
  for (auto _ : state) {
    auto loaded = florn::infrastructure::agent::jsonl::JsonlThreadStore::load_file(path, torn);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

void BM_NlohmannSameLines(benchmark::State& state) {
  static const auto path = thread_file(20 << 20);
  for (auto _ : state) {
    // The file is read inside the timed loop because load_file is also handed a path and not the
    // text.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      // Each line has to end in a newline: without one, find gives npos, and npos + 1 wraps to 0,
      // which would start again at the first line.
      const std::size_t end = text.find('\n', start);
      lines.push_back(nlohmann::json::parse(std::string_view(text).substr(start, end - start)));
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

}  // namespace

BENCHMARK(BM_DecodeReply8MiBIn1KiBPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReplyEventsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneLongLine)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadThread20MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannSameLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
