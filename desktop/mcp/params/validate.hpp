#pragma once
// `validate`: tests a tool call's arguments against the tool's published
// input schema and appends one problem line per problem found. It reads the
// eighteen keywords the published forms use (unions, kinds, members, lengths,
// enumerations, two patterns, item counts, tuples, numeric bounds) and
// nothing else: no "$ref", no "additionalProperties", no regular expressions.

#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::params {

// Appends the problems of `value` (at `path`, empty for the arguments
// themselves) to `messages`, in the order found; never removes or changes a
// line already there. Schema faults (a non-object schema, a keyword of the
// wrong kind) are passed over in silence.
void validate(const json::Value& schema, const json::Value& value, std::string_view path, Messages& messages);

}  // namespace florn::mcp::params
