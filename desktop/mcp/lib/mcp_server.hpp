#pragma once
// `McpServer`: the server object behind `Florn mcp`: the link and session
// state its tool calls share, the registry of the 136 tools, the tool list
// joined with the manifest, the tool call pipeline and the dispatcher.
// `run_stdio` is the whole `mcp` mode of the executable.

#include <asio/awaitable.hpp>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "base/json/writer.hpp"
#include "mcp/control/link_state.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/rpc/stdio_session.hpp"

namespace florn::mcp {

// One registration: the tool's name and the input schema produced for it
// when the server was built.
struct ToolEntry {
  const ToolSpec* spec = nullptr;
  std::shared_ptr<const json::Value> input_schema;
};
// Keyed by name; a later registration of a name replaces the earlier one.
using ToolRegistry = std::map<std::string, ToolEntry, std::less<>>;

// One tool as clients see it: the registration joined with its manifest
// entry. The input schema is the registration's, shared.
struct ToolRecord {
  std::string name;
  std::optional<std::string> title;
  std::optional<std::string> description;
  // The tool annotations: the hints (and title) the manifest gives.
  json::Value annotations;
  std::shared_ptr<const json::Value> input_schema;

  // The MCP tool record {"name", "title"?, "description"?, "inputSchema",
  // "annotations"}.
  json::Value to_json() const;
  // The same record written straight to `out`, its schema from the shared
  // value.
  void write(json::Writer& out) const;
};

class McpServer {
 public:
  // A server that reaches the editor over its control port; connects to
  // nothing until a tool needs the editor.
  explicit McpServer(control::ControlConfig config);
  // A server whose requests go to the editor in process; its control
  // settings are the fixed in-process ones that nothing reads.
  static McpServer with_link(std::shared_ptr<control::EditorLink> link);

  const ToolRegistry& registry() const { return registry_; }
  // Every tool, ordered by name: the registry joined with the manifest when
  // the server was built (both are fixed for the life of the process). A
  // manifest that does not fit the registry is a programming fault
  // (std::logic_error, thrown when the server is built).
  std::vector<ToolRecord> tools() const;
  // The record `tools()` holds for `name`, or null for a name that is not
  // registered; it lives as long as the server.
  const ToolRecord* tool(std::string_view name) const;
  // tools/list: the whole list in one answer (a cursor is not looked at).
  json::Value list_tools() const;
  // The compact text of the answer's "tools" array, written from the
  // records without building their tree when the server was built: what
  // tools/list sends.
  const std::string& tool_list_text() const { return list_->text; }

  // tools/call from an outside client: records the client's name before a
  // reply_to_comment call, then runs the pipeline.
  asio::awaitable<rpc::MethodResult> call_tool(json::Value params, rpc::RequestContext context);
  // The pipeline of every call: an unknown name is the JSON-RPC error
  // -32602 "No such tool: {name}"; argument problems are one refused tool
  // result; everything else is the dispatcher's outcome.
  asio::awaitable<rpc::MethodResult> run_tool_call(std::string name, std::optional<json::Value> arguments);
  // The dispatcher: a name outside the table is the JSON-RPC error -32602
  // "Unknown tool"; arguments the record refuses are a refused tool result;
  // otherwise the handler's tool result, unchanged.
  asio::awaitable<rpc::MethodResult> call_tool_by_name(std::string name, json::Value arguments);
  // The handler the stdio session calls for tools/list and tools/call. When
  // its last copy goes, the control connection is closed (it belongs to the
  // session's runtime).
  rpc::MethodHandler handler();

  const std::shared_ptr<control::LinkState>& link_state() const { return link_; }
  const std::shared_ptr<control::SessionState>& session_state() const { return session_; }

 private:
  explicit McpServer(std::shared_ptr<control::LinkState> link);

  // The tool list as clients see it, built once with the server.
  struct ToolList {
    std::vector<ToolRecord> records;  // ordered by name
    std::string text;                 // the tools/list array
  };
  static std::shared_ptr<const ToolList> build_tool_list(const ToolRegistry& registry);

  std::shared_ptr<control::LinkState> link_;
  std::shared_ptr<control::SessionState> session_;
  ToolRegistry registry_;
  std::shared_ptr<const ToolList> list_;
};

// Reads the control-link settings, then serves MCP on standard input and
// output until the client closes its input. The error is the entry's text.
[[nodiscard]] std::expected<void, std::string> run_stdio();

}  // namespace florn::mcp
