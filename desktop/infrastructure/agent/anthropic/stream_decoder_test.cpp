/*
 * Feeds hand-written event streams to `StreamDecoder` and compares the complete list of queued
 * events, so order and duplicates count as well as content. Most tests go through
 * `decode_in_pieces`, which cuts the body at a fixed size to exercise the state carried between
 * calls. The last test calls the decoder directly, to see the outcome of each call.
 */
#include "infrastructure/agent/anthropic/stream_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace florn::infrastructure::agent::anthropic {
namespace FLORN_UNIT {

using application::agent::AssistantPart;
using application::agent::ToolCall;
using application::agent::types::ModelEvent;
using application::agent::types::StopReason;

// The "event: x" line names no real type, which shows that only the JSON "type" matters. The blank
// line at the end is what triggers decoding.
std::string sse(std::string_view json) { return "event: x\ndata: " + std::string(json) + "\n\n"; }

const std::string kStart = sse(R"({"type":"message_start","message":{"usage":{"input_tokens":5,"output_tokens":1}}})");
// Has no "input_tokens", so it is expected as `Usage{0, 9}`. It has to precede `kStop`, which is
// invalid without a stop reason.
const std::string kStopDelta = sse(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":9}})");
const std::string kStop = sse(R"({"type":"message_stop"})");

// The ping between the two deltas must neither queue an event nor disturb the open block.
std::string text_reply() {
  return kStart + sse(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
         sse(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hel"}})") +
         sse(R"({"type":"ping"})") +
         sse(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo"}})") +
         sse(R"({"type":"content_block_stop","index":0})") + kStopDelta + kStop;
}

// `events` also holds what was queued before a fault, so it can be non-empty when `invalid` is
// set.
struct Decoded {
  std::vector<ModelEvent> events;
  bool invalid = false;
};

// `piece` must be above zero, or `at` would never advance. The last piece may be shorter, as
// `substr` stops at the end of the body. Feeding ends at the first invalid outcome or once the
// decoder is finished; the queue is drained only afterwards.
Decoded decode_in_pieces(std::string_view body, std::size_t piece) {
  StreamDecoder decoder;
  Decoded out;
  for (std::size_t at = 0; at < body.size() && !decoder.finished(); at += piece) {
    if (decoder.decode_stream_event(body.substr(at, piece)) == StreamDecoder::Outcome::Invalid) {
      out.invalid = true;
      break;
    }
  }
  while (decoder.has_event()) out.events.push_back(decoder.pop());
  return out;
}

// The deltas stay separate while the content holds the joined "Hello". The empty initial text of
// the block gives no delta.
std::vector<ModelEvent> expected_text_reply() {
  return {
      ModelEvent{ModelEvent::Usage{5, 1}},
      ModelEvent{ModelEvent::TextDelta{"Hel"}},
      ModelEvent{ModelEvent::TextDelta{"lo"}},
      ModelEvent{ModelEvent::Usage{0, 9}},
      ModelEvent{ModelEvent::Content{{AssistantPart{AssistantPart::Text{"Hello"}}}}},
      ModelEvent{ModelEvent::Stop{StopReason::Complete}},
  };
}

// Cuts and line endings must not show in the result: each variant is held against the same
// expected events.
TEST(StreamDecoder, FramesLinesHoweverTheyAreSplit) {
  const std::string body = text_reply();
  std::string crlf;
  for (char c : body) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string joined = body;
  const std::string one_line = R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"lo"}})";
  // Splits one event between two members, where the line feed inserted by the decoder is harmless
  // whitespace. The second line has no space after "data:", so the optional space is covered too.
  joined.replace(joined.find(one_line), one_line.size(),
                 "data: {\"type\":\"content_block_delta\",\"index\":0,\ndata:\"delta\":{\"type\":\"text_delta\",\"text\":\"lo\"}}");
  // One byte per call makes the search for a line feed resume again and again. Pieces of 3 let the
  // second data line arrive calls after the first, so the first line's place in the buffer has to
  // survive appends and erases.
  const struct {
    std::string name;
    std::string body;
    std::size_t piece;
  } cases[] = {
      {"whole", body, body.size()}, {"byte by byte", body, 1}, {"pieces of 7", body, 7},
      {"CR LF", crlf, 5},           {"joined data lines", joined, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decode_in_pieces(c.body, c.piece);
    EXPECT_FALSE(decoded.invalid);
    EXPECT_EQ(decoded.events, expected_text_reply());
  }
}

