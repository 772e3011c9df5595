#pragma once
// `call`: the road of the nineteen interaction tools from their written-back
// arguments to the tool's answer. Under the server's link lock it writes the
// tool's request line (or key lines), checks it with the protocol's own
// decoder, sends it through the editor link and turns the reply into JSON:
// the message answer, the prototype answer, the recovery answer, or the
// read-back of any other reply. `handle<"click">` and the others are the
// tools' handlers in the tool table.

#include <asio/awaitable.hpp>
#include <cstddef>
#include <string_view>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::interaction {

// The outcome of one call of `tool` (one of the nineteen) with `arguments`
// as its record wrote them back. Refusals of the link and of the editor
// come back as their texts; key events acknowledged before a refusal stay
// delivered. Dropping the call leaves the lock's line or abandons the
// exchange in flight.
asio::awaitable<ToolOutcome> call(McpServer& server, std::string_view tool, json::Value arguments);

// The tool result of one call of `tool`: the outcome of `call`, with
// the replaced document's note in front of adopt_recovery's success.
asio::awaitable<json::Value> run_tool(McpServer& server, std::string_view tool, json::Value arguments);

// A tool name as a template argument.
template <std::size_t N>
struct ToolName {
  constexpr ToolName(const char (&name)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
  char text[N]{};
};

// The handler of the tool `Name`, as the tool table holds it.
template <ToolName Name>
asio::awaitable<json::Value> handle(McpServer& server, json::Value arguments) {
  return run_tool(server, Name.view(), std::move(arguments));
}

}  // namespace florn::mcp::interaction
