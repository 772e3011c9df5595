// The read tools: one query each, sent under the link lock in an observe
// envelope; the lock is released before the reply is read back as JSON.

#include <utility>

#include "mcp/lib/document_tools.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/lib/tool_handles.hpp"
#include "mcp/params/shared_records.hpp"

namespace florn::mcp {

namespace read_tools_detail {

using namespace tool_texts;


asio::awaitable<json::Value> read_tool(McpServer& server, protocol::ReadRequest query) {
  co_return tool_result(co_await read_call(server, std::move(query)));
}

}  // namespace read_tools_detail

using namespace read_tools_detail;

asio::awaitable<ToolOutcome> read_call(McpServer& server, protocol::ReadRequest query) {
  std::expected<control::VersionedReply, std::string> sent;
  {
    auto guard = co_await server.link_state()->lock.lock();
    if (!guard) co_return std::unexpected(std::string(kWithdrawn));
    // Named before sending: this compiler destroys a temporary in the
    // awaited expression twice.
    protocol::Request request{std::move(query)};
    sent = co_await server.link_state()->client.observe(std::move(request));
  }
  if (!sent) co_return std::unexpected(std::move(sent.error()));
  co_return read_reply(std::move(sent->reply), sent->version);
}

asio::awaitable<json::Value> get_state(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::Status{}});
}

asio::awaitable<json::Value> get_capabilities(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::Capabilities{}});
}

asio::awaitable<json::Value> get_diagnostics(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::Diagnostics{}});
}

asio::awaitable<json::Value> list_project_roots(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::Roots{}});
}

asio::awaitable<json::Value> get_project(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::ProjectInfo{}});
}

asio::awaitable<json::Value> list_scenes(McpServer& server, json::Value) {
  return read_tool(server, {protocol::ReadRequest::Scenes{}});
}

asio::awaitable<json::Value> get_nodes(McpServer& server, json::Value arguments) {
  auto record = params::decode<params::Nodes>(arguments);
  if (!record) co_return tool_result(std::unexpected(record.error().message()));
  protocol::ReadRequest::Nodes query;
  if (record->under) {
    auto node = parse_handle(record->under->text, HandleKind::Node);
    if (!node) co_return tool_result(std::unexpected(std::move(node.error())));
    // The field carries the node's id, written hyphenated in lower case.
    query.scene = domain::SceneId::from_uuid(*node);
  }
  protocol::ReadRequest read{std::move(query)};
  co_return co_await read_tool(server, std::move(read));
}

}  // namespace florn::mcp
