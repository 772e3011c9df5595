#pragma once
// `StreamDecoder`: turns the provider's server-sent event bytes into model
// events: lines are framed as they arrive (an incomplete line waits for the
// next piece), "data:" lines are joined into one JSON event, and each event
// drives the content blocks of the reply. Every fault makes the stream
// invalid; the caller then fails it with `fail_stream`.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/agent/turn_event.hpp"
#include "base/json/value.hpp"

namespace florn::infrastructure::agent::anthropic {

class StreamDecoder {
 public:
  static constexpr std::size_t kMaxPendingBytes = 16777216;

  enum class Outcome { NoEvent, Decoded, Invalid };

  // Frames and decodes one piece of the body. Nothing is decoded once the
  // decoder is finished.
  [[nodiscard]] Outcome decode_stream_event(std::string_view bytes);
  // Finishes the stream with a transient failure carrying `message`.
  void fail_stream(std::string message, std::optional<std::uint16_t> status = std::nullopt,
                   std::optional<std::string> request_id = std::nullopt);

  bool finished() const { return finished_; }
  bool has_event() const { return !queue_.empty(); }
  // The oldest queued event; there must be one.
  application::agent::types::ModelEvent pop();

 private:
  struct OpenBlock {
    std::string arguments;
    std::string raw;
    bool had_delta = false;
    json::Value value;
    // Member to the pieces appended to it, joined once when the block stops:
    // growing one text would copy it again and again.
    struct Pieces {
      std::vector<std::string> list;
      std::size_t bytes = 0;
    };
    std::map<std::string, Pieces> pieces;
  };

  bool decode_event(std::string_view text);
  bool on_message_start(const json::Value& event);
  bool on_block_start(const json::Value& event, std::string_view text);
  bool on_block_delta(json::Value& event);
  bool on_block_stop(const json::Value& event);
  bool on_message_delta(const json::Value& event);
  bool on_message_stop();
  void push_usage(const json::Value* usage);
  void push(application::agent::types::ModelEvent event) { queue_.push_back(std::move(event)); }

  std::string pending_;
  std::size_t pending_start_ = 0;  // bytes before it were already framed
  std::size_t scanned_ = 0;        // bytes from pending_start_ known to hold no line feed
  std::string data_;
  bool has_data_ = false;
  bool data_in_view_ = false;  // the event's one data line, still in `pending_`
  std::size_t view_begin_ = 0;
  std::size_t view_length_ = 0;
  std::deque<application::agent::types::ModelEvent> queue_;
  std::map<std::uint64_t, OpenBlock> open_blocks_;
  std::map<std::uint64_t, application::agent::AssistantPart> finished_blocks_;
  bool finished_ = false;
  std::optional<application::agent::types::StopReason> stop_reason_;
};

// The member's text when `value` is an object whose member is a string.
[[nodiscard]] std::optional<std::string> text_member(const json::Value& value, std::string_view name);
// Appends `text` to the member's text (empty when absent or not a string);
// false, changing nothing, when `value` is not an object.
[[nodiscard]] bool append_text_member(json::Value& value, std::string_view name, std::string_view text);

}  // namespace florn::infrastructure::agent::anthropic
