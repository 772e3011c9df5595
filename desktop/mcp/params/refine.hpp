#pragma once
// `refine`: the argument rules a tool's input schema cannot express and that
// hold across the whole tool surface: size limits inside nested values (mesh
// gradients, path data, note texts, export suffixes), auto-layout settings
// sent at the wrong level of set_auto_layout, approved-root ids, and the
// project and export paths of the file tools. Runs after `validate` on the
// same list of problem lines.

#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::params {

// Appends the problems of one call of `tool` to `messages`; for
// set_auto_layout with misplaced settings, first drops validation's lines
// about unrecognised top-level members. Never changes the arguments.
void refine(std::string_view tool, const json::Value& arguments, Messages& messages);

// The nested limits alone, for the value at `path`.
void refine_nested(const json::Value& value, std::string_view path, Messages& messages);

}  // namespace florn::mcp::params
