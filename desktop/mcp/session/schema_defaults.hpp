#pragma once
// `defaults`: fills the members a tool's arguments left out with the
// "default" of its input schema, at every depth the arguments and the schema
// share. Alternatives ("oneOf", else "anyOf") are chosen by
// `schema_variant_matches`; nothing behind a "$ref" is followed.

#include "base/json/value.hpp"

namespace florn::mcp::session {

// Changes `value` in place; never fails. Recurses only as deep as `value`
// nests, so the reader's nesting cap bounds it.
void defaults(const json::Value& schema, json::Value& value);

}  // namespace florn::mcp::session
