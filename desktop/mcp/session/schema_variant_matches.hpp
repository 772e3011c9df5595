#pragma once
// Which alternative of a "oneOf" or "anyOf" a value takes: the first one that
// fits it by this loose test. Validation and the enumeration walk choose an
// alternative with it; the schema-defaults walk of the tools joins them here.

#include "base/json/value.hpp"

namespace florn::mcp::session {

// True when `alternative` fits `value`. A non-object or empty alternative
// fits everything. With a "properties" object: the value must be an object
// holding every constant member ("const" under properties) with an equal
// value (JSON equality: 1 and 1.0 differ). Otherwise its "type" decides:
// "null", "boolean", "string", "array" need that kind, "number" and
// "integer" any number, any other or no "type" fits everything.
bool schema_variant_matches(const json::Value& alternative, const json::Value& value);

}  // namespace florn::mcp::session
