/*
 * Sends one settings edit to the editor and turns the answer into a tool result. The handlers
 * differ only in the type word they give to call, which works through its steps in order and stops
 * at the first failure, handing back its text.
 */
#include "mcp/prototype/prototype_call.hpp"

#include <string>
#include <utility>

#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/prototype/settings_records.hpp"
#include "protocol/codec/request.hpp"

namespace florn::mcp::prototype {

asio::awaitable<ToolOutcome> call(McpServer& server, json::Value payload, std::string_view type) {
  const std::shared_ptr<control::LinkState> link = server.link_state();
  // The guard lives until the coroutine ends, so the lock is held across each later co_await, up
  // to the reply.
  auto guard = co_await link->lock.lock();
  if (!guard) co_return std::unexpected(std::string("cancelled"));
  control::ControlClient& client = link->client;
  // Only success is checked; the context's value is not read here.
  auto context = co_await client.project_context(false);
  if (!context) co_return std::unexpected(std::move(context.error()));
  auto line = settings_line(std::move(payload), type);
  if (!line) co_return std::unexpected(std::move(line.error()));
  // Decoded again because settings_line returns just the text, and the observe branch needs the
  // request.
  auto request = protocol::Request::decode(*line);
  if (!request) co_return std::unexpected(std::string(kInvalidSettings));
  // Over the port the line goes out exactly as written, in a versioned
  // mutate envelope; the in-process link takes the decoded request.
  std::expected<control::VersionedReply, std::string> reply;
  // Just one of the two forms is moved from and sent.
  if (client.link() != nullptr) {
    reply = co_await client.observe(std::move(*request));
  } else {
    reply = co_await client.mutate(std::move(*line));
  }
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return read_reply(reply->reply, reply->version);
}

asio::awaitable<json::Value> set_scroll_position(McpServer& server, json::Value payload) {
  co_return tool_result(co_await call(server, std::move(payload), kScrollPosition));
}

asio::awaitable<json::Value> set_frame_scroll_behaviour(McpServer& server, json::Value payload) {
  co_return tool_result(co_await call(server, std::move(payload), kFrameScrollBehaviour));
}

asio::awaitable<json::Value> set_prototype_device(McpServer& server, json::Value payload) {
  co_return tool_result(co_await call(server, std::move(payload), kPrototypeDevice));
}

}  // namespace florn::mcp::prototype
