#pragma once
// `refine` of the asset tools: the argument rules their input schemas cannot
// express, run by the tool call check after validation: the built-in icon
// set and library files of attach_library, library and theme names, view
// stamps, portable relative paths, the export folder and the .zqv path.

#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::assets {

// Appends the problems of one call of `tool` to `messages`; passes over
// tools of other groups. Never changes the arguments.
void refine(std::string_view tool, const json::Value& arguments, params::Messages& messages);

}  // namespace florn::mcp::assets
