#pragma once
// The handlers of the server core's 49 document and comment tools, as the
// tool table calls them (the server and the argument object written back
// from the tool's record), and `read_call`, the short road of the read
// tools. Sources by family: read_tools.cpp, core_tools.cpp,
// selection_tools.cpp, screenshot_tool.cpp, comment_tools.cpp.

#include <algorithm>
#include <asio/awaitable.hpp>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <string_view>

#include "base/json/value.hpp"
#include "mcp/lib/tool_result.hpp"
#include "mcp/params/record_spec.hpp"
#include "protocol/codec/request.hpp"

namespace florn::mcp {

class McpServer;

// Texts several of the tools answer.
namespace tool_texts {
// Only for a call whose caller left while it waited for the link: never read.
inline constexpr std::string_view kWithdrawn = "The call was withdrawn before the editor was reached.";
inline constexpr std::string_view kNotAcknowledged = "Expected an acknowledgement from the editor";
}  // namespace tool_texts

// The record the dispatcher wrote back as `arguments`: it decoded once, so
// it decodes again (a failure is a programming fault).
template <typename T>
T record_of(const json::Value& arguments) {
  auto decoded = params::decode<T>(arguments);
  if (!decoded) throw std::logic_error("a written argument object does not decode");
  return std::move(*decoded);
}

// Takes the link lock, sends `query` in an observe envelope, releases the
// lock, then reads the reply back as JSON. A refusal of the link or the
// editor is the outcome unchanged.
asio::awaitable<ToolOutcome> read_call(McpServer& server, protocol::ReadRequest query);

// --- read tools
asio::awaitable<json::Value> get_state(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> get_capabilities(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> get_diagnostics(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> list_project_roots(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> get_project(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> list_scenes(McpServer& server, json::Value arguments);
// "under" that is no UUID is refused "Invalid node handle." before the lock.
asio::awaitable<json::Value> get_nodes(McpServer& server, json::Value arguments);

// --- selection and scene activation
asio::awaitable<json::Value> select_nodes(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> activate_scene(McpServer& server, json::Value arguments);

// --- screenshot
asio::awaitable<json::Value> screenshot(McpServer& server, json::Value arguments);

// --- comments
asio::awaitable<json::Value> list_comments(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> resolve_comment(McpServer& server, json::Value arguments);
asio::awaitable<json::Value> reply_to_comment(McpServer& server, json::Value arguments);

// --- the session tools: the argument object goes to `session::call` under
// the tool's own name; open_project and new_project add the note.
template <std::size_t N>
struct ToolName {
  constexpr ToolName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
  char chars[N];
};

asio::awaitable<json::Value> run_session_tool(McpServer& server, std::string_view tool, json::Value arguments);

template <ToolName Name>
asio::awaitable<json::Value> session_tool_handler(McpServer& server, json::Value arguments) {
  return run_session_tool(server, Name.view(), std::move(arguments));
}

}  // namespace florn::mcp
