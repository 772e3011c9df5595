#pragma once
// The one table of the server's 136 tools: for each its name, the group that
// registers it, its parameter record, where its input schema comes from, how
// its arguments are decoded and its handler. The registry, the dispatcher
// and the manifest check all read it. Start at `tool_table`.

#include <asio/awaitable.hpp>
#include <memory>
#include <span>
#include <string_view>

#include "base/json/source.hpp"
#include "base/json/value.hpp"

namespace florn::mcp {

class McpServer;

// The six groups, in the order the server merges them.
enum class ToolGroup { Session, Interaction, Nodes, Assets, Comments, Prototype };

enum class SchemaSource {
  // Produced from the tool's declared record.
  Record,
  // The hand-written map of prototype::tool_schema.
  Embedded,
};

// Runs a tool with its decoded arguments (written back from the record) and
// completes with the MCP tool result.
using ToolHandler = asio::awaitable<json::Value> (*)(McpServer& server, json::Value arguments);
// Decodes a call's arguments into the tool's record and writes it back as an
// argument object; the refusal is the decoder's message.
using ToolDecoder = json::Read<json::Value> (*)(const json::Value& arguments);

struct ToolSpec {
  std::string_view name;
  ToolGroup group;
  // The parameter record's name; tools that share one share their schema.
  std::string_view record;
  SchemaSource source;
  // The record's schema producer (SchemaSource::Record only).
  std::shared_ptr<const json::Value> (*record_schema)() = nullptr;
  // Null while the record is not declared: the arguments are not decoded.
  ToolDecoder decode = nullptr;
  // Null while the tool's call path is not built (see McpServer).
  ToolHandler handler = nullptr;
};

// All 136 tools, group by group in the order each group registers them.
std::span<const ToolSpec> tool_table();

// The tool of that exact name (bytes, case and length), or null.
const ToolSpec* find_tool(std::string_view name);

// The input schema a tool publishes; built anew at every call.
std::shared_ptr<const json::Value> input_schema(const ToolSpec& tool);

}  // namespace florn::mcp
