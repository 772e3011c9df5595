#pragma once
// `list_enum_options`: spells out the permitted values of an enumerated
// member. It walks a tool's input schema together with the call's arguments
// and rewrites, in place, the first problem line at the path of each value
// outside its enumeration (a missing required member included). Lines are
// neither added nor removed.

#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::params {

// `value` is null when the member at `path` is missing. Alternatives are
// followed through the first one that fits the value; elements through
// "prefixItems" and "items".
void list_enum_options(const json::Value& schema, const json::Value* value, std::string_view path,
                       Messages& messages);

}  // namespace florn::mcp::params
