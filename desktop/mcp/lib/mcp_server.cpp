#include "mcp/lib/mcp_server.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <stdexcept>

#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"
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
                     json::Value::Kind kind, json::Value::Object& into) {
  if (value == nullptr || value->is_null()) return;
  if (value->kind() != kind) manifest_fault(tool, fmt::format("has a wrongly typed annotation {}", name));
  into.push_back({std::string(name), *value});
}

// The manifest's "annotations" as the tool annotations: an object, or an
// array of the title and the four hints in that order.
json::Value read_annotations(std::string_view tool, const json::Value* annotations) {
  json::Value::Object members;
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

// One manifest value as read in place: its "name" when that is a string,
// and the source texts of the members a tool record takes (empty when the
// value has no such member or is not an object).
struct ManifestEntry {
  std::optional<std::string> name;
  std::string_view title;
  std::string_view description;
  std::string_view annotations;
};

[[noreturn]] void malformed_manifest(const json::Error& error) {
  manifest_fault("(all)", fmt::format("is not a JSON array: {}", error.message()));
}

template <typename T>
T checked(std::expected<T, json::Error> result) {
  if (!result) malformed_manifest(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Reads the whole manifest text as one JSON array, without building its
// tree: every value is checked as JSON, and only the members a tool record
// takes are kept, as their source texts. A text that is not one JSON array
// is a programming fault.
std::vector<ManifestEntry> read_manifest(std::string_view text) {
  json::TextReader reader(text);
  std::vector<ManifestEntry> entries;
  entries.reserve(160);
  if (reader.peek_after_whitespace() != '[') manifest_fault("(all)", "is not a JSON array");
  checked(reader.enter());
  reader.bump();
  bool first_element = true;
  while (checked(reader.has_next_element(first_element))) {
    ManifestEntry& entry = entries.emplace_back();
    if (reader.peek_after_whitespace() != '{') {
      checked(reader.skip_value());
      continue;
    }
    checked(reader.enter());
    reader.bump();
    bool first_member = true;
    // Where a name repeats in an object, the last one counts, as in a tree.
    while (const auto key = checked(reader.next_key(first_member))) {
      enum class Kept { None, Name, Title, Description, Annotations };
      const Kept kept = *key == "name"          ? Kept::Name
                        : *key == "title"       ? Kept::Title
                        : *key == "description" ? Kept::Description
                        : *key == "annotations" ? Kept::Annotations
                                                : Kept::None;
      checked(reader.parse_colon());
      switch (kept) {
        case Kept::None:
          checked(reader.skip_value());
          break;
        case Kept::Name:
          if (reader.peek_after_whitespace() == '"') {
            reader.bump();
            entry.name = std::string(checked(reader.parse_string()));
          } else {
            entry.name.reset();
            checked(reader.skip_value());
          }
          break;
        case Kept::Title:
          entry.title = checked(reader.capture_value());
          break;
        case Kept::Description:
          entry.description = checked(reader.capture_value());
          break;
        case Kept::Annotations:
          entry.annotations = checked(reader.capture_value());
          break;
      }
    }
    reader.leave();
    checked(reader.end_object());
  }
  reader.leave();
  checked(reader.end_array());
  checked(reader.finish());
  return entries;
}

// A member's source text as a string when it is one.
std::optional<std::string> text_member(std::string_view source) {
  if (!source.starts_with('"')) return std::nullopt;
  auto value = json::parse(source);
  if (!value) malformed_manifest(value.error());
  return std::string(value->as_string());
}

// The record of the registration `entry` named `name`, joined with its
// manifest value.
ToolRecord joined_record(const std::string& name, const ToolEntry& entry, const ManifestEntry& words) {
  std::optional<json::Value> annotations;
  if (!words.annotations.empty()) {
    auto parsed = json::parse(words.annotations);
    if (!parsed) malformed_manifest(parsed.error());
    annotations = std::move(*parsed);
  }
  return ToolRecord{name, text_member(words.title), text_member(words.description),
                    read_annotations(name, annotations ? &*annotations : nullptr), entry.input_schema};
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

}  // namespace mcp_server_detail

McpServer::McpServer(control::ControlConfig config)
    : McpServer(std::make_shared<control::LinkState>(std::move(config))) {}

McpServer::McpServer(std::shared_ptr<control::LinkState> link)
    : link_(std::move(link)),
      session_(std::make_shared<control::SessionState>()),
      registry_(mcp_server_detail::build_registry()),
      list_(build_tool_list(registry_)) {}

McpServer McpServer::with_link(std::shared_ptr<control::EditorLink> link) {
  return McpServer(std::make_shared<control::LinkState>(control::ControlConfig::in_process(), std::move(link)));
}

json::Value ToolRecord::to_json() const {
  json::Value::Object record = {
      {"name", json::Value::string(name)},
      {"inputSchema", *input_schema},
      {"annotations", annotations},
  };
  if (title) record.push_back({"title", json::Value::string(*title)});
  if (description) record.push_back({"description", json::Value::string(*description)});
  return json::Value::object(std::move(record));
}

void ToolRecord::write(json::Writer& out) const {
  // Members in byte order of their names, as a value's are written.
  out.begin_object();
  out.key("annotations");
  out.value(annotations);
  if (description) {
    out.key("description");
    out.string(*description);
  }
  out.key("inputSchema");
  out.value(*input_schema);
  out.key("name");
  out.string(name);
  if (title) {
    out.key("title");
    out.string(*title);
  }
  out.end_object();
}

std::shared_ptr<const McpServer::ToolList> McpServer::build_tool_list(const ToolRegistry& registry) {
  using namespace mcp_server_detail;
  const std::vector<ManifestEntry> entries = read_manifest(tool_manifest_text());
  std::map<std::string_view, const ManifestEntry*> by_name;
  for (const ManifestEntry& entry : entries) {
    if (entry.name) by_name.emplace(*entry.name, &entry);
  }
  auto list = std::make_shared<ToolList>();
  list->records.reserve(registry.size());
  // The registry's order is the byte order of the names.
  for (const auto& [name, entry] : registry) {
    const auto found = by_name.find(name);
    if (found == by_name.end()) manifest_fault(name, "has no entry");
    list->records.push_back(joined_record(name, entry, *found->second));
  }
  json::Writer out;
  out.begin_array();
  for (const ToolRecord& tool : list->records) tool.write(out);
  out.end_array();
  list->text = out.take();
  return list;
}

std::vector<ToolRecord> McpServer::tools() const { return list_->records; }

const ToolRecord* McpServer::tool(std::string_view name) const {
  const auto& records = list_->records;
  const auto found = std::ranges::lower_bound(records, name, std::less<>{}, &ToolRecord::name);
  if (found == records.end() || found->name != name) return nullptr;
  return &*found;
}

json::Value McpServer::list_tools() const {
  json::Value::Array records;
  for (const ToolRecord& tool : list_->records) records.push_back(tool.to_json());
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
  co_return co_await run_tool_call(std::string(name.as_string()), std::move(given));
}

asio::awaitable<rpc::MethodResult> McpServer::run_tool_call(std::string name, std::optional<json::Value> arguments) {
  using namespace mcp_server_detail;
  const ToolRecord* record = tool(name);
  const std::shared_ptr<const json::Value> schema = record != nullptr ? record->input_schema : nullptr;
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
  co_return co_await spec->handler(*this, std::move(arguments));
}

rpc::MethodHandler McpServer::handler() {
  // The control connection belongs to the session's runtime, which ends
  // with the session: it is closed when the session lets go of its handler,
  // before that runtime is destroyed, never after.
  std::shared_ptr<void> closer(nullptr, [link = link_](void*) { link->client.drop_connection(); });
  return [this, closer = std::move(closer)](std::string method, json::Value params, rpc::RequestContext context)
             -> asio::awaitable<rpc::MethodResult> {
    if (method == "tools/list") {
      rpc::MethodAnswer answer(json::Value::object({}));
      answer.written.emplace_back("tools", tool_list_text());
      co_return answer;
    }
    co_return co_await call_tool(std::move(params), std::move(context));
  };
}

std::expected<void, std::string> run_stdio() {
  auto config = control::ControlConfig::from_env();
  if (!config) return std::unexpected(std::move(config.error()));
  McpServer server(std::move(*config));
  // The editor connection lives on the session's context: it is closed
  // before the context goes, not when the server does.
  return rpc::serve_stdio(STDIN_FILENO, STDOUT_FILENO, server.handler(), {},
                          [&server] { server.link_state()->client.drop_connection(); });
}

}  // namespace florn::mcp
