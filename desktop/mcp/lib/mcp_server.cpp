#include "mcp/lib/mcp_server.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {
namespace {

constexpr int kInvalidParams = -32602;

}  // namespace

McpServer::McpServer(control::ControlConfig config)
    : McpServer(std::make_shared<control::LinkState>(std::move(config))) {}

McpServer::McpServer(std::shared_ptr<control::LinkState> link)
    : link_(std::move(link)), session_(std::make_shared<control::SessionState>()) {}

McpServer McpServer::with_link(std::shared_ptr<control::EditorLink> link) {
  return McpServer(std::make_shared<control::LinkState>(control::ControlConfig::in_process(), std::move(link)));
}

json::Value McpServer::list_tools() const {
  // The tool table arrives with the tools themselves.
  return json::Value::object({{"tools", json::Value::array({})}});
}

asio::awaitable<rpc::MethodResult> McpServer::call_tool(json::Value params) {
  const json::Value* name = params.kind() == json::Value::Kind::Object ? params.find("name") : nullptr;
  if (name == nullptr || name->kind() != json::Value::Kind::String) {
    co_return std::unexpected(rpc::RpcError{kInvalidParams, "Invalid params: the tool name is missing"});
  }
  co_return std::unexpected(rpc::RpcError{kInvalidParams, fmt::format("No such tool: {}", name->as_string())});
}

rpc::MethodHandler McpServer::handler() {
  return [this](std::string method, json::Value params) -> asio::awaitable<rpc::MethodResult> {
    if (method == "tools/list") co_return list_tools();
    co_return co_await call_tool(std::move(params));
  };
}

std::expected<void, std::string> run_stdio() {
  auto config = control::ControlConfig::from_env();
  if (!config) return std::unexpected(std::move(config.error()));
  McpServer server(std::move(*config));
  return rpc::serve_stdio(STDIN_FILENO, STDOUT_FILENO, server.handler());
}

}  // namespace florn::mcp
