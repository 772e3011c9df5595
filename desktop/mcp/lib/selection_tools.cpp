// select_nodes and activate_scene: a command and its read-back under one
// hold of the link lock, so no other exchange comes between them.

#include <utility>
#include <vector>

#include "mcp/lib/document_tools.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/lib/scene_activation.hpp"
#include "mcp/lib/tool_handles.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp {

namespace selection_tools_detail {

using namespace tool_texts;

constexpr std::string_view kNoSceneList = "Expected a stable scene listing from the editor";

using Sent = std::expected<control::VersionedReply, std::string>;

// Nothing for an acknowledgement; else the refusal.
std::optional<std::string> refusal_unless_acknowledged(const Sent& sent) {
  // A failed exchange is tested first, since there is no reply to look into then; its message is
  // passed on unchanged.
  if (!sent) return sent.error();
  if (!std::holds_alternative<protocol::Reply::Ok>(sent->reply.value)) return std::string(kNotAcknowledged);
  return std::nullopt;
}

// The scene list of a "scenes" reply, or the refusal.
std::expected<protocol::Reply::SceneList, std::string> scene_list_of(Sent sent) {
  if (!sent) return std::unexpected(std::move(sent.error()));
  // The pointer refers into the by-value parameter, so the list is moved out before the function
  // returns.
  auto* list = std::get_if<protocol::Reply::SceneList>(&sent->reply.value);
  if (list == nullptr) return std::unexpected(std::string(kNoSceneList));
  return std::move(*list);
}


// Lists the scenes, sends the open command, then lists them again. The acknowledgement alone is
// not taken as success: the second list must show the requested index as open. The result's name,
// handle and 3D flag come from the first list, its version from the second.
asio::awaitable<ToolOutcome> activate(McpServer& server, std::uint64_t index) {
  auto guard = co_await server.link_state()->lock.lock();
  if (!guard) co_return std::unexpected(std::string(kWithdrawn));
  control::ControlClient& client = server.link_state()->client;
  // Requests are named before they are sent: a temporary in the awaited
  // expression is destroyed twice by this compiler.
  protocol::Request scenes{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}};
  // Passed as a copy, because the same request is sent again after the command; only the second
  // use moves it.
  Sent first = co_await client.observe(scenes);
  auto before = scene_list_of(std::move(first));
  if (!before) co_return std::unexpected(std::move(before.error()));
  // Keeps the row access below in range and stops the command from being sent. With two rows,
  // index 1 is the last one accepted and 2 is refused with the list of rows.
  if (index >= before->rows.size()) co_return std::unexpected(missing_scene_message(index, before->rows));
  const protocol::SceneHandleRow kept = before->rows[index];
  protocol::Request open{protocol::Command{protocol::Command::Scene{index}}};
  const Sent opened = co_await client.observe(std::move(open));
  if (auto refused = refusal_unless_acknowledged(opened)) co_return std::unexpected(std::move(*refused));
  Sent listed = co_await client.observe(std::move(scenes));
  if (!listed) co_return std::unexpected(std::move(listed.error()));
  // Read before listed is moved into scene_list_of on the next line.
  const protocol::ProjectVersion version = listed->version;
  auto after = scene_list_of(std::move(listed));
  if (!after) co_return std::unexpected(std::move(after.error()));
  const auto open_at = open_scene_row(*after);
  // An empty optional never equals a number, so this one test refuses both when no scene is open
  // and when another one is. The position found goes into the message, which words the two cases
  // differently.
  if (open_at != index) co_return std::unexpected(scene_not_opened_message(index, kept.name, open_at));
  co_return json::Value::object({
      {"active", json::Value::unsigned_integer(index)},
      {"handle", json::Value::string(kept.id.uuid().to_string())},
      {"name", json::Value::string(kept.name)},
      {"threeD", json::Value::boolean(kept.three_d)},
      {"version", readback::version(version)},
  });
}

// All handles are parsed before the lock is taken, so one bad handle refuses the whole call and no
// part of the selection is sent. An empty list still sends a Select, with no nodes in it.
asio::awaitable<ToolOutcome> select_and_read_back(McpServer& server, const params::Select& record) {
  std::vector<domain::NodeId> nodes;
  nodes.reserve(record.nodes.size());
  for (const params::Handle& handle : record.nodes) {
    auto node = parse_handle(handle.text, HandleKind::Node);
    if (!node) co_return std::unexpected(std::move(node.error()));
    nodes.push_back(domain::NodeId::from_uuid(*node));
  }
  auto guard = co_await server.link_state()->lock.lock();
  if (!guard) co_return std::unexpected(std::string(kWithdrawn));
  control::ControlClient& client = server.link_state()->client;
  protocol::Request select{protocol::Command{protocol::Command::Select{std::move(nodes)}}};
  const Sent selected = co_await client.observe(std::move(select));
  if (auto refused = refusal_unless_acknowledged(selected)) co_return std::unexpected(std::move(*refused));
  // The answer is the selection the editor reports after the command, not an echo of the handles
  // that were passed in.
  protocol::Request selection{protocol::ReadRequest{protocol::ReadRequest::Selection{}}};
  Sent read = co_await client.observe(std::move(selection));
  if (!read) co_return std::unexpected(read.error());
  // The reply is moved out while the version is read from a different member, so the two arguments
  // do not disturb each other.
  co_return read_reply(std::move(read->reply), read->version);
}

}  // namespace selection_tools_detail

using namespace selection_tools_detail;

// The record is a local of this coroutine and the helper is awaited at once, so the reference
// passed to it stays valid across the helper's suspensions.
asio::awaitable<json::Value> select_nodes(McpServer& server, json::Value arguments) {
  const auto record = record_of<params::Select>(arguments);
  co_return tool_result(co_await select_and_read_back(server, record));
}

asio::awaitable<json::Value> activate_scene(McpServer& server, json::Value arguments) {
  const auto record = record_of<params::Activate>(arguments);
  co_return tool_result(co_await activate(server, record.index));
}

}  // namespace florn::mcp
