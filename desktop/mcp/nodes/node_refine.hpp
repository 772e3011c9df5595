#pragma once
// `refine` of the node tools: the argument rules their input schemas cannot
// express, run by the tool call check after validation with the tool's
// schema at hand: the permitted names of enumerated members spelled out,
// the shape object and its f32 numbers, scale_nodes' origin and factors,
// a note's byte limit, the document grid's one member and dash patterns.

#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::nodes {

// Appends the problems of one call of `tool` to `messages`; passes over
// tools of other groups. Never changes the arguments.
void refine(std::string_view tool, const json::Value& arguments, const json::Value& schema,
            params::Messages& messages);

}  // namespace florn::mcp::nodes
