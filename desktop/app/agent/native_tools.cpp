/*
 * Offers the MCP server's tools to the agent without leaving the process. For each call,
 * NativeTools builds a new server around a Link, and the server sends its requests through
 * Link::send, which posts them to the window and polls for the reply. The server's JSON answer
 * then goes through convert, which turns each content item into one part and stores images within
 * shared limits. Listing uses the same kind of server, with no undo group, and translates its tool
 * records into descriptors.
 */
#include "app/agent/native_tools.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "base/json/members.hpp"
#include "base/text/base64.hpp"
#include "base/text/format.hpp"
#include "mcp/lib/mcp_server.hpp"

namespace florn::app::agent {

namespace {

using application::agent::ToolDescriptor;
using application::agent::ToolKind;
using application::agent::ToolPart;
using application::agent::ToolResult;

// The size is written out, so adding a name means raising it. A size larger than the list would
// compile and leave empty names at the end.
constexpr std::array<std::string_view, 15> kCoreTools = {
    "undo",          "get_state",   "get_nodes",     "move_node",    "screenshot",
    "list_scenes",   "create_text", "resize_node",   "delete_node",  "select_nodes",
    "create_frame",  "get_selection", "set_node_fill", "set_text_spans", "set_auto_layout"};

constexpr std::array<std::string_view, 7> kApprovedByName = {
    "new_project", "save_project", "open_project", "delete_scene", "adopt_recovery", "attach_library",
    "discard_recovery"};

// Just a boolean true counts. A missing hint, a hint of another type or annotations that are not
// an object all make the tool an edit.
bool read_only(const json::Value& annotations) {
  if (annotations.kind() != json::Value::Kind::Object) return false;
  const json::Value* hint = annotations.find("readOnlyHint");
  return hint != nullptr && hint->kind() == json::Value::Kind::Bool && hint->as_bool();
}

ToolPart text_part(std::string_view text) { return ToolPart{ToolPart::Text{std::string(text)}}; }

}  // namespace

bool is_core_tool(std::string_view name) {
  return std::find(kCoreTools.begin(), kCoreTools.end(), name) != kCoreTools.end();
}

// The prefixes include the underscore and case matters: export_png needs approval, while exportpng
// and Export_png do not. A new tool with either prefix is covered without touching the table.
bool tool_requires_approval(std::string_view name) {
  return name.starts_with("export_") || name.starts_with("import_") ||
         std::find(kApprovedByName.begin(), kApprovedByName.end(), name) != kApprovedByName.end();
}

// ------------------------------------------------------------------- link

std::string Link::debug_description() const {
  return fmt::format("Link {{ group: {}, poll_ms: {} }}", group_ ? fmt::format("\"{}\"", *group_) : "none",
                     poll_.count());
}

asio::awaitable<std::expected<mcp::control::VersionedReply, std::string>> Link::send(
    protocol::Request request, std::optional<protocol::ProjectVersion> version) {
  // Copied first because version is moved into the post, and a reply without a version still needs
  // it below.
  const std::optional<protocol::ProjectVersion> observed = version;
  auto posted = control_.post(std::move(request), std::move(version), group_);
  if (!posted) co_return std::unexpected(std::move(posted.error()));
  protocol::PendingReply pending = std::move(*posted);
  // Waiting on a timer between polls gives the thread back to the executor, so other work on the
  // context can go on.
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    auto outcome = pending.try_take();
    if (outcome) {
      auto& value = outcome->value;
      if (auto* versioned = std::get_if<protocol::ControlOutcome::Versioned>(&value)) {
        co_return mcp::control::VersionedReply{std::move(versioned->reply), versioned->version};
      }
      // A plain answer carries no version: the one the request was sent
      // with (or the turn's) stands.
      const protocol::ProjectVersion kept = observed.value_or(control_.binding().value_or(protocol::ProjectVersion{}));
      if (auto* plain = std::get_if<protocol::ControlOutcome::Plain>(&value)) {
        co_return mcp::control::VersionedReply{std::move(plain->reply), kept};
      }
      // The one alternative left after the two checks; std::get throws if the variant ever holds
      // another.
      co_return mcp::control::VersionedReply{std::move(std::get<protocol::ControlOutcome::Final>(value).reply), kept};
    }
    // Other errors mean that no answer has come yet, so the loop goes on. After a disconnect none
    // can come.
    if (outcome.error() == base::RecvError::Disconnected) co_return std::unexpected(std::string(protocol::kEditorClosed));
    timer.expires_after(poll_);
    // as_tuple delivers a cancelled wait as an error value, not as an exception.
    const auto [error] = co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    if (error) {
      // Cancelling the coroutine ends the send; a wait that failed for another reason just leads
      // to the next poll.
      const auto state = co_await asio::this_coro::cancellation_state;
      if (state.cancelled() != asio::cancellation_type::none) co_return std::unexpected(std::string("cancelled"));
    }
  }
}

// ------------------------------------------------------------------ tools

std::string NativeTools::debug_description() const {
  return fmt::format("NativeTools {{ images: {} }}", images_ ? images_->debug_description() : "none");
}

