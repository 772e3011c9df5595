/*
 * Carries a named tool with JSON arguments to the editor and shapes what comes back. `call`
 * prepares the arguments and takes the link lock; `call_locked` runs entirely under it, including
 * the second exchange that follows a selection change. Failures travel up as text and end the call
 * at the step where they occur.
 */
#include "mcp/nodes/node_call.hpp"

#include <variant>

#include "base/text/format.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/nodes/node_requests.hpp"
#include "mcp/readback/values_json.hpp"
#include "mcp/session/schema_defaults.hpp"

namespace florn::mcp::nodes {
namespace {

constexpr std::string_view kExpectedAcknowledgement = "Expected an acknowledgement from the editor";

bool acknowledged(const control::VersionedReply& answer) {
  return std::holds_alternative<protocol::Reply::Ok>(answer.reply.value);
}

asio::awaitable<std::expected<control::VersionedReply, std::string>> send(control::ControlClient& client,
                                                                           std::string line) {
  if (auto request = protocol::Request::decode(line)) co_return co_await client.observe(std::move(*request));
  co_return co_await client.mutate(std::move(line));
}

asio::awaitable<ToolOutcome> call_locked(control::ControlClient& client, const std::string& tool,
                                         const json::Value& arguments) {
  // Only a failure of the context matters here; its value is not used. It is asked for before
  // encoding, so a refused argument is reported after this step.
  if (tool != "get_selection") {
    auto context = co_await client.project_context(false);
    if (!context) co_return std::unexpected(std::move(context.error()));
  }
  auto line = encode(tool, arguments);
  if (!line) co_return std::unexpected(std::move(line.error()));
  auto answer = co_await send(client, std::move(*line));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if (tool == "undo" || tool == "redo") {
    if (!acknowledged(*answer)) co_return std::unexpected(std::string(kExpectedAcknowledgement));
    co_return json::Value::object({{"message", json::Value::string(tool == "undo" ? "Undone." : "Redone.")},
                                   {"version", readback::version(answer->version)}});
  }
  if (tool == "add_to_selection" || tool == "clear_selection") {
    if (!acknowledged(*answer)) co_return std::unexpected(std::string(kExpectedAcknowledgement));
    // Overwrites the acknowledgement, so both the selection and the version in the result come
    // from this later read.
    answer = co_await send(client, *encode("get_selection", json::Value::object({})));
    if (!answer) co_return std::unexpected(std::move(answer.error()));
  }
  co_return read_reply(std::move(answer->reply), answer->version);
}

}  // namespace

// Tool and arguments are taken by value so that they live in the coroutine frame while call_locked
// holds references to them. The server is a reference and must outlive the call up to the
// link_state copy.
asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments) {
  const ToolRecord* record = server.tool(tool);
  if (record == nullptr) co_return std::unexpected(fmt::format("No such tool: {}", tool));
  // Null, an array or a scalar counts as no arguments. Defaults are filled in afterwards, so they
  // reach such calls too.
  if (arguments.kind() != json::Value::Kind::Object) arguments = json::Value::object({});
  if (record->input_schema != nullptr) session::defaults(*record->input_schema, arguments);
  // The shared pointer is declared before the guard, so the guard is released first and the lock
  // is still alive when that happens.
  const std::shared_ptr<control::LinkState> link = server.link_state();
  auto guard = co_await link->lock.lock();
  if (!guard) co_return std::unexpected(std::string("The tool call was cancelled."));
  co_return co_await call_locked(link->client, tool, arguments);
}

}  // namespace florn::mcp::nodes
