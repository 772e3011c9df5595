/*
 * Runs the tool calls of one model reply and turns their outcomes into recorded and reported
 * results. `run_calls` cuts the calls into batches, `run_together` starts a batch at once, and
 * each call fills its own slot. The slots are then emptied in call order, so the order in which
 * calls finish does not show in the conversation. The calls see the turn as const; discovered
 * tools and results are added to it afterwards. The descriptor readers work the other way and
 * rebuild the discovered tools from the text of earlier results.
 */
#include <algorithm>
#include <asio/experimental/awaitable_operators.hpp>
#include <optional>
#include <utility>

#include "application/agent/policy/policy.hpp"
#include "application/agent/runner/matching_tools.hpp"
#include "application/agent/runner/turn.hpp"
#include "base/json/text_reader.hpp"

namespace florn::application::agent::runner {

namespace {

constexpr std::string_view kFindTools = "find_tools";

// What one call leaves behind. `discovered` is filled only by the built-in tool search.
struct Outcome {
  ToolResult result;
  std::vector<ToolDescriptor> discovered;
};

Outcome failed(std::string text) { return {error_result(std::move(text)), {}}; }

// A name without a descriptor counts as parallel because `one_call` answers it with an error and
// runs no tool. Edits are the calls that must run alone.
bool parallel_capable(const Turn& turn, const ToolCall& call) {
  if (call.name == kFindTools) return true;
  const ToolDescriptor* descriptor = turn.descriptor(call.name);
  return descriptor == nullptr || descriptor->kind == ToolKind::Read;
}

Outcome answer_find_tools(const Turn& turn, const json::Value& arguments, const ToolDescriptor& descriptor) {
  const json::Value* query = arguments.find("query");
  if (query == nullptr || query->kind() != json::Value::Kind::String) {
    return failed("find_tools requires a string query");
  }
  std::vector<ToolDescriptor> matches = matching_tools(turn.descriptors, lower_case_text(query->as_string()));
  // Written out before `matches` is moved into the outcome. The matches also travel as values, so
  // this turn does not have to read them back from the result text.
  ToolResult result = ToolResult::from_text(descriptors_json(matches));
  return {policy::truncate(std::move(result), descriptor, turn.session->capabilities.image_input),
          std::move(matches)};
}

// A bad call does not fail the turn: an unknown name, unusable arguments or a denied approval
// becomes an error result that the model can read.
asio::awaitable<Outcome> one_call(const Turn& turn, const ToolCall& call) {
  // When the model searches tools natively, "find_tools" is not built in. The turn's descriptors
  // leave that name out, so such a call ends as an unknown tool.
  const bool built_in = call.name == kFindTools && !turn.session->capabilities.native_tool_search;
  std::optional<ToolDescriptor> descriptor;
  if (built_in) {
    descriptor = policy::find_descriptor();
  } else if (const ToolDescriptor* found = turn.descriptor(call.name)) {
    descriptor = *found;
  }
  if (!descriptor) co_return failed("unknown tool: " + call.name);
  auto parsed = json::parse(call.arguments);
  if (!parsed || parsed->kind() != json::Value::Kind::Object) {
    co_return failed("invalid tool arguments: expected a JSON object");
  }
  json::Value arguments = std::move(*parsed);
  // Asked after parsing, so that the approver sees the arguments as a JSON object, and before
  // anything runs.
  if (descriptor->requires_approval) {
    auto asking = turn.session->approver->approve(*descriptor, arguments);
    const bool approved = co_await std::move(asking);
    if (!approved) co_return failed("approval denied");
  }
  if (built_in) co_return answer_find_tools(turn, arguments, *descriptor);
  // Only edits carry the turn's undo group; `record_result` applies the same rule to the recorded
  // item.
  std::optional<std::string> undo_group;
  if (descriptor->kind == ToolKind::Edit) undo_group = turn.undo_group;
  auto calling = turn.session->tools->call(call.name, std::move(arguments), std::move(undo_group));
  ToolResult result = co_await std::move(calling);
  co_return Outcome{policy::truncate(std::move(result), *descriptor, turn.session->capabilities.image_input), {}};
}

// The slot is filled only when the call has run to its end. An empty slot is how `run_calls`
// recognises a call that was cut off.
asio::awaitable<void> store_outcome(const Turn& turn, const ToolCall& call, std::optional<Outcome>& slot) {
  auto running = one_call(turn, call);
  Outcome outcome = co_await std::move(running);
  slot.emplace(std::move(outcome));
}

// Every call of [first, end) at once; each stores its outcome in its slot.
asio::awaitable<void> run_together(const Turn& turn, const std::vector<ToolCall>& calls, std::size_t first,
                                   std::size_t end, std::vector<std::optional<Outcome>>& slots) {
  using namespace asio::experimental::awaitable_operators;
  // The recursion ends at a single call. The range must not be empty, because `end - first` would
  // then never be 1.
  if (end - first == 1) {
    co_await store_outcome(turn, calls[first], slots[first]);
    co_return;
  }
  // Calls 0 to 2 become 0 && (1 && 2). The operator runs both sides concurrently and completes
  // when both are done.
  auto head = store_outcome(turn, calls[first], slots[first]);
  auto rest = run_together(turn, calls, first + 1, end, slots);
  auto both = std::move(head) && std::move(rest);
  co_await std::move(both);
}

// Drops a descriptor only when an equal one is already held, then sorts by name so that the order
// of the searches does not matter.
void merge_discovered(std::vector<ToolDescriptor>& discovered, std::vector<ToolDescriptor> found) {
  for (ToolDescriptor& descriptor : found) {
    if (std::find(discovered.begin(), discovered.end(), descriptor) == discovered.end()) {
      discovered.push_back(std::move(descriptor));
    }
  }
  if (discovered.size() >= 2) {
    std::stable_sort(discovered.begin(), discovered.end(),
                     [](const ToolDescriptor& a, const ToolDescriptor& b) { return a.name < b.name; });
  }
}

asio::awaitable<Step> record_result(Turn& turn, const ToolCall& call, ToolResult result) {
  std::optional<std::string> undo_group;
  if (const ToolDescriptor* descriptor = turn.descriptor(call.name); descriptor && descriptor->kind == ToolKind::Edit) {
    undo_group = turn.undo_group;
  }
  // Recorded before it is emitted: when the store fails, the consumer hears nothing of this result
  // and the caller ends the turn. The item gets a copy, as the event takes the original.
  auto recording = turn.record(ThreadItem{ThreadItem::ToolResult{call.id, result, std::move(undo_group)}});
  Step recorded = co_await std::move(recording);
  if (!recorded) co_return recorded;
  auto emitting = turn.emit(types::TurnEvent{types::TurnEvent::ToolResult{call.id, std::move(result)}});
  co_await std::move(emitting);
  co_return Step{};
}

// --- reading descriptors back from an earlier answer

std::optional<ToolKind> kind_of(const json::Value& value) {
  if (value.kind() != json::Value::Kind::String) return std::nullopt;
  if (value.as_string() == "Read") return ToolKind::Read;
  if (value.as_string() == "Edit") return ToolKind::Edit;
  return std::nullopt;
}

// Accepts a descriptor written as an object with these names or as an array of eight values in the
// same order. The indexes used below follow `kNames`, so names, checks and assignments must change
// together. A missing member or a wrong kind gives none.
std::optional<ToolDescriptor> descriptor_of(const json::Value& element) {
  static constexpr std::string_view kNames[] = {"name", "description", "schema", "kind", "core",
                                                "requires_approval", "text_budget_bytes", "image_budget_pixels"};
  const json::Value* members[8] = {};
  if (element.kind() == json::Value::Kind::Object) {
    for (std::size_t i = 0; i < 8; ++i) members[i] = element.find(kNames[i]);
  } else if (element.kind() == json::Value::Kind::Array && element.as_array().size() == 8) {
    for (std::size_t i = 0; i < 8; ++i) members[i] = &element.as_array()[i];
  } else {
    return std::nullopt;
  }
  for (const json::Value* member : members) {
    if (member == nullptr) return std::nullopt;
  }
  using Kind = json::Value::Kind;
  // The kinds are checked before the typed accessors are used. The schema at index 2 is taken as
  // whatever JSON it is.
  if (members[0]->kind() != Kind::String || members[1]->kind() != Kind::String || members[4]->kind() != Kind::Bool ||
      members[5]->kind() != Kind::Bool || members[6]->kind() != Kind::Unsigned ||
      members[7]->kind() != Kind::Unsigned) {
    return std::nullopt;
  }
  const auto kind = kind_of(*members[3]);
  if (!kind) return std::nullopt;
  ToolDescriptor out;
  out.name = members[0]->as_string();
  out.description = members[1]->as_string();
  out.schema = *members[2];
  out.kind = *kind;
  out.core = members[4]->as_bool();
  out.requires_approval = members[5]->as_bool();
  out.text_budget_bytes = members[6]->as_unsigned();
  out.image_budget_pixels = members[7]->as_unsigned();
  return out;
}

std::optional<std::vector<ToolDescriptor>> descriptors_of(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  // Looks at the first character before parsing, so that ordinary tool text costs no JSON parse.
  if (start == std::string_view::npos || text[start] != '[') return std::nullopt;
  auto parsed = json::parse(text);
  if (!parsed || parsed->kind() != json::Value::Kind::Array) return std::nullopt;
  std::vector<ToolDescriptor> out;
  for (const json::Value& element : parsed->as_array()) {
    auto descriptor = descriptor_of(element);
    // One element that is no descriptor rejects the whole text, so another tool's JSON array is
    // not read in part.
    if (!descriptor) return std::nullopt;
    out.push_back(std::move(*descriptor));
  }
  return out;
}

}  // namespace

ToolResult error_result(std::string text) {
  ToolResult result = ToolResult::from_text(std::move(text));
  result.is_error = true;
  return result;
}

std::vector<ToolDescriptor> restore_discovered(std::span<const ThreadItem> conversation,
                                               std::span<const ToolDescriptor> descriptors) {
  std::vector<ToolDescriptor> discovered;
  for (const ThreadItem& item : conversation) {
    const auto* result = std::get_if<ThreadItem::ToolResult>(&item.kind);
    // Error results are passed over.
    if (result == nullptr || result->result.is_error) continue;
    for (const ToolPart& part : result->result.parts) {
      const auto* text = std::get_if<ToolPart::Text>(&part.kind);
      if (text == nullptr) continue;
      auto decoded = descriptors_of(text->text);
      if (!decoded) continue;
      for (ToolDescriptor& descriptor : *decoded) {
        // Whichever tool wrote the text, a descriptor counts only if it equals a present non-core
        // one. A tool whose descriptor has changed since must be found again.
        const bool current = std::any_of(descriptors.begin(), descriptors.end(), [&](const ToolDescriptor& d) {
          return !d.core && d == descriptor;
        });
        if (!current || std::find(discovered.begin(), discovered.end(), descriptor) != discovered.end()) continue;
        discovered.push_back(std::move(descriptor));
      }
    }
  }
  return discovered;
}

asio::awaitable<std::expected<bool, std::string>> run_calls(Turn& turn, std::vector<ToolCall> calls) {
  const bool parallel = turn.session->capabilities.parallel_tool_calls;
  std::size_t first = 0;
  while (first < calls.size()) {
    // A batch is a run of neighbouring parallel calls, or one call. With reads r and an edit e, r
    // r e r runs as [r r], [e], [r], so the edit sees the earlier reads done and the last read
    // comes after it.
    std::size_t end = first + 1;
    if (parallel && parallel_capable(turn, calls[first])) {
      while (end < calls.size() && parallel_capable(turn, calls[end])) ++end;
    }
    // Sized for all calls rather than for the batch, so that a slot and its call share one index.
    std::vector<std::optional<Outcome>> slots(calls.size());
    auto together = run_together(turn, calls, first, end, slots);
    const bool completed = co_await cancel::race(turn.token, std::move(together));
    for (std::size_t i = first; i < end; ++i) {
      // After a cancellation, calls that had finished keep their real results and only empty slots
      // become "aborted".
      Outcome outcome = slots[i] ? std::move(*slots[i]) : failed("aborted");
      merge_discovered(turn.discovered, std::move(outcome.discovered));
      auto recording = record_result(turn, calls[i], std::move(outcome.result));
      Step recorded = co_await std::move(recording);
      if (!recorded) co_return std::unexpected(std::move(recorded).error());
    }
    if (!completed) {
      // The later batches were never started, but their calls still need results, since the reply
      // that holds them is already recorded.
      for (std::size_t i = end; i < calls.size(); ++i) {
        auto recording = record_result(turn, calls[i], error_result("aborted"));
        Step recorded = co_await std::move(recording);
        if (!recorded) co_return std::unexpected(std::move(recorded).error());
      }
      co_return true;
    }
    first = end;
  }
  co_return false;
}

}  // namespace florn::application::agent::runner