// The first call carries its whole input in the start event, the second streams it in two
// fragments. Both must end with the full arguments queued ahead of `ToolCallReady`.
TEST(StreamDecoder, ToolCallsStreamedOrWholeEndReady) {
  const std::string whole =
      kStart +
      sse(R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t1","name":"get","input":{"b":1,"a":[true]}}})") +
      sse(R"({"type":"content_block_stop","index":0})") +
      sse(R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t2","name":"set","input":{}}})") +
      sse(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"x\": "}})") +
      sse(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"1}"}})") +
      sse(R"({"type":"content_block_stop","index":1})") +
      sse(R"({"type":"message_delta","delta":{"stop_reason":"tool_use"}})") + kStop;
  const Decoded decoded = decode_in_pieces(whole, 64);
  ASSERT_FALSE(decoded.invalid);
  // The input of t1 is written by the JSON writer, so "a" comes before "b". The arguments of t2
  // keep the space in {"x": 1}, since streamed text is passed on as it came. The message delta has
  // no usage here, so there is just one `Usage`.
  const std::vector<ModelEvent> expected{
      ModelEvent{ModelEvent::Usage{5, 1}},
      ModelEvent{ModelEvent::ToolCallStarted{"t1", "get"}},
      ModelEvent{ModelEvent::ToolArgumentsDelta{"t1", R"({"a":[true],"b":1})"}},
      ModelEvent{ModelEvent::ToolCallReady{"t1"}},
      ModelEvent{ModelEvent::ToolCallStarted{"t2", "set"}},
      ModelEvent{ModelEvent::ToolArgumentsDelta{"t2", "{\"x\": "}},
      ModelEvent{ModelEvent::ToolArgumentsDelta{"t2", "1}"}},
      ModelEvent{ModelEvent::ToolCallReady{"t2"}},
      ModelEvent{ModelEvent::Content{{AssistantPart{ToolCall{"t1", "get", R"({"a":[true],"b":1})"}},
                                      AssistantPart{ToolCall{"t2", "set", "{\"x\": 1}"}}}}},
      ModelEvent{ModelEvent::Stop{StopReason::ToolUse}},
  };
  EXPECT_EQ(decoded.events, expected);
}

TEST(StreamDecoder, ProviderBlocksKeepTheirTextOrAreRewrittenAfterDeltas) {
  // The uneven spacing and the unsorted names make any rewriting visible: written anew, the block
  // would start with "data" and have no spaces.
  const std::string raw = R"({"type":"redacted_thinking", "data" : "zz"})";
  const std::string body =
      kStart + sse(R"({"type":"content_block_start","index":0,"content_block":)" + raw + "}") +
      sse(R"({"type":"content_block_stop","index":0})") +
      sse(R"({"type":"content_block_start","index":1,"content_block":{"type":"server_tool_use","name":"s","id":"x","input":{}}})") +
      sse(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"q\":"}})") +
      sse(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"2}"}})") +
      sse(R"({"type":"content_block_stop","index":1})") +
      sse(R"({"type":"content_block_start","index":2,"content_block":{"type":"thinking","thinking":"a"}})") +
      sse(R"({"type":"content_block_delta","index":2,"delta":{"type":"thinking_delta","thinking":"b"}})") +
      sse(R"({"type":"content_block_delta","index":2,"delta":{"type":"signature_delta","signature":"S"}})") +
      sse(R"({"type":"content_block_stop","index":2})") + kStopDelta + kStop;
  const Decoded decoded = decode_in_pieces(body, 10);
  ASSERT_FALSE(decoded.invalid);
  const AssistantPart redacted{AssistantPart::ProviderBlock{"anthropic", raw}};
  // This block had deltas, so it is written from its value: names in order, and the empty input
  // replaced by the parsed fragments.
  const AssistantPart server{AssistantPart::ProviderBlock{"anthropic", R"({"id":"x","input":{"q":2},"name":"s","type":"server_tool_use"})"}};
  // "a" comes from the start event and "b" from a delta. The start has no "signature", so that
  // member is first created when the block stops.
  const AssistantPart thinking{AssistantPart::SignedReasoning{"anthropic", "ab", "S"}};
  // The argument fragments of the server tool and the signature queue nothing by themselves. Each
  // of the three parts is expected twice, at its block's stop and again in the content.
  const std::vector<ModelEvent> expected{
      ModelEvent{ModelEvent::Usage{5, 1}},          ModelEvent{ModelEvent::Part{redacted}},
      ModelEvent{ModelEvent::Part{server}},         ModelEvent{ModelEvent::ThinkingDelta{"a"}},
      ModelEvent{ModelEvent::ThinkingDelta{"b"}},   ModelEvent{ModelEvent::Part{thinking}},
      ModelEvent{ModelEvent::Usage{0, 9}},          ModelEvent{ModelEvent::Content{{redacted, server, thinking}}},
      ModelEvent{ModelEvent::Stop{StopReason::Complete}},
  };
  EXPECT_EQ(decoded.events, expected);
}

