// The session tools: the argument object the dispatcher wrote back from the
// record goes to `session::call` under the tool's name, and its outcome
// becomes the tool result; a project opened or made anew is announced
// before its reply, as every earlier node handle is gone.

#include <utility>

#include "mcp/lib/document_tools.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/session/call.hpp"

namespace florn::mcp {

asio::awaitable<json::Value> run_session_tool(McpServer& server, std::string_view tool, json::Value arguments) {
  std::string name(tool);
  ToolOutcome outcome = co_await session::call(server, std::move(name), std::move(arguments));
  if (tool == "open_project" || tool == "new_project") co_return document_replacing_result(std::move(outcome));
  co_return tool_result(std::move(outcome));
}

}  // namespace florn::mcp
