/*
 * Takes one tool call from its arguments to the editor's reply. call does what needs no link: it
 * looks up the tool, makes the arguments an object and fills in defaults. It then waits for the
 * link lock and holds it while call_locked runs every exchange, because the version learned from
 * one reply goes out with the next request.
 */
#include "mcp/session/call.hpp"

#include <variant>

#include "base/text/format.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/readback/values_json.hpp"
#include "mcp/session/encode.hpp"
#include "mcp/session/schema_defaults.hpp"

namespace florn::mcp::session {
namespace {

using Kind = json::Value::Kind;

// Steps 4 to 8 under the link lock.
asio::awaitable<ToolOutcome> call_locked(control::ControlClient& client, const std::string& tool,
                                         json::Value& arguments) {
  // Positions count from 0, so the number of scenes is the place after the last: with 3 scenes
  // listed the new one gets index 3.
  if (tool == "create_scene" && arguments.find("index") == nullptr) {
    auto scenes = co_await client.observe(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}});
    if (!scenes) co_return std::unexpected(std::move(scenes.error()));
    const auto* list = std::get_if<protocol::Reply::SceneList>(&scenes->reply.value);
    if (list == nullptr) co_return std::unexpected(std::string("Expected a stable scene listing from the editor"));
    arguments.set("index", json::Value::unsigned_integer(list->rows.size()));
  }
  if (tool != "get_styles") {
    // Only a failure matters here; the version itself stays with the client, which sends it along
    // with the request.
    auto context = co_await client.project_context(tool == "open_project" || tool == "new_project");
    if (!context) co_return std::unexpected(std::move(context.error()));
  }
  auto line = encode(tool, arguments);
  if (!line) {
    // After a refused encoding the next call has to connect anew.
    client.drop_connection();
    co_return std::unexpected(std::move(line.error()));
  }
  // A line the protocol's decoder refuses still goes out raw, so the
  // editor's own answer decides (the in-process link refuses it at once).
  std::expected<control::VersionedReply, std::string> answer;
  if (auto request = protocol::Request::decode(*line)) {
    answer = co_await client.observe(std::move(*request));
  } else {
    answer = co_await client.mutate(std::move(*line));
  }
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if (tool == "delete_node") {
    if (!std::holds_alternative<protocol::Reply::Ok>(answer->reply.value)) {
      co_return std::unexpected(std::string("Expected an acknowledgement from the editor"));
    }
    // The handle in the message comes from the arguments, not from the reply.
    const json::Value* node = arguments.find("node");
    const std::string handle =
        node != nullptr && node->kind() == Kind::String ? std::string(node->as_string()) : std::string();
    co_return json::Value::object({{"message", json::Value::string(fmt::format("Deleted {}.", handle))},
                                   {"version", readback::version(answer->version)}});
  }
  co_return read_reply(std::move(answer->reply), answer->version);
}

}  // namespace

asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments) {
  const ToolRecord* record = server.tool(tool);
  if (record == nullptr) co_return std::unexpected(fmt::format("No such tool: {}", tool));
  // call_locked uses find and set on the arguments, so anything else, such as null, becomes an
  // empty object first.
  if (arguments.kind() != Kind::Object) arguments = json::Value::object({});
  if (record->input_schema != nullptr) defaults(*record->input_schema, arguments);
  // Keeps the shared state alive while this call waits or runs.
  const std::shared_ptr<control::LinkState> link = server.link_state();
  // Declared after link so that it is destroyed first: the lock is released while the state
  // holding it still exists.
  auto guard = co_await link->lock.lock();
  if (!guard) co_return std::unexpected(std::string("The tool call was cancelled."));
  co_return co_await call_locked(link->client, tool, arguments);
}

}  // namespace florn::mcp::session
