// The comment tools: list_comments reads through `read_call`; resolve and
// reply change the document, each under one hold of the link lock, the
// reply preceded by the caller's name when one was recorded.

#include <optional>
#include <string>
#include <utility>

#include "mcp/comments/comment_records.hpp"
#include "mcp/lib/document_tools.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/tool_handles.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp {

namespace comment_tools_detail {

using namespace tool_texts;

constexpr std::string_view kBlankReply = "Reply text is empty; provide non-empty text.";


// {"version": V} for an acknowledgement; else the refusal.
ToolOutcome acknowledged(std::expected<control::VersionedReply, std::string> sent) {
  if (!sent) return std::unexpected(std::move(sent.error()));
  if (!std::holds_alternative<protocol::Reply::Ok>(sent->reply.value)) {
    return std::unexpected(std::string(kNotAcknowledged));
  }
  return json::Value::object({{"version", readback::version(sent->version)}});
}

}  // namespace comment_tools_detail

using namespace comment_tools_detail;

asio::awaitable<json::Value> list_comments(McpServer& server, json::Value arguments) {
  const auto record = record_of<comments::ListComments>(arguments);
  protocol::ReadRequest::Comments query;
  query.state = std::string(comments::state_word(record.state.value_or(session_params::State::Open)));
  if (record.scene) {
    // The schema holds the scene to the UUID form.
    auto scene = parse_handle(record.scene->text, HandleKind::Scene);
    if (!scene) co_return tool_result(std::unexpected(std::move(scene.error())));
    query.scene = domain::SceneId::from_uuid(*scene);
  }
  protocol::ReadRequest read{std::move(query)};
  co_return tool_result(co_await read_call(server, std::move(read)));
}

asio::awaitable<json::Value> resolve_comment(McpServer& server, json::Value arguments) {
  const auto record = record_of<comments::ResolveComment>(arguments);
  // The schema holds the handle to the UUID form; a call that skipped the
  // check is refused before the lock.
  auto comment = parse_handle(record.comment.text, HandleKind::Comment);
  if (!comment) co_return tool_result(std::unexpected(std::move(comment.error())));
  auto guard = co_await server.link_state()->lock.lock();
  if (!guard) co_return tool_result(std::unexpected(std::string(kNotAcknowledged)));
  protocol::Request request{protocol::Request::CommentResolve{*comment, record.resolved.value_or(true)}};
  auto sent = co_await server.link_state()->client.observe(std::move(request));
  co_return tool_result(acknowledged(std::move(sent)));
}

asio::awaitable<json::Value> reply_to_comment(McpServer& server, json::Value arguments) {
  auto record = record_of<comments::ReplyComment>(arguments);
  if (is_blank_text(record.text)) co_return tool_result(std::unexpected(std::string(kBlankReply)));
  auto comment = parse_handle(record.comment.text, HandleKind::Comment);
  if (!comment) co_return tool_result(std::unexpected(std::move(comment.error())));
  std::optional<std::string> client_name;
  {
    auto session = co_await server.session_state()->lock.lock();
    if (!session) co_return tool_result(std::unexpected(std::string(kNotAcknowledged)));
    client_name = server.session_state()->client;
  }
  auto guard = co_await server.link_state()->lock.lock();
  if (!guard) co_return tool_result(std::unexpected(std::string(kNotAcknowledged)));
  control::ControlClient& client = server.link_state()->client;
  if (client_name) {
    // Named before sending: this compiler destroys a temporary in the
    // awaited expression twice.
    protocol::Request identify{protocol::Request::Client{*client_name}};
    auto named = acknowledged(co_await client.observe(std::move(identify)));
    if (!named) co_return tool_result(std::move(named));
  }
  protocol::Request request{protocol::Request::CommentReply{
      *comment, std::move(record.text), record.activity.value_or(std::vector<std::string>{})}};
  co_return tool_result(acknowledged(co_await client.observe(std::move(request))));
}

}  // namespace florn::mcp
