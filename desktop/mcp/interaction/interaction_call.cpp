#include "mcp/interaction/interaction_call.hpp"

#include <optional>
#include <string>
#include <utility>

#include "mcp/interaction/answers.hpp"
#include "mcp/control/control_client.hpp"
#include "mcp/interaction/request_text.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/readback/values_json.hpp"
#include "protocol/codec/request.hpp"

namespace florn::mcp::interaction {

namespace {

using control::VersionedReply;

json::Value message_answer(std::string message, const protocol::ProjectVersion& version) {
  return json::Value::object({{"message", json::Value::string(std::move(message))},
                              {"version", readback::version(version)}});
}

bool acknowledged(const VersionedReply& reply) { return std::holds_alternative<protocol::Reply::Ok>(reply.reply.value); }

// One line of a person's input (a key, a click, the pointer, a scroll): a
// decoded line as its request, any other raw in a mutate envelope. Input
// is not made from what the client last read, yet the editor moves the
// revision on by itself (a typing run commits 750 ms after its last key),
// so a refusal for a stale version, which applied nothing and carried the
// current version, is sent once more with that version.
asio::awaitable<std::expected<VersionedReply, std::string>> send_input(control::ControlClient& client,
                                                                        const std::string& line) {
  std::expected<VersionedReply, std::string> reply = std::unexpected(std::string());
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto decoded = protocol::Request::decode(line);
    if (decoded) {
      reply = co_await client.observe(std::move(*decoded));
    } else {
      reply = co_await client.mutate(line);
    }
    if (reply || reply.error() != control::kStaleVersionRefusal) break;
  }
  co_return reply;
}

// The answer a reply gives when it follows the reply's kind.
ToolOutcome answer_by_reply(const VersionedReply& reply) {
  if (const auto* prototype = std::get_if<protocol::Reply::Prototype>(&reply.reply.value)) {
    json::Value answer = prototype_answer(*prototype->snapshot);
    answer.set("version", readback::version(reply.version));
    return answer;
  }
  if (const auto* recovery = std::get_if<protocol::Reply::Recovery>(&reply.reply.value)) {
    json::Value answer = recovery_answer(recovery->rows);
    answer.set("version", readback::version(reply.version));
    return answer;
  }
  return read_reply(reply.reply, reply.version);
}

// Sends each key event in turn, each awaited before the next; a line the
// protocol's decoder refuses travels raw in a mutate envelope.
asio::awaitable<std::expected<VersionedReply, std::string>> send_keys(control::ControlClient& client,
                                                                      std::vector<std::string> lines) {
  std::optional<VersionedReply> last;
  for (const std::string& line : lines) {
    std::expected<VersionedReply, std::string> reply = co_await send_input(client, line);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    if (!acknowledged(*reply)) co_return std::unexpected(std::string(kExpectedAcknowledgement));
    last = std::move(*reply);
  }
  co_return std::move(*last);
}

}  // namespace

asio::awaitable<ToolOutcome> call(McpServer& server, std::string_view tool, json::Value arguments) {
  auto plan = plan_call(tool, arguments);
  if (!plan) co_return std::unexpected(std::move(plan.error()));
  const std::shared_ptr<control::LinkState> link = server.link_state();
  auto guard = co_await link->lock.lock();
  if (!guard) co_return std::unexpected(std::string("cancelled"));
  control::ControlClient& client = link->client;
  if (plan->key_sequence) {
    auto last = co_await send_keys(client, std::move(plan->lines));
    if (!last) co_return std::unexpected(std::move(last.error()));
    co_return message_answer(std::move(plan->message), last->version);
  }
  auto decoded = protocol::Request::decode(plan->lines.front());
  if (!decoded) co_return std::unexpected(std::string(kBrokenRequest));
  std::expected<VersionedReply, std::string> reply = std::unexpected(std::string());
  if (plan->input) {
    reply = co_await send_input(client, plan->lines.front());
  } else {
    reply = co_await client.observe(std::move(*decoded));
  }
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (plan->answer == AnswerKind::Message) {
    if (!acknowledged(*reply)) co_return std::unexpected(std::string(kExpectedAcknowledgement));
    co_return message_answer(std::move(plan->message), reply->version);
  }
  co_return answer_by_reply(*reply);
}

asio::awaitable<json::Value> run_tool(McpServer& server, std::string_view tool, json::Value arguments) {
  ToolOutcome outcome = co_await call(server, tool, std::move(arguments));
  if (tool == "adopt_recovery") co_return document_replacing_result(std::move(outcome));
  co_return tool_result(std::move(outcome));
}

}  // namespace florn::mcp::interaction
