/*
 * Looks up one tool's input schema by parsing the embedded map, moving the entry out and sharing
 * it as a constant value. Each call parses afresh, so callers never share a tree.
 */
#include "mcp/prototype/tool_schema.hpp"

#include <stdexcept>

#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"

namespace florn::mcp::prototype {

std::shared_ptr<const json::Value> tool_schema(std::string_view tool) {
  auto map = json::parse(tool_schema_text());
  if (!map) throw std::logic_error("the embedded tool schemas do not parse: " + map.error().message());
  json::Value schema = map->remove(tool);
  // A missing name is caught here too, by its kind.
  if (schema.kind() != json::Value::Kind::Object) {
    throw std::logic_error(fmt::format("no embedded schema for the tool {}", tool));
  }
  return std::make_shared<const json::Value>(std::move(schema));
}

}  // namespace florn::mcp::prototype
