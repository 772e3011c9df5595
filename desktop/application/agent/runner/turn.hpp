#pragma once
// The working state of one running turn, shared by the turn loop
// (turn_loop.cpp) and its tool calls (tool_calls.cpp): the conversation,
// the undo group, the descriptors and discovered tools, and the two ways a
// turn acts outside itself, recording an item and emitting an event.

#include <asio/awaitable.hpp>
#include <asio/experimental/channel.hpp>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/agent/agent_session.hpp"
#include "application/agent/cancel/cancel_token.hpp"
#include "application/agent/policy/policy.hpp"
#include "application/agent/thread_item.hpp"
#include "application/agent/turn_event.hpp"

namespace florn::application::agent::runner {

using EventChannel = asio::experimental::channel<void(asio::error_code, types::TurnEvent)>;
// Done, or the text the turn fails with.
using Step = std::expected<void, std::string>;

struct Turn {
  std::shared_ptr<AgentSession> session;
  cancel::CancelToken token;
  std::shared_ptr<EventChannel> channel;
  std::vector<ThreadItem> conversation;
  std::string undo_group;
  std::vector<ToolDescriptor> descriptors;  // sorted by name, no "find_tools"
  RequestPrefix prefix;
  std::vector<ToolDescriptor> discovered;
  // The measured form's parts, kept so that a step measures its request
  // without writing the whole conversation again: each item's length as it
  // joins, and the rest of the request (written again only when the
  // discovered tools change).
  policy::MeasuredItems measured;
  std::optional<std::size_t> frame_bytes;
  std::vector<ToolDescriptor> frame_discovered;

  // Hands the event over and waits until it is taken; a consumer that is
  // gone is ignored.
  [[nodiscard]] asio::awaitable<void> emit(types::TurnEvent event);
  // Applies the item to the conversation (and its measure).
  void apply(ThreadItem item);
  // Stores the item, then applies it to the conversation.
  [[nodiscard]] asio::awaitable<Step> record(ThreadItem item);
  // The turn's descriptor of that name, if any.
  [[nodiscard]] const ToolDescriptor* descriptor(std::string_view name) const;
};

// Runs a reply's calls in batches, records their results in call order and
// reports each. True when the turn was cancelled meanwhile (the calls not
// finished are recorded "aborted").
[[nodiscard]] asio::awaitable<std::expected<bool, std::string>> run_calls(Turn& turn, std::vector<ToolCall> calls);

// The non-core tools earlier "find_tools" answers made known, as far as
// the turn's descriptors still hold them unchanged.
[[nodiscard]] std::vector<ToolDescriptor> restore_discovered(std::span<const ThreadItem> conversation,
                                                             std::span<const ToolDescriptor> descriptors);

// A failed result holding one text.
[[nodiscard]] ToolResult error_result(std::string text);

}  // namespace florn::application::agent::runner
