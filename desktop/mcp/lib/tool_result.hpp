#pragma once
// `ToolOutcome` and `tool_result`: how every tool but screenshot answers. A
// success value is written as two-space indented JSON with its floats
// shortened; a refusal text goes out unchanged with isError true.

#include <expected>
#include <string>

#include "base/json/value.hpp"

namespace florn::mcp {

// A JSON value on success, or a refusal text already worded for the reader.
using ToolOutcome = std::expected<json::Value, std::string>;

// The MCP tool result {"content": [one text block], "isError": ...}; the
// server adds "resultType" where the negotiated revision has it. Never fails.
json::Value tool_result(ToolOutcome outcome);

}  // namespace florn::mcp
