// The three operations the tools call under the link lock: learn the
// project version, send a typed request, send a caller-encoded mutation.
// They serve the in-process link and the control port alike.

#include <variant>

#include "base/text/format.hpp"
#include "mcp/control/control_client.hpp"
#include "mcp/session/argument_values.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::control {
namespace {

constexpr std::string_view kNoContext = "The editor did not report its project context before a mutation.";
// Has to match the start of what refusal_text writes, because observe tells a refusal from other
// failures by this text alone.
constexpr std::string_view kRefusedPrefix = "The editor refused:";

protocol::Request context_query(bool use_roots) {
  if (use_roots) return protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Roots{}}};
  return protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}};
}

bool answers_query(const protocol::Reply& reply, bool use_roots) {
  if (use_roots) return std::holds_alternative<protocol::Reply::ProjectRoots>(reply.value);
  return std::holds_alternative<protocol::Reply::Project>(reply.value);
}

// Opening and creating a project work before any project is open.
bool opens_project(const protocol::Request& request) {
  const auto* project = std::get_if<protocol::Project>(&request.value);
  if (project == nullptr) return false;
  return std::holds_alternative<protocol::Project::Open>(project->value) ||
         std::holds_alternative<protocol::Project::New>(project->value);
}

std::string refusal(const protocol::Reply::Refused& refused) { return refusal_text(refused.message); }

}  // namespace

// Swaps just the exact message `stale project version` for the longer advice; `locked` comes out
// as `The editor refused: locked`.
std::string refusal_text(std::string_view message) {
  if (message == "stale project version") return std::string(kStaleVersionRefusal);
  return fmt::format("The editor refused: {}", message);
}

// Over a link, a held version ends the call with nothing sent. Over the port, connect runs first
// even when a version is held, and every failure drops the connection, a refusal of the query
// included.
asio::awaitable<std::expected<void, std::string>> ControlClient::project_context(bool use_roots) {
  if (link_ != nullptr) {
    if (version_) co_return std::expected<void, std::string>{};
    auto answer = co_await link_->send(context_query(use_roots), std::nullopt);
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    version_ = answer->version;
    co_return std::expected<void, std::string>{};
  }
  auto connected = co_await connect();
  if (!connected) {
    drop_connection();
    co_return std::unexpected(std::move(connected.error()));
  }
  if (version_) co_return std::expected<void, std::string>{};
  auto answer = co_await request(context_query(use_roots));
  if (!answer) {
    drop_connection();
    co_return std::unexpected(std::move(answer.error()));
  }
  // A reply of another kind is an error even though it carried a version: Roots must bring
  // ProjectRoots, ProjectInfo must bring Project.
  if (!answers_query(answer->reply, use_roots)) {
    drop_connection();
    co_return std::unexpected(std::string(kNoContext));
  }
  co_return std::expected<void, std::string>{};
}

asio::awaitable<std::expected<VersionedReply, std::string>> ControlClient::observe(protocol::Request sent) {
  if (link_ != nullptr) {
    // A read goes out with whatever version is held, possibly none, but a mutation needs one
    // first. If the query answers with revision 4, the mutation is sent with 4 and the version in
    // its own reply then replaces it.
    if (sent.is_mutation() && !version_) {
      auto query = co_await link_->send(context_query(false), std::nullopt);
      if (!query) co_return std::unexpected(std::move(query.error()));
      version_ = query->version;
    }
    auto answer = co_await link_->send(std::move(sent), version_);
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    // Stored before the refusal test, since a refused request also reports the current version and
    // the next send must carry it.
    version_ = answer->version;
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&answer->reply.value)) {
      co_return std::unexpected(refusal(*refused));
    }
    co_return std::move(*answer);
  }
  auto outcome = co_await observe_over_port(sent);
  // A refusal leaves the connection in step; anything else may not.
  if (!outcome && !outcome.error().starts_with(kRefusedPrefix)) drop_connection();
  co_return outcome;
}

asio::awaitable<std::expected<VersionedReply, std::string>> ControlClient::mutate(std::string line) {
  // A link takes typed requests, so an encoded line is turned down before anything is sent and
  // version_ stays as it was.
  if (link_ != nullptr) co_return std::unexpected(std::string("The editor refused: invalid request envelope"));
  auto outcome = co_await mutate_over_port(std::move(line));
  // Unlike observe, this drops the connection on a refusal too.
  if (!outcome) drop_connection();
  co_return outcome;
}

asio::awaitable<std::expected<VersionedReply, std::string>> ControlClient::observe_over_port(
    const protocol::Request& sent) {
  auto connected = co_await connect();
  if (!connected) co_return std::unexpected(std::move(connected.error()));
  // Reads skip this step. For Open and New the context query is Roots, as no project may be open
  // yet.
  if (sent.is_mutation()) {
    auto context = co_await project_context(opens_project(sent));
    if (!context) co_return std::unexpected(std::move(context.error()));
  }
  co_return co_await request(sent);
}

asio::awaitable<std::expected<VersionedReply, std::string>> ControlClient::mutate_over_port(std::string line) {
  auto connected = co_await connect();
  if (!connected) co_return std::unexpected(std::move(connected.error()));
  // The envelope below dereferences version_, so one must be held by then; request stores the
  // version its reply carries.
  if (!version_) {
    auto query = co_await request(context_query(false));
    if (!query) co_return std::unexpected(std::move(query.error()));
  }
  constexpr char US = protocol::kUnitSeparator;
  // With revision 1 and the line `rename`, the fields are mutate, session, document, 1 and rename.
  // The line is appended as it came, so separators inside it simply continue the list of fields.
  const std::string envelope = fmt::format("mutate{}{}{}{}{}{}{}{}", US, version_->session.to_string(), US,
                                           version_->document, US, version_->revision, US, line);
  auto reply_line = co_await round_trip(protocol::escape_line(envelope), "answer the request");
  if (!reply_line) co_return std::unexpected(std::move(reply_line.error()));
  const std::string text = protocol::unescape_line(*reply_line);
  // Tested before decoding, so that a reply without this prefix, such as a bare `no`, is quoted in
  // the error.
  if (!text.starts_with("result\x1f")) {
    co_return std::unexpected(fmt::format("not a versioned result: {}", session::json_quote_text(text)));
  }
  auto result = protocol::decode_control_result(text);
  auto* versioned = std::get_if<protocol::ControlResult::Versioned>(&result.value);
  if (versioned == nullptr) co_return std::unexpected(std::string("Invalid Florn control reply."));
  // Kept for a refusal as well, as in observe.
  version_ = versioned->version;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&versioned->reply.value)) {
    co_return std::unexpected(refusal(*refused));
  }
  co_return VersionedReply{std::move(versioned->reply), versioned->version};
}

}  // namespace florn::mcp::control
