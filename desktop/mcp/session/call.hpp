#pragma once
// `call`: the one road by which the document and session tools reach the
// editor: schema defaults, the link lock, the project version, one request
// line checked with the protocol's own decoder, the exchange, and the reply
// read back as the tool's outcome.

#include <asio/awaitable.hpp>
#include <string>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::session {

// Every failure is the outcome's refusal text; calls of one server run one
// after the other under its link lock. create_scene without "index" appends
// (the scene list is read first); get_styles skips the project query;
// open_project and new_project learn the version with the roots query;
// delete_node answers {"message": "Deleted {node}.", "version"}.
[[nodiscard]] asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments);

}  // namespace florn::mcp::session
