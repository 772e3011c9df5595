#pragma once
// The two rewrites a type applies as the last step of its schema: a union's
// alternatives published under "oneOf" instead of "anyOf", and a one-value
// string enumeration published as "const". Both change the schema in place.

#include "base/json/value.hpp"

namespace florn::mcp {

// Moves "anyOf" to "oneOf" (replacing one that was there); without "anyOf"
// nothing changes. The schema must be an object: anything else is a
// programming fault (std::logic_error).
void any_of_to_one_of(json::Value& schema);

// Replaces "enum" by "const" holding the first element of the enumeration;
// an "enum" that is no array is dropped; without "enum" nothing changes. The
// schema must be an object and its enumeration must not be empty
// (std::logic_error otherwise).
void enum_to_const(json::Value& schema);

}  // namespace florn::mcp
