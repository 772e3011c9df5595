/*
 * Builds the model request for a step of a turn and decides when the conversation has outgrown the
 * model's context window. `prefix` comes first and is handed to `request`, which copies it beside
 * the items, tools and capabilities. `needs_compaction` compares the size of that request's JSON
 * with the token budget, and `compact_split` picks how many old items a summary may replace.
 * `apply` folds a new item or a finished compaction into the conversation. No state lives here:
 * the caller owns the conversation and its `MeasuredItems`, which must change together.
 */
#include "application/agent/policy/policy.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"

namespace florn::application::agent::policy {

namespace {

constexpr std::string_view kFindTools = "find_tools";
constexpr std::uint64_t kMinimumReserve = 16000;
// Limit for the recent items `compact_split` leaves in place; a large last item or a tool result
// at the boundary can push the tail past it.
constexpr std::uint64_t kKeptTailTokens = 20000;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Comparing with max - b avoids the wrap that computing a + b first would hit.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  // The zero test keeps the overflow check from dividing by zero.
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

void sort_by_name(std::vector<ToolDescriptor>& tools) {
  std::stable_sort(tools.begin(), tools.end(),
                   [](const ToolDescriptor& a, const ToolDescriptor& b) { return a.name < b.name; });
}

std::string_view cache_style_name(CacheStyle style) {
  switch (style) {
    case CacheStyle::None:
      return "None";
    case CacheStyle::Implicit:
      return "Implicit";
    case CacheStyle::ExplicitBreakpoints:
      return "ExplicitBreakpoints";
  }
  // A new `CacheStyle` value needs its own case above, because reaching this point is undefined
  // behaviour.
  std::unreachable();
}

void write_descriptors(json::Writer& out, std::span<const ToolDescriptor> tools) {
  out.begin_array();
  for (const ToolDescriptor& tool : tools) write_descriptor(out, tool);
  out.end_array();
}

// UTF-8 continuation bytes have the bit form 10xxxxxx. In "é" (C3 A9) the second byte matches and
// the first does not, so a cut is allowed before C3 but not before A9.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

ToolDescriptor find_descriptor() {
  ToolDescriptor tool;
  tool.name = std::string(kFindTools);
  tool.description = "Find additional tools by name or description; supply a query.";
  tool.schema = json::Value::object({
      {"additionalProperties", json::Value::boolean(false)},
      {"properties", json::Value::object({{"query", json::Value::object({{"type", json::Value::string("string")}})}})},
      {"required", json::Value::array({json::Value::string("query")})},
      {"type", json::Value::string("object")},
  });
  tool.kind = ToolKind::Read;
  tool.core = true;
  tool.requires_approval = false;
  tool.text_budget_bytes = 32768;
  tool.image_budget_pixels = 0;
  return tool;
}

RequestPrefix prefix(const AgentSession& session, std::span<const ToolDescriptor> descriptors) {
  RequestPrefix out;
  for (const ToolDescriptor& tool : descriptors) {
    // A listed "find_tools" is skipped even when the model searches natively, so the built-in
    // descriptor never appears twice.
    if (tool.core && tool.name != kFindTools) out.tools.push_back(tool);
  }
  if (!session.capabilities.native_tool_search) out.tools.push_back(find_descriptor());
  // With distinct names, the same set of tools gives the same prefix in whatever order the caller
  // lists them.
  sort_by_name(out.tools);
  out.system_prompt = session.system_prompt;
  out.project_context = session.project_context;
  return out;
}

ModelRequest request(const AgentSession& session, const RequestPrefix& prefix, std::span<const ThreadItem> items,
                     std::span<const ToolDescriptor> discovered, std::span<const ToolDescriptor> descriptors) {
  ModelRequest out;
  const auto& forbidden = session.capabilities.forbidden_request_fields;
  // A forbidden limit stays unset rather than zero, and `measured_form` then leaves out its key
  // too.
  if (std::find(forbidden.begin(), forbidden.end(), "max_output_tokens") == forbidden.end()) {
    out.max_output_tokens = session.capabilities.max_output;
  }
  if (!session.capabilities.native_tool_search) out.discovered_tools.assign(discovered.begin(), discovered.end());
  // A non-core tool stays in this list even when it is also among the discovered ones.
  for (const ToolDescriptor& tool : descriptors) {
    if (!tool.core) out.deferred_tools.push_back(tool);
  }
  out.prefix = prefix;
  out.items.assign(items.begin(), items.end());
  out.capabilities = session.capabilities;
  out.cache_key = session.thread_id;
  return out;
}

// The reserve is the largest of the fixed minimum, the model's output limit and 15% of the window.
// A window of 200000 with an output limit of 8000 reserves 30000 and leaves 170000; a window of
// 10000 is smaller than the 16000 minimum, so the budget is 0 instead of wrapping below zero.
Budget budget(const ModelCapabilities& capabilities) {
  const std::uint64_t share = saturating_mul(capabilities.context_window, 15) / 100;
  const std::uint64_t reserve = std::max({kMinimumReserve, capabilities.max_output, share});
  return {reserve, capabilities.context_window > reserve ? capabilities.context_window - reserve : 0};
}

// Only what is written here counts towards the budget, so a new request field has to be added here
// as well. `measured_length` relies on the layout: the items are joined by single commas with no
// other bytes between them, and nothing outside the array depends on the items.
std::string measured_form(const ModelRequest& request) {
  json::Writer out;
  out.begin_object();
  out.key("prefix");
  out.begin_object();
  out.key("tools");
  write_descriptors(out, request.prefix.tools);
  out.key("system_prompt");
  out.string(request.prefix.system_prompt);
  out.key("project_context");
  out.string(request.prefix.project_context);
  out.end_object();
  out.key("discovered_tools");
  write_descriptors(out, request.discovered_tools);
  out.key("deferred_tools");
  write_descriptors(out, request.deferred_tools);
  out.key("items");
  out.begin_array();
  for (const ThreadItem& item : request.items) write_thread_item(out, item);
  out.end_array();
  const ModelCapabilities& caps = request.capabilities;
  out.key("capabilities");
  out.begin_object();
  out.key("native_tool_search");
  out.boolean(caps.native_tool_search);
  out.key("server_compaction");
  out.boolean(caps.server_compaction);
  out.key("thinking_bound_to_prefix");
  out.boolean(caps.thinking_bound_to_prefix);
  out.key("context_window");
  out.unsigned_integer(caps.context_window);
  out.key("max_output");
  out.unsigned_integer(caps.max_output);
  out.key("parallel_tool_calls");
  out.boolean(caps.parallel_tool_calls);
  out.key("image_input");
  out.boolean(caps.image_input);
  out.key("reasoning_round_trip_required");
  out.boolean(caps.reasoning_round_trip_required);
  out.key("cache_style");
  out.string(cache_style_name(caps.cache_style));
  out.key("forbidden_request_fields");
  out.begin_array();
  for (const std::string& field : caps.forbidden_request_fields) out.string(field);
  out.end_array();
  out.end_object();
  out.key("cache_key");
  out.string(request.cache_key);
  if (request.max_output_tokens) {
    out.key("max_output_tokens");
    out.unsigned_integer(*request.max_output_tokens);
  }
  out.end_object();
  return out.take();
}

// Rounds up without adding to `bytes` first, which could overflow: 9 bytes give 2 + 1 = 3 tokens.
std::uint64_t estimated_tokens(std::size_t bytes) { return bytes / 4 + (bytes % 4 != 0 ? 1 : 0); }

bool needs_compaction(const ModelRequest& request) {
  const ModelCapabilities& caps = request.capabilities;
  // The same test stands in the other overload; here it spares writing the whole request as JSON
  // when the answer is already known.
  if (caps.server_compaction || caps.thinking_bound_to_prefix) return false;
  return needs_compaction(caps, measured_form(request).size());
}

bool needs_compaction(const ModelCapabilities& capabilities, std::size_t measured_bytes) {
  if (capabilities.server_compaction || capabilities.thinking_bound_to_prefix) return false;
  // A request that exactly fills the budget still passes. With a budget of 0, any non-empty form
  // asks for compaction.
  return estimated_tokens(measured_bytes) > budget(capabilities).budget;
}

std::size_t measured_length(std::size_t frame, const MeasuredItems& items) {
  // The items stand inside the frame's empty array, a comma between two.
  const std::size_t commas = items.bytes.empty() ? 0 : items.bytes.size() - 1;
  return frame + items.total + commas;
}

// Walks from the newest item back, summing estimated tokens, and splits just after the item that
// takes the sum past the limit, so that item is replaced too. If the sum never passes it, the
// split stays 0. For a user item, an 80000-byte assistant text, a short tool result and a user
// item, the assistant crosses the limit and the split is 2; item 2 is a tool result, so the split
// moves back to 1 and the assistant is kept.
std::uint64_t compact_split(std::span<const ThreadItem> items) {
  const std::size_t n = items.size();
  std::uint64_t sum = 0;
  std::uint64_t split = 0;
  for (std::size_t j = n; j-- > 0;) {
    json::Writer out;
    write_thread_item(out, items[j]);
    sum = saturating_add(sum, estimated_tokens(out.text().size()));
    // The last item is exempt, so at least one item is kept however large it is. This also keeps
    // `split` below n, which makes the index in the loop below valid.
    if (j != n - 1 && sum > kKeptTailTokens) {
      split = j + 1;
      break;
    }
  }
  // The kept tail never starts with a result whose call would be replaced.
  while (split > 0 && std::holds_alternative<ThreadItem::ToolResult>(items[split].kind)) --split;
  return split;
}

void apply(std::vector<ThreadItem>& conversation, ThreadItem item) {
  const auto* compaction = std::get_if<ThreadItem::Compaction>(&item.kind);
  if (compaction == nullptr) {
    conversation.push_back(std::move(item));
    return;
  }
  // Clamped because a compaction may name more items than the conversation holds. It must be read
  // before `item` is moved, since `compaction` points into it.
  const auto discard = static_cast<std::size_t>(std::min<std::uint64_t>(conversation.size(), compaction->discard_items));
  conversation.erase(conversation.begin(), conversation.begin() + static_cast<std::ptrdiff_t>(discard));
  conversation.insert(conversation.begin(), std::move(item));
}

// Needs one entry in `measured.bytes` for each conversation item on entry; both overloads then
// clamp the discard count to the same number. The item is measured before the final call moves it
// away.
void apply(std::vector<ThreadItem>& conversation, MeasuredItems& measured, ThreadItem item) {
  json::Writer out;
  write_thread_item(out, item);
  const std::size_t bytes = out.text().size();
  if (const auto* compaction = std::get_if<ThreadItem::Compaction>(&item.kind)) {
    const auto discard = static_cast<std::size_t>(
        std::min<std::uint64_t>(measured.bytes.size(), compaction->discard_items));
    // The dropped lengths have to leave the total before they are erased.
    for (std::size_t i = 0; i < discard; ++i) measured.total -= measured.bytes[i];
    measured.bytes.erase(measured.bytes.begin(), measured.bytes.begin() + static_cast<std::ptrdiff_t>(discard));
    measured.bytes.insert(measured.bytes.begin(), bytes);
  } else {
    measured.bytes.push_back(bytes);
  }
  measured.total += bytes;
  apply(conversation, std::move(item));
}

ToolResult truncate(ToolResult result, const ToolDescriptor& tool, bool image_input) {
  std::uint64_t total = 0;
  for (const ToolPart& part : result.parts) {
    if (const auto* text = std::get_if<ToolPart::Text>(&part.kind)) total += text->text.size();
  }
  const std::uint64_t b = tool.text_budget_bytes;
  if (total > b) {
    std::string joined;
    joined.reserve(static_cast<std::size_t>(total));
    for (const ToolPart& part : result.parts) {
      if (const auto* text = std::get_if<ToolPart::Text>(&part.kind)) joined += text->text;
    }
    // The budget is split in halves, the tail taking the odd byte, and each cut moves so that less
    // is kept, never more. With a budget of 10 and the 13 bytes of "abcdéféhijk", the head moves
    // from 5 to 4 and the tail from 8 to 9, keeping "abcd" and "hijk". The note and the ellipsis
    // are added on top of the budget.
    std::size_t head = static_cast<std::size_t>(b / 2);
    while (head > 0 && is_continuation(joined[head])) --head;
    std::size_t tail = joined.size() - static_cast<std::size_t>(b - b / 2);
    while (tail < joined.size() && is_continuation(joined[tail])) ++tail;
    std::string text = fmt::format("[truncated: original {} bytes]\n{}\n\u2026\n{}", total,
                                   std::string_view(joined).substr(0, head), std::string_view(joined).substr(tail));
    // All text becomes one leading part and the images follow in their old order. A result within
    // its budget keeps its parts interleaved as they were.
    std::vector<ToolPart> parts;
    parts.push_back(ToolPart{ToolPart::Text{std::move(text)}});
    for (ToolPart& part : result.parts) {
      if (std::holds_alternative<ToolPart::Image>(part.kind)) parts.push_back(std::move(part));
    }
    result.parts = std::move(parts);
  }
  if (image_input) {
    // Images draw on one shared budget in order, so early ones may leave later ones an allowance
    // of 0. A limit already set on an image can only be lowered, and an image that fits whole is
    // left untouched.
    std::uint64_t remaining = tool.image_budget_pixels;
    for (ToolPart& part : result.parts) {
      auto* image = std::get_if<ToolPart::Image>(&part.kind);
      if (image == nullptr) continue;
      const std::uint64_t pixels = std::uint64_t{image->width} * image->height;
      std::uint64_t allowance = std::min(remaining, pixels);
      if (image->downscale_to_pixels) allowance = std::min(allowance, *image->downscale_to_pixels);
      if (allowance < pixels) image->downscale_to_pixels = allowance;
      remaining = remaining > allowance ? remaining - allowance : 0;
    }
    return result;
  }
  for (ToolPart& part : result.parts) {
    if (std::holds_alternative<ToolPart::Image>(part.kind)) {
      // Replaced in place so the other parts keep their positions; this text comes after
      // truncation and does not count against the text budget.
      part = ToolPart{ToolPart::Text{"[image omitted: model does not accept images]"}};
    }
  }
  return result;
}

}  // namespace florn::application::agent::policy
