#pragma once
// `refine` of the nineteen interaction tools: the argument rules their input
// schemas cannot express (the click count's constants, prototype revisions,
// recovery ids, key names, the typed text's length in characters), the
// rewording of the prototype session's handle line, and the order of the
// problem lines by the tool's members (`problem_order`).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"
#include "mcp/params/problem_lines.hpp"

namespace florn::mcp::interaction {

// A position that is not found sorts after every found one.
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The ordering key of one problem line: the position of the line's first
// path component in `members`, and for "screen", "activation" and
// "modifiers" the position of its second component in that member's own
// list; kNotFound where there is none.
std::pair<std::size_t, std::size_t> problem_order(std::span<const std::string_view> members, std::string_view line);

// The member list of one of the nineteen tools, in the order that sorts its
// problem lines; nothing for any other tool.
std::optional<std::span<const std::string_view>> tool_members(std::string_view tool);

// Edits the problem lines of one call of `tool` in place: drops, rewrites and
// appends lines, then sorts them (stable) by `problem_order`. Passes over
// tools of other groups, leaving the list exactly as it was.
void refine(std::string_view tool, const json::Value& arguments, params::Messages& messages);

// A key press_key accepts: one character, or (compared in lower case) one of
// the ten key names.
bool is_key_name(std::string_view key);

// The key as the editor names it: one of the key names in lower case, so
// "Enter" goes as "enter"; anything else (a single character keeps its
// case) exactly as given.
std::string editor_key_name(std::string_view key);

}  // namespace florn::mcp::interaction