// Each body is meant to have a single fault. The cases with `kStart` fail in an event handler;
// those without it fail earlier, in the UTF-8 check, the JSON parse or the look for "type".
TEST(StreamDecoder, BrokenStreamsAreInvalid) {
  // Leaves block 0 open. The open-block case adds `kStopDelta` so that a missing stop reason
  // cannot be the cause, and the repeated index comes after `stop0`, so it must be found among the
  // finished blocks.
  const std::string block0 = sse(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
  const std::string stop0 = sse(R"({"type":"content_block_stop","index":0})");
  const struct {
    std::string name;
    std::string body;
  } cases[] = {
      {"null stop reason", kStart + sse(R"({"type":"message_delta","delta":{"stop_reason":null}})")},
      {"absent stop reason", kStart + sse(R"({"type":"message_delta","delta":{}})")},
      {"unknown stop reason", kStart + sse(R"({"type":"message_delta","delta":{"stop_reason":"done"}})")},
      {"stop without reason", kStart + kStop},
      {"stop with an open block", kStart + block0 + kStopDelta + kStop},
      {"index used twice", kStart + block0 + stop0 + block0},
      {"delta never started", kStart + sse(R"({"type":"content_block_delta","index":3,"delta":{"type":"text_delta","text":"x"}})")},
      {"negative index", kStart + sse(R"({"type":"content_block_start","index":-1,"content_block":{"type":"text","text":""}})")},
      {"unknown block", kStart + sse(R"({"type":"content_block_start","index":0,"content_block":{"type":"image"}})")},
      {"unknown delta", kStart + block0 + sse(R"({"type":"content_block_delta","index":0,"delta":{"type":"x"}})")},
      {"not JSON", "data: {\n\n"},
      {"not an object", "data: []\n\n"},
      {"no type", "data: {}\n\n"},
      {"invalid UTF-8", "data: {\"type\":\"ping\",\"x\":\"\xff\"}\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Checks the outcome only; events queued ahead of the fault are not compared.
    EXPECT_TRUE(decode_in_pieces(c.body, 16).invalid);
  }
}

TEST(StreamDecoder, ErrorEventsFinishAndLongLinesStopAtTheLimit) {
  StreamDecoder decoder;
  // The bytes after the error event must be left unread: `kStop` has no stop reason before it and
  // would turn the outcome into `Invalid`.
  EXPECT_EQ(decoder.decode_stream_event(kStart + sse(R"({"type":"error","error":{"message":"x"}})") + kStop),
            StreamDecoder::Outcome::Decoded);
  EXPECT_TRUE(decoder.finished());
  (void)decoder.pop();
  // The usage from `kStart` was popped first, so this one is the failure. Its text is the
  // decoder's fixed message, not the "x" of the event.
  const ModelEvent failed = decoder.pop();
  EXPECT_EQ(std::get<ModelEvent::Failed>(failed.kind).error.message(), "Anthropic stream interrupted; retrying");
  EXPECT_FALSE(decoder.has_event());

  StreamDecoder limited;
  // 1 << 20 is 1048576 bytes, and 16 of these make 16777216, exactly `kMaxPendingBytes`. With no
  // line feed nothing is framed, so the limit is still met after the loop and the single byte that
  // follows exceeds it.
  const std::string mib(1 << 20, 'x');
  StreamDecoder::Outcome last = StreamDecoder::Outcome::NoEvent;
  for (int i = 0; i < 16; ++i) last = limited.decode_stream_event(mib);
  EXPECT_EQ(last, StreamDecoder::Outcome::NoEvent);
  EXPECT_EQ(limited.decode_stream_event("x"), StreamDecoder::Outcome::Invalid);

  // An event line without data, and comments, decode nothing.
  StreamDecoder quiet;
  // Both blank lines arrive with no data line before them, so there is no event to decode.
  EXPECT_EQ(quiet.decode_stream_event("event: ping\n\n: comment\n\n"), StreamDecoder::Outcome::NoEvent);
  // A ping queues nothing but is still reported as `Decoded`. The missing space after the colon is
  // accepted.
  EXPECT_EQ(quiet.decode_stream_event("data:{\"type\":\"ping\"}\n\n"), StreamDecoder::Outcome::Decoded);
}

}  // namespace
}  // namespace florn::infrastructure::agent::anthropic
