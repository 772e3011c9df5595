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
  const bool replaced = outcome.has_value() && (tool == "open_project" || tool == "new_project");
  json::Value result = tool_result(std::move(outcome));
  if (!replaced) co_return result;
  json::Value::Array content = result.find("content")->as_array();
  content.insert(content.begin(), json::Value::object({{"text", json::Value::string(std::string(kDocumentReplacedNote))},
                                                       {"type", json::Value::string("text")}}));
  co_return json::Value::object({{"content", json::Value::array(std::move(content))},
                                 {"isError", json::Value::boolean(false)}});
}

}  // namespace florn::mcp
