#pragma once
// `ThreadItem`: one item of an agent conversation (a prompt, a model reply,
// a tool result, a compaction) with the records nested in it, and the
// writer of its JSON line. The line reader lives with the thread store
// (infrastructure/records/thread_item_reader.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/agent/tool_result.hpp"

namespace florn::json {
class Writer;
}

namespace florn::application::agent {

// The prompt and the two context texts the editor sent with it, as received.
struct TurnInput {
  std::string text;
  std::string selection;
  std::string scene_summary;
  bool operator==(const TurnInput&) const = default;
};

// `arguments` is the JSON text as streamed; it is never parsed here.
struct ToolCall {
  std::string id;
  std::string name;
  std::string arguments;
  bool operator==(const ToolCall&) const = default;
};

struct AssistantPart {
  struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
  };
  struct Reasoning {
    std::string text;
    bool operator==(const Reasoning&) const = default;
  };
  struct SignedReasoning {
    std::string provider;
    std::string text;
    std::optional<std::string> signature;
    bool operator==(const SignedReasoning&) const = default;
  };
  // A provider's content block kept verbatim as JSON text.
  struct ProviderBlock {
    std::string provider;
    std::string json;
    bool operator==(const ProviderBlock&) const = default;
  };
  std::variant<Text, Reasoning, SignedReasoning, ProviderBlock, ToolCall> kind;
  bool operator==(const AssistantPart&) const = default;
};

struct ThreadItem {
  struct User {
    TurnInput input;
    std::string undo_group;
    bool operator==(const User&) const = default;
  };
  struct Assistant {
    std::vector<AssistantPart> parts;
    bool operator==(const Assistant&) const = default;
  };
  struct ToolResult {
    std::string call_id;
    agent::ToolResult result;
    std::optional<std::string> undo_group;  // only for edit tools
    bool operator==(const ToolResult&) const = default;
  };
  // Stands in for the first `discard_items` items before it.
  struct Compaction {
    std::string summary;
    std::uint64_t discard_items = 0;
    bool operator==(const Compaction&) const = default;
  };
  std::variant<User, Assistant, ToolResult, Compaction> kind;
  bool operator==(const ThreadItem&) const = default;
};

// Writes the item as one compact JSON object, members in declaration order,
// absent optionals as null. Never fails.
void write_thread_item(json::Writer& out, const ThreadItem& item);
// The item's line: its compact JSON text and one line feed.
[[nodiscard]] std::string thread_line(const ThreadItem& item);

}  // namespace florn::application::agent
