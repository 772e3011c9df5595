#pragma once
// `ToolOutcome` and `tool_result`: how every tool but screenshot answers. A
// success value is written as two-space indented JSON with its floats
// shortened; a refusal text goes out unchanged with isError true. Large
// read-backs answer with their text already written (`ToolAnswer::written`).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"

namespace florn::mcp {

// A tool's answer on success: a JSON value, or the text a streaming writer
// wrote for one (floats shortened, two-space indent), so that a large
// answer never becomes a value tree on its way out.
class ToolAnswer {
 public:
  ToolAnswer(json::Value value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor): most answers
  // The text must be what `tool_result` would write for its value.
  static ToolAnswer written(std::string text);

  // The answer as a value. A written answer is read back from its text on
  // first use, so its floats are shortened already.
  const json::Value& value() const;
  json::Value& value();
  // The member of that name, or null: `value().find(name)`.
  const json::Value* find(std::string_view name) const { return value().find(name); }

  // The answer's text: a value shortened and written, a written text as it is.
  std::string text() &&;

 private:
  mutable json::Value value_;
  // Set while the answer is held as text only.
  mutable std::optional<std::string> text_;
};

// A JSON answer on success, or a refusal text already worded for the reader.
using ToolOutcome = std::expected<ToolAnswer, std::string>;

// The MCP tool result {"content": [one text block], "isError": ...}; the
// server adds "resultType" where the negotiated revision has it. Never fails.
json::Value tool_result(ToolOutcome outcome);

// The text block a call that replaced the open document (open_project,
// new_project, import_zqv, adopt_recovery) puts before its result.
inline constexpr std::string_view kDocumentReplacedNote =
    "The open document has been replaced. Every node handle from the previous document is now invalid; call "
    "get_nodes for the new one.";

// `tool_result` of a call that replaces the open document when it succeeds:
// `kDocumentReplacedNote` first then; a refusal as `tool_result` gives it.
json::Value document_replacing_result(ToolOutcome outcome);

}  // namespace florn::mcp
