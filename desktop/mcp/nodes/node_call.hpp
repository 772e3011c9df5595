#pragma once
// `nodes::call`: the node tools' road to the editor: schema defaults, the
// link lock, the project context (not for get_selection), one request line
// checked with the protocol's own decoder, the exchange, and the reply read
// back. Start at `call`.

#include <asio/awaitable.hpp>
#include <string>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::nodes {

// Every failure is the outcome's refusal text; calls of one server run one
// after the other under its link lock. undo and redo answer {"message",
// "version"}; add_to_selection and clear_selection answer the selection
// read after the change, under the same lock.
[[nodiscard]] asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments);

}  // namespace florn::mcp::nodes
