/*
 * Builds the schema of a click count as a choice between the constants 1, 2 and 3, each typed
 * "number", ignoring the generator it is handed.
 */
#include "mcp/interaction/click_count.hpp"

#include <cstdint>

namespace florn::mcp::interaction {

json::Value ClickCount::json_schema(params::SchemaGenerator& /*generator*/) {
  json::Value::Array counts;
  for (std::uint64_t count = 1; count <= 3; ++count) {
    counts.push_back(json::Value::object(
        {{"const", json::Value::unsigned_integer(count)}, {"type", json::Value::string("number")}}));
  }
  return json::Value::object({{"anyOf", json::Value::array(std::move(counts))}});
}

}  // namespace florn::mcp::interaction
