#pragma once
// `check_tool_arguments`: every problem of one tool call's arguments as
// problem lines, before the call is dispatched: the schema check, the four
// refinement steps, the framed-screenshot width rule and the apply_edits
// member labels. `refusal_text` joins them into the tool's refusal.

#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp {

// The problem lines of `arguments` (an object) for `tool`, in order; empty
// when the call may go on. Never changes the arguments.
params::Messages check_tool_arguments(std::string_view tool, const json::Value& arguments,
                                      const json::Value& schema);

// The apply_edits step of the check: every line about a batch member
// ("  edits.N...") becomes "  member N (kind) edits.N...", the kind taken
// from the arguments ("unknown" when it is not a plain word or the member is
// not there); other lines stay.
void label_batch_members(const json::Value& arguments, params::Messages& lines);

// "{tool} was called with arguments it cannot use:" and the lines, one a
// line, no line feed after the last.
std::string refusal_text(std::string_view tool, const params::Messages& lines);

}  // namespace florn::mcp
