#pragma once
// Keyword helpers that a type's schema description uses on a member's form:
// a bound, length or pattern written only where the form has the type the
// keyword applies to, and a member's description. The union and enumeration
// rewrites live beside the server core (mcp/lib/schema_rewrites.hpp).

#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::params {

// Whether `schema` has the type `type`: its "type" is that string, or an
// array holding it. Boolean schemas and forms without "type" have none.
bool schema_has_type(const json::Value& schema, std::string_view type);

// Sets `keyword` to `value` (replacing an earlier value) when the schema has
// type `type`, or when `type` is "number" and the schema has type "integer";
// otherwise leaves the schema as it is. Never widens "integer" to "number".
void add_keyword_for_type(json::Value& schema, std::string_view type, std::string_view keyword,
                          json::Value value);

// Makes the schema an object (true -> {}, false -> {"not": {}}) and sets its
// "description", replacing an earlier one.
void set_description(json::Value& schema, std::string_view text);

// The schema as an object: true -> {}, false -> {"not": {}}; objects stay.
void make_schema_object(json::Value& schema);

}  // namespace florn::mcp::params
