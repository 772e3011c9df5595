/*
 * Carries body bytes through three stages: lines are framed in a sliding buffer, data lines become
 * one JSON event, and the event is applied to a table of blocks keyed by index. Results leave
 * through a queue, which the caller drains with `has_event` and `pop`. A block moves from the open
 * table to the finished one at its stop, and the finished parts go out together when the message
 * stops. A handler that returns false becomes `Outcome::Invalid`; this neither queues a failure
 * nor sets `finished_`, so the caller has to follow it with `fail_stream`. Events queued before a
 * fault stay in the queue.
 */
#include "infrastructure/agent/anthropic/stream_decoder.hpp"

#include <cstring>
#include <utility>
#include <vector>

#include "base/json/members.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"

namespace florn::infrastructure::agent::anthropic {

using application::agent::AssistantPart;
using application::agent::ToolCall;
using application::agent::types::ModelError;
using application::agent::types::ModelErrorKind;
using application::agent::types::ModelEvent;
using application::agent::types::StopReason;
using json::Value;

namespace {

constexpr std::string_view kProvider = "anthropic";

// Strict check: truncated sequences, overlong forms, surrogates and codes above 0x10FFFF are
// refused. It is run on complete lines, so a character split between two pieces of the body is
// whole again by the time it is looked at.
bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Eight ASCII bytes at a time.
    if (end - p >= 8) {
      // The copy avoids an unaligned read, and the mask tests the top bit of all eight bytes at
      // once. A word with a non-ASCII byte falls through to the code below, which passes one
      // character and then tries the next word.
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    // The lead byte gives the length, the smallest code that needs this length, and the first
    // payload bits. For C3 A9 the code starts at 3 and becomes (3 << 6) | 0x29 = 0xE9, which is
    // above the minimum of 0x80.
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // Has to come before the loop, which reads `p[1]` up to `p[length - 1]`.
    if (static_cast<std::size_t>(end - p) < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // C0 80 decodes to 0, below its minimum of 0x80, so it is refused as overlong; ED A0 80
    // decodes to 0xD800, a surrogate.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

// A JSON integer from 0 to the largest unsigned 64-bit value.
std::optional<std::uint64_t> index_of(const Value& event) {
  const Value* index = event.find("index");
  if (index == nullptr || index->kind() != Value::Kind::Unsigned) return std::nullopt;
  return index->as_unsigned();
}

// Nothing for a null object, an absent member or a value of another kind, so a negative or textual
// count reads like a missing one.
std::optional<std::uint64_t> unsigned_member(const Value* object, std::string_view name) {
  if (object == nullptr) return std::nullopt;
  const Value* member = object->find(name);
  if (member == nullptr || member->kind() != Value::Kind::Unsigned) return std::nullopt;
  return member->as_unsigned();
}

// A block type outside this list makes the stream invalid, unlike an unknown event type, which
// `decode_event` lets pass.
bool known_block(std::string_view type) {
  return type == "text" || type == "thinking" || type == "tool_use" || type == "redacted_thinking" ||
         type == "server_tool_use" || type == "tool_search_tool_result" || type == "compaction" ||
         type == "fallback";
}

// An unlisted reason gives nothing, and `on_message_delta` then rejects the event.
std::optional<StopReason> stop_reason_of(std::string_view text) {
  if (text == "end_turn" || text == "stop_sequence") return StopReason::Complete;
  if (text == "tool_use") return StopReason::ToolUse;
  if (text == "max_tokens") return StopReason::OutputLimit;
  if (text == "refusal") return StopReason::Refusal;
  if (text == "pause_turn") return StopReason::Pause;
  return std::nullopt;
}

// The exact text of the event's "content_block" member.
std::optional<std::string_view> raw_member(std::string_view text, std::string_view name) {
  // Walks the outermost object only: values of other members are skipped whole, so a member of the
  // same name nested inside one is not matched. `decode_event` has already parsed this text as an
  // object. The result is a view into `text` and must be copied if it is to outlive it.
  json::TextReader reader(text);
  auto open = reader.peek_after_whitespace();
  if (open != '{' || !reader.enter()) return std::nullopt;
  reader.bump();
  bool first = true;
  std::optional<std::string_view> found;
  while (true) {
    auto key = reader.next_key(first);
    if (!key || !*key) return found;
    const bool wanted = **key == name;
    if (!reader.parse_colon()) return std::nullopt;
    if (wanted) {
      auto captured = reader.capture_value();
      if (!captured) return std::nullopt;
      // A repeated member: the last one counts, as in the parsed value.
      found = *captured;
    } else if (!reader.skip_value()) {
      return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::string> text_member(const Value& value, std::string_view name) {
  const std::optional<std::string_view> text = json::string_member(value, name);
  if (!text) return std::nullopt;
  return std::string(*text);
}

// Changes the first member of that name and adds one when there is none. "a" with "b" appended
// becomes "ab"; a member holding null is replaced by the new text.
bool append_text_member(Value& value, std::string_view name, std::string_view text) {
  if (value.kind() != Value::Kind::Object) return false;
  for (Value::Member& member : value.as_object()) {
    if (member.name != name) continue;
    if (member.value.kind() == Value::Kind::String) {
      std::string joined(member.value.as_string());
      joined += text;
      member.value = Value::string(std::move(joined));
    } else {
      member.value = Value::string(std::string(text));
    }
    return true;
  }
  value.set(std::string(name), Value::string(std::string(text)));
  return true;
}

// `front` on an empty queue is undefined, so check `has_event` first.
ModelEvent StreamDecoder::pop() {
  ModelEvent event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

// The failure goes to the back of the queue, so events decoded earlier are still delivered before
// it. Setting `finished_` makes later calls of `decode_stream_event` ignore their input.
void StreamDecoder::fail_stream(std::string message, std::optional<std::uint16_t> status,
                                std::optional<std::string> request_id) {
  finished_ = true;
  push(ModelEvent{ModelEvent::Failed{ModelError{.retry_after_ms = std::nullopt,
                                                .message_text = std::move(message),
                                                .request_id = std::move(request_id),
                                                .status = status,
                                                .kind = ModelErrorKind::Transient}}});
}

StreamDecoder::Outcome StreamDecoder::decode_stream_event(std::string_view bytes) {
  if (finished_) return Outcome::NoEvent;
  pending_.append(bytes);
  // Counts the bytes not yet framed, including this whole piece, before any line is taken out.
  // Exactly 16777216 bytes pass and one more does not, even if the piece contains line feeds.
  if (pending_.size() - pending_start_ > kMaxPendingBytes) return Outcome::Invalid;
  bool decoded = false;
  while (true) {
    // Resumes behind the bytes already searched, so a long line arriving in small pieces is not
    // searched from its start each time.
    const std::size_t from = pending_start_ + scanned_;
    const void* found = std::memchr(pending_.data() + from, '\n', pending_.size() - from);
    if (found == nullptr) {
      scanned_ = pending_.size() - pending_start_;
      break;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - pending_.data());
    // `line` and the text handed to `decode_event` can be views into `pending_`, so the buffer
    // must not grow or shrink until this loop ends.
    std::string_view line(pending_.data() + pending_start_, end - pending_start_);
    pending_start_ = end + 1;
    scanned_ = 0;
    if (!valid_utf8(line)) return Outcome::Invalid;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // A blank line closes an event. With no data line before it there is nothing to decode, as
    // after a lone "event:" line or a comment.
    if (line.empty()) {
      if (!has_data_) continue;
      has_data_ = false;
      bool ok = false;
      if (data_in_view_) {
        data_in_view_ = false;
        ok = decode_event(std::string_view(pending_).substr(view_begin_, view_length_));
      } else {
        std::string text = std::move(data_);
        data_.clear();
        ok = decode_event(text);
      }
      if (!ok) return Outcome::Invalid;
      decoded = true;
      // After a message stop or an error event the remaining bytes are left unread.
      if (finished_) break;
      continue;
    }
    // Other fields, such as "event:", fall through without effect: the event's type comes from its
    // JSON. Only one space after the colon belongs to the framing; further ones are data.
    if (line.starts_with("data:")) {
      line.remove_prefix(5);
      if (line.starts_with(' ')) line.remove_prefix(1);
      // One data line (the usual event) is decoded where it stands in the
      // buffer; a second one joins them in a text of their own.
      if (!has_data_) {
        has_data_ = true;
        data_in_view_ = true;
        // Kept as an offset, not a pointer, because the blank line may come in a later call and
        // appending can move the buffer.
        view_begin_ = static_cast<std::size_t>(line.data() - pending_.data());
        view_length_ = line.size();
        continue;
      }
      // Happens at the second data line only; from the third on, the text is already in `data_`
      // and just grows. The line feed put between the lines is whitespace to JSON when the split
      // falls between tokens.
      if (data_in_view_) {
        data_in_view_ = false;
        data_.assign(pending_, view_begin_, view_length_);
      }
      data_ += '\n';
      data_.append(line);
    }
  }
  // Drop what was framed once it makes up most of the buffer.
  const std::size_t keep_from = has_data_ && data_in_view_ ? view_begin_ : pending_start_;
  // Waiting until at least half can go means an erase never moves more bytes than it drops: with
  // 100 bytes and `keep_from` at 60, 40 are moved. A data line still in view lies before
  // `pending_start_` and is kept, so both offsets shift. `scanned_` is relative to
  // `pending_start_` and stays as it is.
  if (keep_from > 0 && keep_from * 2 >= pending_.size()) {
    pending_.erase(0, keep_from);
    pending_start_ -= keep_from;
    if (has_data_ && data_in_view_) view_begin_ -= keep_from;
  }
  // `Decoded` means that an event was understood, not that something was queued: a keep-alive
  // counts too.
  return decoded ? Outcome::Decoded : Outcome::NoEvent;
}

// `text` may be a view into the receive buffer and is used only during the call. The event is
// mutable because `on_block_delta` takes its delta out.
bool StreamDecoder::decode_event(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed || parsed->kind() != Value::Kind::Object) return false;
  Value& event = *parsed;
  const Value* type = event.find("type");
  if (type == nullptr || type->kind() != Value::Kind::String) return false;
  const std::string_view kind = type->as_string();
  if (kind == "message_start") return on_message_start(event);
  if (kind == "content_block_start") return on_block_start(event, text);
  if (kind == "content_block_delta") return on_block_delta(event);
  if (kind == "content_block_stop") return on_block_stop(event);
  if (kind == "message_delta") return on_message_delta(event);
  if (kind == "message_stop") return on_message_stop();
  // An error event is a decoded event, not a fault: it returns true, and the queued failure
  // carries this fixed message instead of the one in the event.
  if (kind == "error") {
    push(ModelEvent{ModelEvent::Failed{ModelError{.retry_after_ms = std::nullopt,
                                                  .message_text = "Anthropic stream interrupted; retrying",
                                                  .request_id = std::nullopt,
                                                  .status = std::nullopt,
                                                  .kind = ModelErrorKind::Transient}}});
    finished_ = true;
    return true;
  }
  return true;  // keep-alives and events of other kinds
}

// Shared by the message start and the message delta. Absent counts become 0, so
// {"output_tokens":9} gives `Usage{0, 9}`, while the cache count is reported only when present.
// Usage that is missing or not an object is no fault.
void StreamDecoder::push_usage(const Value* usage) {
  if (usage == nullptr || usage->kind() != Value::Kind::Object) return;
  push(ModelEvent{ModelEvent::Usage{unsigned_member(usage, "input_tokens").value_or(0),
                                    unsigned_member(usage, "output_tokens").value_or(0)}});
  if (auto cached = unsigned_member(usage, "cache_read_input_tokens")) {
    push(ModelEvent{ModelEvent::CacheUsage{*cached}});
  }
}

// Lenient: a start without "message" is accepted and queues nothing. Transformations are queued
// one diagnostic each, ahead of the usage.
bool StreamDecoder::on_message_start(const Value& event) {
  const Value* message = event.find("message");
  if (message == nullptr) return true;
  if (const Value* transforms = message->find("input_transformations");
      transforms != nullptr && transforms->kind() == Value::Kind::Array) {
    for (const Value& element : transforms->as_array()) {
      push(ModelEvent{ModelEvent::Diagnostic{std::string(kProvider), json::to_text(element)}});
    }
  }
  push_usage(message->find("usage"));
  return true;
}

// Needs the event both parsed and as text, the latter to keep the block exactly as received. An
// index may be used once per message, hence the look into both tables.
bool StreamDecoder::on_block_start(const Value& event, std::string_view text) {
  const auto index = index_of(event);
  if (!index || open_blocks_.contains(*index) || finished_blocks_.contains(*index)) return false;
  const Value* block = event.find("content_block");
  if (block == nullptr) return false;
  auto raw = raw_member(text, "content_block");
  if (!raw) return false;
  auto type = text_member(*block, "type");
  if (!type || !known_block(*type)) return false;
  if (*type == "text") {
    auto initial = text_member(*block, "text");
    if (!initial) return false;
    // Initial text is announced like a delta, so the deltas put together equal the final text. It
    // also stays in the block's value, where later pieces are added behind it.
    if (!initial->empty()) push(ModelEvent{ModelEvent::TextDelta{std::move(*initial)}});
  } else if (*type == "thinking") {
    auto initial = text_member(*block, "thinking");
    if (!initial) return false;
    if (!initial->empty()) push(ModelEvent{ModelEvent::ThinkingDelta{std::move(*initial)}});
  } else if (*type == "tool_use") {
    auto id = text_member(*block, "id");
    auto name = text_member(*block, "name");
    if (!id || !name) return false;
    push(ModelEvent{ModelEvent::ToolCallStarted{std::move(*id), std::move(*name)}});
  }
  // The raw text is copied because it views the event's bytes, which are gone or moved by the time
  // the block stops.
  open_blocks_.emplace(*index, OpenBlock{{}, std::string(*raw), false, *block, {}});
  return true;
}

bool StreamDecoder::on_block_delta(Value& event) {
  const auto index = index_of(event);
  if (!index) return false;
  const auto open = open_blocks_.find(*index);
  if (open == open_blocks_.end()) return false;
  OpenBlock& block = open->second;
  // Once a delta arrives the text from the start no longer describes the block. `had_delta` tells
  // `on_block_stop` to write the block anew from its value.
  block.raw.clear();
  block.had_delta = true;
  if (event.find("delta") == nullptr) return false;
  Value delta = event.remove("delta");
  auto type = text_member(delta, "type");
  if (!type) return false;
  // The piece, copied out of the event.
  const auto take = [&](std::string_view member) -> std::optional<std::string> {
    const Value* found = delta.kind() == Value::Kind::Object ? delta.find(member) : nullptr;
    if (found == nullptr || found->kind() != Value::Kind::String) return std::nullopt;
    return std::string(found->as_string());
  };
  // Pieces gather beside the value and are folded into it when the block
  // stops: appending to the value itself would copy the whole text each time.
  const auto appended = [&](std::string_view member, auto make) -> bool {
    auto text = take(member);
    if (!text) return false;
    if (block.value.kind() != Value::Kind::Object) return false;
    // Gathered per member, since a thinking block receives both "thinking" and "signature" pieces.
    // The byte total lets the stop reserve once: "Hel" and "lo" add up to 5.
    auto& pieces = block.pieces[std::string(member)];
    pieces.bytes += text->size();
    pieces.list.push_back(*text);
    make(std::move(*text));
    return true;
  };
  if (*type == "text_delta") {
    return appended("text", [&](std::string t) { push(ModelEvent{ModelEvent::TextDelta{std::move(t)}}); });
  }
  if (*type == "thinking_delta") {
    return appended("thinking", [&](std::string t) { push(ModelEvent{ModelEvent::ThinkingDelta{std::move(t)}}); });
  }
  // Signature and compaction pieces are kept without an event of their own; they show up in the
  // part queued when the block stops.
  if (*type == "signature_delta") return appended("signature", [](std::string) {});
  if (*type == "compaction_delta") return appended("content", [](std::string) {});
  // A fragment such as {"x": is not valid JSON alone, so fragments are joined as plain text. Only
  // "tool_use" blocks report them as they come; for other blocks they stay silent until the stop.
  if (*type == "input_json_delta") {
    auto piece = take("partial_json");
    if (!piece) return false;
    block.arguments += *piece;
    if (text_member(block.value, "type") == "tool_use") {
      auto id = text_member(block.value, "id");
      if (!id) return false;
      push(ModelEvent{ModelEvent::ToolArgumentsDelta{std::move(*id), std::move(*piece)}});
    }
    return true;
  }
  return false;
}

bool StreamDecoder::on_block_stop(const Value& event) {
  const auto index = index_of(event);
  if (!index) return false;
  // Extracting closes the block and keeps it alive in `node` for the rest of the method. An index
  // that is not open gives an empty node.
  auto node = open_blocks_.extract(*index);
  if (node.empty()) return false;
  OpenBlock& block = node.mapped();
  // Must come before the members are read below, because until now the value holds only what the
  // start event contained.
  for (auto& [member, pieces] : block.pieces) {
    std::string joined;
    joined.reserve(pieces.bytes);
    for (const std::string& piece : pieces.list) joined += piece;
    if (!append_text_member(block.value, member, joined)) return false;
  }
  const std::string type = text_member(block.value, "type").value_or("");
  AssistantPart part;
  if (type == "text") {
    auto text = text_member(block.value, "text");
    if (!text) return false;
    part = AssistantPart{AssistantPart::Text{std::move(*text)}};
  } else if (type == "thinking") {
    auto text = text_member(block.value, "thinking");
    if (!text) return false;
    part = AssistantPart{AssistantPart::SignedReasoning{std::string(kProvider), std::move(*text),
                                                        text_member(block.value, "signature")}};
    // Reasoning and provider blocks are queued as a part here and appear again in the final
    // content. Text and tool calls have their own events and appear as parts only in the content.
    push(ModelEvent{ModelEvent::Part{part}});
  } else if (type == "tool_use") {
    auto id = text_member(block.value, "id");
    if (!id) return false;
    std::string arguments = std::move(block.arguments);
    // Without streamed fragments the arguments come from the block's "input", and are queued as
    // one delta so that a reader gets them before `ToolCallReady` either way. Streamed arguments
    // are passed on as text without being parsed here.
    if (arguments.empty()) {
      const Value* input = block.value.find("input");
      arguments = input != nullptr ? json::to_text(*input) : "null";
      push(ModelEvent{ModelEvent::ToolArgumentsDelta{*id, arguments}});
    }
    push(ModelEvent{ModelEvent::ToolCallReady{*id}});
    auto name = text_member(block.value, "name");
    if (!name) return false;
    part = AssistantPart{ToolCall{std::move(*id), std::move(*name), std::move(arguments)}};
  } else {
    // Here the joined fragments do have to parse: {"q": and 2} become the value {"q":2}, which
    // replaces the "input" of the start event.
    if (!block.arguments.empty()) {
      auto input = json::parse(block.arguments);
      if (!input) return false;
      block.value.set("input", std::move(*input));
    }
    // A block without deltas keeps its received text byte for byte, spacing and member order
    // included. Any delta has cleared `raw`, so the value is written out instead.
    std::string text = block.had_delta ? json::to_text(block.value) : std::move(block.raw);
    part = AssistantPart{AssistantPart::ProviderBlock{std::string(kProvider), std::move(text)}};
    push(ModelEvent{ModelEvent::Part{part}});
  }
  finished_blocks_.emplace(*index, std::move(part));
  return true;
}

// Usage is queued first, even when the rest of the event is then rejected. A null, absent or
// unknown stop reason is a fault.
bool StreamDecoder::on_message_delta(const Value& event) {
  push_usage(event.find("usage"));
  const Value* delta = event.find("delta");
  if (delta == nullptr) return false;
  auto reason_text = text_member(*delta, "stop_reason");
  if (!reason_text) return false;
  auto reason = stop_reason_of(*reason_text);
  if (!reason) return false;
  if (*reason == StopReason::Refusal) {
    const Value* details = delta->find("stop_details");
    push(ModelEvent{ModelEvent::Refusal{details != nullptr ? text_member(*details, "category") : std::nullopt}});
  }
  // Only remembered here; the `Stop` event waits for the message stop, so that it follows the
  // content.
  stop_reason_ = reason;
  return true;
}

// Refuses a message with a block still open. The map is ordered by index, so blocks that stopped
// in the order 2, 0, 1 are delivered as 0, 1, 2.
bool StreamDecoder::on_message_stop() {
  if (!open_blocks_.empty()) return false;
  std::vector<AssistantPart> parts;
  parts.reserve(finished_blocks_.size());
  for (auto& [index, part] : finished_blocks_) parts.push_back(std::move(part));
  finished_blocks_.clear();
  push(ModelEvent{ModelEvent::Content{std::move(parts)}});
  // The reason comes from an earlier message delta; a stop without one is invalid.
  if (!stop_reason_) return false;
  push(ModelEvent{ModelEvent::Stop{*stop_reason_}});
  finished_ = true;
  return true;
}

}  // namespace florn::infrastructure::agent::anthropic
