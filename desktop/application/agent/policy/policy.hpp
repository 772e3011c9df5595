#pragma once
// The request policy: what each model request of a turn holds, when and
// where the conversation is compacted locally, how thread items replay into
// the working conversation, and how a tool result is fitted into its
// tool's budgets. Plain functions; none fails.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "application/agent/agent_session.hpp"
#include "application/agent/model_request.hpp"
#include "application/agent/thread_item.hpp"
#include "application/agent/tool_descriptor.hpp"
#include "application/agent/tool_result.hpp"

namespace florn::application::agent::policy {

// The built-in tool search, answered by the turn loop itself.
[[nodiscard]] ToolDescriptor find_descriptor();

// The core tools (the given "find_tools" left out, the built-in one added
// for a model without its own tool search) sorted by name, and the texts.
[[nodiscard]] RequestPrefix prefix(const AgentSession& session, std::span<const ToolDescriptor> descriptors);

[[nodiscard]] ModelRequest request(const AgentSession& session, const RequestPrefix& prefix,
                                   std::span<const ThreadItem> items, std::span<const ToolDescriptor> discovered,
                                   std::span<const ToolDescriptor> descriptors);

// The room kept for the reply and what is left of the window for the
// request, in tokens.
struct Budget {
  std::uint64_t reserve = 0;
  std::uint64_t budget = 0;
};
[[nodiscard]] Budget budget(const ModelCapabilities& capabilities);

// The request's measured form (never sent): compact JSON of everything the
// request holds. Estimated tokens are its bytes / 4, rounded up.
[[nodiscard]] std::string measured_form(const ModelRequest& request);
[[nodiscard]] std::uint64_t estimated_tokens(std::size_t bytes);

[[nodiscard]] bool needs_compaction(const ModelRequest& request);
// The same answer for a request whose measured form is `measured_bytes`
// long.
[[nodiscard]] bool needs_compaction(const ModelCapabilities& capabilities, std::size_t measured_bytes);

// The line-form lengths of a working conversation's items, kept beside it
// by `apply`, so that a turn learns the measured length of each step's
// request without writing the conversation again.
struct MeasuredItems {
  std::vector<std::size_t> bytes;  // one per item, in conversation order
  std::size_t total = 0;
};
// The length of `measured_form` of a request holding the items measured in
// `items`; `frame` is the measured length of the same request without
// items.
[[nodiscard]] std::size_t measured_length(std::size_t frame, const MeasuredItems& items);
// How many leading items a local compaction replaces; 0 for none.
[[nodiscard]] std::uint64_t compact_split(std::span<const ThreadItem> items);

// Appends the item, or for a compaction drops the items it stands for and
// puts it first.
void apply(std::vector<ThreadItem>& conversation, ThreadItem item);
// The same, keeping `measured` in step with the conversation.
void apply(std::vector<ThreadItem>& conversation, MeasuredItems& measured, ThreadItem item);

// The result shortened to the tool's text budget (head and tail kept at
// character boundaries) with its images given their share of the pixel
// budget, or replaced by a text when the model takes no images.
[[nodiscard]] ToolResult truncate(ToolResult result, const ToolDescriptor& tool, bool image_input);

}  // namespace florn::application::agent::policy
