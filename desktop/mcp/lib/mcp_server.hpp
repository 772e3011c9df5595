#pragma once
// `McpServer`: the server object behind `Florn mcp`: the link state its tool
// calls share, the tool list and the routing of tools/list and tools/call.
// `run_stdio` is the whole `mcp` mode of the executable.

#include <asio/awaitable.hpp>
#include <expected>
#include <memory>
#include <string>

#include "base/json/value.hpp"
#include "mcp/control/link_state.hpp"
#include "mcp/rpc/stdio_session.hpp"

namespace florn::mcp {

class McpServer {
 public:
  // A server that reaches the editor over its control port; connects to
  // nothing until a tool needs the editor.
  explicit McpServer(control::ControlConfig config);
  // A server whose requests go to the editor in process; its control
  // settings are the fixed in-process ones that nothing reads.
  static McpServer with_link(std::shared_ptr<control::EditorLink> link);

  // tools/list: every tool, ordered by name, in one answer (a cursor is not
  // looked at).
  json::Value list_tools() const;
  // tools/call: an unknown name is the JSON-RPC error -32602 "No such tool:
  // {name}"; everything else ends as a tool result.
  asio::awaitable<rpc::MethodResult> call_tool(json::Value params);
  // The handler the stdio session calls for tools/list and tools/call.
  rpc::MethodHandler handler();

  const std::shared_ptr<control::LinkState>& link_state() const { return link_; }
  const std::shared_ptr<control::SessionState>& session_state() const { return session_; }

 private:
  McpServer(std::shared_ptr<control::LinkState> link);

  std::shared_ptr<control::LinkState> link_;
  std::shared_ptr<control::SessionState> session_;
};

// Reads the control-link settings, then serves MCP on standard input and
// output until the client closes its input. The error is the entry's text.
[[nodiscard]] std::expected<void, std::string> run_stdio();

}  // namespace florn::mcp