// The link keeps the group for its whole life, so every request made during one tool call carries
// the same undo group.
mcp::McpServer NativeTools::server(std::optional<std::string> group) const {
  return mcp::McpServer::with_link(std::make_shared<Link>(control_, std::move(group), poll_));
}

std::vector<ToolDescriptor> NativeTools::list() const {
  const mcp::McpServer bound = server(std::nullopt);
  std::vector<ToolDescriptor> out;
  for (const mcp::ToolRecord& tool : bound.tools()) {
    ToolDescriptor d;
    d.kind = read_only(tool.annotations) ? ToolKind::Read : ToolKind::Edit;
    d.name = tool.name;
    d.description = tool.description.value_or("");
    // A tool without a schema is listed with an empty object, so readers of the descriptor need
    // not handle a missing one.
    d.schema = tool.input_schema ? *tool.input_schema : json::Value::object({});
    d.core = is_core_tool(tool.name);
    d.requires_approval = tool_requires_approval(tool.name);
    d.text_budget_bytes = ToolDescriptor::default_text_budget_bytes;
    d.image_budget_pixels = ToolDescriptor::default_image_budget_pixels;
    out.push_back(std::move(d));
  }
  return out;
}

asio::awaitable<ToolResult> NativeTools::call(std::string name, json::Value arguments,
                                              std::optional<std::string> undo_group) const {
  // The screenshot's width, unless the call frames a node or names one.
  if (name == "screenshot" && arguments.kind() == json::Value::Kind::Object && arguments.find("frame") == nullptr &&
      arguments.find("maxWidth") == nullptr) {
    arguments.set("maxWidth", json::Value::unsigned_integer(1920));
  }
  // Anything but an object is called as the empty object. This comes after the width default, so
  // {} gets maxWidth 1920 while null reaches the server with no width at all.
  json::Value object = arguments.kind() == json::Value::Kind::Object ? std::move(arguments) : json::Value::object({});
  // A local of this coroutine, so the server stays alive until the awaited call has finished.
  mcp::McpServer bound = server(std::move(undo_group));
  // Named before it is awaited: GCC 12 mishandles temporaries inside a
  // co_await expression.
  auto calling = bound.run_tool_call(name, std::move(object));
  auto outcome = co_await std::move(calling);
  // The server gave no outcome, as for an unknown tool name; the agent gets a fixed error text in
  // its place.
  if (!outcome) co_return ToolResult{{text_part(kToolArgumentsUnusable)}, true};
  json::Value value = std::move(static_cast<json::Value&>(*outcome));
  auto converting = convert(std::move(value));
  co_return co_await std::move(converting);
}

asio::awaitable<ToolResult> NativeTools::convert(json::Value outcome) const {
  ToolResult result;
  const json::Value* flag = outcome.find("isError");
  result.is_error = flag != nullptr && flag->kind() == json::Value::Kind::Bool && flag->as_bool();
  const json::Value* content = outcome.find("content");
  // Without a content array the result has no parts but still carries the error flag.
  if (content == nullptr || content->kind() != json::Value::Kind::Array) co_return result;

  std::uint64_t budget = kImagePixelLimit;
  std::size_t images = 0;
  for (const json::Value& item : content->as_array()) {
    const std::optional<std::string_view> type = json::string_member(item, "type");
    if (type.has_value() && *type == "text") {
      const std::optional<std::string_view> text = json::string_member(item, "text");
      result.parts.push_back(text_part(std::string(text.value_or(""))));
      continue;
    }
    // An item without a type takes this path too. Each item yields exactly one part, so the parts
    // keep the order and number of the content.
    if (!type || *type != "image") {
      result.parts.push_back(text_part(kUnsupportedContent));
      continue;
    }
    // Counted before the image is checked, so a refused one uses up a place too: after one JPEG,
    // just three of four following PNGs can be kept.
    ++images;
    const std::optional<std::string_view> mime = json::string_member(item, "mimeType");
    const std::optional<std::string_view> data = json::string_member(item, "data");
    std::optional<ToolPart::Image> kept;
    // Without an image store each image falls through to the omitted text, and the call itself
    // still succeeds.
    if (images <= kImagesPerCall && budget > 0 && mime.has_value() && *mime == "image/png" && data.has_value() &&
        images_ != nullptr) {
      if (auto png = base::base64_decode_strict(*data)) {
        auto storing = images_->store(std::move(*png), budget);
        auto stored = co_await std::move(storing);
        if (stored) kept = std::move(*stored);
      }
    }
    if (!kept) {
      result.parts.push_back(text_part(kImageOmitted));
      continue;
    }
    // Widened before multiplying so that large sizes do not overflow.
    const std::uint64_t used = std::uint64_t{kept->width} * kept->height;
    // Stops at zero, since an unsigned subtraction would wrap to a huge budget. With 100 pixels
    // left, a 10 × 10 image brings it to 0 and later images are omitted.
    budget = used >= budget ? 0 : budget - used;
    result.parts.push_back(ToolPart{std::move(*kept)});
  }
  co_return result;
}

}  // namespace florn::app::agent
