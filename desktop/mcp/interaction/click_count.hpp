#pragma once
// `ClickCount`: how many clicks the click tool makes (1, 2 or 3); its schema
// is written in place wherever a parameter uses it, never as a reference.

#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::params {
class SchemaGenerator;
}

namespace florn::mcp::interaction {

struct ClickCount {
  static constexpr std::string_view schema_name() { return "ClickCount"; }
  // {"anyOf": [{"const": 1, "type": "number"}, … 2 …, … 3 …]}, integer
  // constants; the generator is not used.
  static json::Value json_schema(params::SchemaGenerator& generator);
};

}  // namespace florn::mcp::interaction
