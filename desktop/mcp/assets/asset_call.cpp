/*
 * Carries one asset tool call from raw arguments to a JSON result. `call` prepares the arguments,
 * takes the link's lock and hands over to `call_locked`, which encodes a request line, sends it
 * through the control client and passes the answer to `reply_json`. Failures travel back as the
 * unexpected side of the outcome.
 */
#include "mcp/assets/asset_call.hpp"

#include <algorithm>
#include <array>

#include "base/text/format.hpp"
#include "mcp/assets/asset_replies.hpp"
#include "mcp/assets/asset_requests.hpp"
#include "mcp/assets/js_trim.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/readback/node_json.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::assets {
namespace {

constexpr std::array<std::string_view, 8> kReadTools = {
    "get_path",   "get_asset_status", "get_instance_nodes", "get_scene_instances",
    "list_icons", "list_libraries",   "list_themes",        "export_theme"};

bool is_read_tool(std::string_view tool) {
  return std::find(kReadTools.begin(), kReadTools.end(), tool) != kReadTools.end();
}

asio::awaitable<ToolOutcome> call_locked(control::ControlClient& client, const std::string& tool,
                                         const json::Value& arguments) {
  if (!is_read_tool(tool)) {
    auto context = co_await client.project_context(tool == "import_zqv");
    if (!context) co_return std::unexpected(std::move(context.error()));
  }
  auto line = encode(tool, arguments);
  if (!line) {
    client.drop_connection();
    co_return std::unexpected(std::move(line.error()));
  }
  std::expected<control::VersionedReply, std::string> answer;
  // The encoded line itself picks the road: one that decodes as a protocol::Request is observed,
  // any other is sent as a mutation.
  if (auto request = protocol::Request::decode(*line)) {
    answer = co_await client.observe(std::move(*request));
  } else {
    answer = co_await client.mutate(std::move(*line));
  }
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return reply_json(std::move(answer->reply), answer->version);
}

}  // namespace

ToolOutcome reply_json(protocol::Reply reply, const protocol::ProjectVersion& version) {
  // Shaping must come before the move in the next line, which gives the reply away.
  std::optional<json::Value> shaped = shaped_reply(reply, &readback::node_json);
  if (!shaped) return read_reply(std::move(reply), version);
  shaped->set("version", readback::version(version));
  return std::move(*shaped);
}

asio::awaitable<ToolOutcome> call(McpServer& server, std::string tool, json::Value arguments) {
  const ToolRecord* record = server.tool(tool);
  if (record == nullptr) co_return std::unexpected(fmt::format("No such tool: {}", tool));
  // Null or an array becomes an empty object, so the defaults and member lookups below have an
  // object to work on.
  if (arguments.kind() != json::Value::Kind::Object) arguments = json::Value::object({});
  if (record->input_schema != nullptr) defaults(*record->input_schema, arguments);
  if (tool == "attach_library") {
    const json::Value* name = arguments.find("name");
    if (name != nullptr && name->kind() == json::Value::Kind::String) {
      arguments.set("name", json::Value::string(std::string(js_trim(name->as_string()))));
    }
  }
  const std::shared_ptr<control::LinkState> link = server.link_state();
  auto guard = co_await link->lock.lock();
  if (!guard) co_return std::unexpected(std::string("The tool call was cancelled."));
  // Awaited here, not handed on, because call_locked holds references into this frame and the
  // guard must live until the exchange ends.
  co_return co_await call_locked(link->client, tool, arguments);
}

}  // namespace florn::mcp::assets
