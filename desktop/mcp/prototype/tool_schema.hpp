#pragma once
// `tool_schema`: the input schemas of the six tools whose schema is written
// by hand rather than produced from a record (add_interaction,
// get_prototype, the three prototype settings tools and list_devices). They
// live in one JSON map embedded at build time (prototype_schemas.json).

#include <memory>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::prototype {

// The embedded map's text.
std::string_view tool_schema_text();

// Parses the map anew and returns a copy of `tool`'s schema. A name the map
// does not hold, or a map that does not parse, is a programming fault
// (std::logic_error).
std::shared_ptr<const json::Value> tool_schema(std::string_view tool);

}  // namespace florn::mcp::prototype
