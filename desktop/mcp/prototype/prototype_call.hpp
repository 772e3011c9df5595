#pragma once
// The prototype settings tools' call path (`call`) and their handlers: each
// sends one "prototypesettings" edit through the editor link.

#include <asio/awaitable.hpp>
#include <string_view>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::prototype {

// Under the link lock: learns the editor's project context, writes
// `payload` tagged with `type` as the request line, checks it with the
// protocol's decoder and sends it as a versioned mutation. The reply is
// read back as JSON; a refusal of the link or the editor is its text.
asio::awaitable<ToolOutcome> call(McpServer& server, json::Value payload, std::string_view type);

// Handlers for the tool table; `payload` is what the tool's decoder wrote.
asio::awaitable<json::Value> set_scroll_position(McpServer& server, json::Value payload);
asio::awaitable<json::Value> set_frame_scroll_behaviour(McpServer& server, json::Value payload);
asio::awaitable<json::Value> set_prototype_device(McpServer& server, json::Value payload);

}  // namespace florn::mcp::prototype
