#include "mcp/lib/mcp_server.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "base/json/text_reader.hpp"
#include "mcp/lib/tool_call_check.hpp"
#include "mcp/lib/tool_manifest.hpp"
#include "mcp/lib/tool_result.hpp"

namespace florn::mcp {

namespace mcp_server_detail {

constexpr int kInvalidParams = -32602;
// How much of the client's name a comment reply records, in characters.
constexpr std::size_t kClientNameLimit = 256;
constexpr std::array<std::string_view, 4> kHints = {"readOnlyHint", "destructiveHint", "idempotentHint",
                                                    "openWorldHint"};

ToolRegistry build_registry() {
  // The table lists the groups in the order they are merged.
  ToolRegistry registry;
  for (const ToolSpec& spec : tool_table()) {
    registry.insert_or_assign(std::string(spec.name), ToolEntry{&spec, input_schema(spec)});
  }
  return registry;
}

[[noreturn]] void manifest_fault(std::string_view tool, std::string_view what) {
  throw std::logic_error(fmt::format("tool manifest: {} {}", tool, what));
}

// One annotation member: absent or null is not given; a wrong kind is a fault.
void take_annotation(std::string_view tool, std::string_view name, const json::Value* value,
                     json::Value::Kind kind, std::vector<json::Value::Member>& into) {
  if (value == nullptr || value->is_null()) return;
  if (value->kind() != kind) manifest_fault(tool, fmt::format("has a wrongly typed annotation {}", name));
  into.push_back({std::string(name), *value});
}

// The manifest's "annotations" as the tool annotations: an object, or an
// array of the title and the four hints in that order.
json::Value read_annotations(std::string_view tool, const json::Value* annotations) {
  std::vector<json::Value::Member> members;
  if (annotations != nullptr && annotations->kind() == json::Value::Kind::Object) {
    take_annotation(tool, "title", annotations->find("title"), json::Value::Kind::String, members);
    for (const std::string_view hint : kHints) {
      take_annotation(tool, hint, annotations->find(hint), json::Value::Kind::Bool, members);
    }
    return json::Value::object(std::move(members));
  }
  if (annotations != nullptr && annotations->kind() == json::Value::Kind::Array &&
      annotations->as_array().size() == kHints.size() + 1) {
    const auto& values = annotations->as_array();
    take_annotation(tool, "title", &values[0], json::Value::Kind::String, members);
    for (std::size_t i = 0; i < kHints.size(); ++i) {
      take_annotation(tool, kHints[i], &values[i + 1], json::Value::Kind::Bool, members);
    }
    return json::Value::object(std::move(members));
  }
  manifest_fault(tool, "has no annotations");
}

// Each name's first manifest value: an object whose "name" is that string.
std::map<std::string_view, const json::Value*> manifest_entries(const json::Value::Array& manifest) {
  std::map<std::string_view, const json::Value*> entries;
  for (const json::Value& value : manifest) {
    const json::Value* name = value.find("name");
    if (name != nullptr && name->kind() == json::Value::Kind::String) entries.emplace(name->as_string(), &value);
  }
  return entries;
}

// The first `limit` characters of valid UTF-8 text.
std::string first_chars(std::string text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_char = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_char && chars++ == limit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// Closes whatever connection a tool opened, however its task ends.
struct DropConnection {
  control::ControlClient& client;
  ~DropConnection() { client.drop_connection(); }
};

}  // namespace mcp_server_detail

McpServer::McpServer(control::ControlConfig config)
    : McpServer(std::make_shared<control::LinkState>(std::move(config))) {}

McpServer::McpServer(std::shared_ptr<control::LinkState> link)
    : link_(std::move(link)),
      session_(std::make_shared<control::SessionState>()),
      registry_(mcp_server_detail::build_registry()) {}

McpServer McpServer::with_link(std::shared_ptr<control::EditorLink> link) {
  return McpServer(std::make_shared<control::LinkState>(control::ControlConfig::in_process(), std::move(link)));
}

json::Value ToolRecord::to_json() const {
  std::vector<json::Value::Member> record = {
      {"name", json::Value::string(name)},
      {"inputSchema", *input_schema},
      {"annotations", annotations},
  };
  if (title) record.push_back({"title", json::Value::string(*title)});
  if (description) record.push_back({"description", json::Value::string(*description)});
  return json::Value::object(std::move(record));
}

std::vector<ToolRecord> McpServer::tools() const {
  using namespace mcp_server_detail;
  auto manifest = json::parse(tool_manifest_text());
  if (!manifest || manifest->kind() != json::Value::Kind::Array) manifest_fault("(all)", "is not a JSON array");
  const auto text_member = [](const json::Value& words, std::string_view member) -> std::optional<std::string> {
    const json::Value* text = words.find(member);
    if (text == nullptr || text->kind() != json::Value::Kind::String) return std::nullopt;
    return text->as_string();
  };
  const auto entries = manifest_entries(manifest->as_array());
  std::vector<ToolRecord> list;
  list.reserve(registry_.size());
  // The registry's order is the byte order of the names.
  for (const auto& [name, entry] : registry_) {
    const auto found = entries.find(name);
    if (found == entries.end()) manifest_fault(name, "has no entry");
    const json::Value* words = found->second;
    list.push_back(ToolRecord{name, text_member(*words, "title"), text_member(*words, "description"),
                              read_annotations(name, words->find("annotations")), entry.input_schema});
  }
  return list;
}

json::Value McpServer::list_tools() const {
  json::Value::Array records;
  for (const ToolRecord& tool : tools()) records.push_back(tool.to_json());
  return json::Value::object({{"tools", json::Value::array(std::move(records))}});
}

asio::awaitable<rpc::MethodResult> McpServer::call_tool(json::Value params, rpc::RequestContext context) {
  using namespace mcp_server_detail;
  json::Value name = params.kind() == json::Value::Kind::Object ? params.remove("name") : json::Value();
  if (name.kind() != json::Value::Kind::String) {
    co_return std::unexpected(rpc::RpcError{kInvalidParams, "Invalid params: the tool name is missing"});
  }
  if (name.as_string() == "reply_to_comment") {
    // Recorded before anything is checked, so a refused call records it too.
    auto guard = co_await session_->lock.lock();
    if (!guard) co_return std::unexpected(rpc::RpcError{kInvalidParams, "cancelled"});
    session_->client = first_chars(std::move(context.client_name), kClientNameLimit);
  }
  json::Value arguments = params.remove("arguments");
  std::optional<json::Value> given;
  if (!arguments.is_null()) given = std::move(arguments);
  co_return co_await run_tool_call(name.as_string(), std::move(given));
}

asio::awaitable<rpc::MethodResult> McpServer::run_tool_call(std::string name, std::optional<json::Value> arguments) {
  using namespace mcp_server_detail;
  std::shared_ptr<const json::Value> schema;
  for (ToolRecord& tool : tools()) {
    if (tool.name == name) {
      schema = std::move(tool.input_schema);
      break;
    }
  }
  if (schema == nullptr) co_return std::unexpected(rpc::RpcError{kInvalidParams, fmt::format("No such tool: {}", name)});
  json::Value object = arguments ? std::move(*arguments) : json::Value::object({});
  const params::Messages lines = check_tool_arguments(name, object, *schema);
  if (!lines.empty()) co_return tool_result(std::unexpected(refusal_text(name, lines)));
  co_return co_await call_tool_by_name(std::move(name), std::move(object));
}

asio::awaitable<rpc::MethodResult> McpServer::call_tool_by_name(std::string name, json::Value arguments) {
  using namespace mcp_server_detail;
  const ToolSpec* spec = find_tool(name);
  if (spec == nullptr) co_return std::unexpected(rpc::RpcError{kInvalidParams, "Unknown tool"});
  if (spec->decode != nullptr) {
    auto decoded = spec->decode(arguments);
    if (!decoded) {
      co_return tool_result(
          std::unexpected(fmt::format("failed to deserialize parameters: {}", decoded.error().message())));
    }
    arguments = std::move(*decoded);
  }
  if (spec->handler != nullptr) co_return co_await spec->handler(*this, std::move(arguments));
  co_return co_await refuse_unbuilt(spec->name);
}

asio::awaitable<json::Value> McpServer::refuse_unbuilt(std::string_view tool) {
  const std::string refusal = fmt::format("{} cannot run yet: this build of Florn does not carry its call path.", tool);
  auto guard = co_await link_->lock.lock();
  if (!guard) co_return tool_result(std::unexpected(refusal));
  control::ControlClient& client = link_->client;
  if (client.link() != nullptr) co_return tool_result(std::unexpected(refusal));
  const mcp_server_detail::DropConnection closes{client};
  auto connected = co_await client.connect();
  if (!connected) co_return tool_result(std::unexpected(std::move(connected.error())));
  co_return tool_result(std::unexpected(refusal));
}

rpc::MethodHandler McpServer::handler() {
  return [this](std::string method, json::Value params, rpc::RequestContext context)
             -> asio::awaitable<rpc::MethodResult> {
    if (method == "tools/list") co_return list_tools();
    co_return co_await call_tool(std::move(params), std::move(context));
  };
}

std::expected<void, std::string> run_stdio() {
  auto config = control::ControlConfig::from_env();
  if (!config) return std::unexpected(std::move(config.error()));
  McpServer server(std::move(*config));
  return rpc::serve_stdio(STDIN_FILENO, STDOUT_FILENO, server.handler());
}

}  // namespace florn::mcp
