#pragma once
// `assets::call`: the asset tools' road to the editor. As the node tools'
// road, except: defaults only from "properties" (`defaults`), the
// attach_library name trimmed before the lock, the eight read tools skip
// the project context, import_zqv observes it with the replacing flag, an
// encoder refusal closes the connection, and the reply is shaped by
// `reply_json`. Start at `call`.

#include <asio/awaitable.hpp>
#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::assets {

// The tool's result for `reply`: the asset tools' own shapes with "version",
// else the general reply reader's result or refusal.
[[nodiscard]] ToolOutcome reply_json(protocol::Reply reply, const protocol::ProjectVersion& version);

[[nodiscard]] asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments);

}  // namespace florn::mcp::assets
