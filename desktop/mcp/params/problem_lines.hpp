#pragma once
// Problem lines: one line per problem in a tool call's arguments, two spaces,
// a path, ": " and a problem text. Paths join member names with "." from the
// arguments object down, name array elements by their index from 0, and read
// "(root)" for the arguments themselves. Validation appends lines; the
// refinement steps append, remove and rewrite them by their text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::params {

using Messages = std::vector<std::string>;

// `name` below `path` (the name alone at the top).
std::string member_path(std::string_view path, std::string_view name);
// Element `index` of the array at `path`: "path.index", also at the top.
std::string element_path(std::string_view path, std::size_t index);
// `path`, or "(root)" for the empty path.
std::string_view display_path(std::string_view path);

// Appends `name` (or `.name`) to a path kept in a buffer; returns the length
// to cut back to afterwards.
std::size_t push_member(std::string& path, std::string_view name);
std::size_t push_element(std::string& path, std::size_t index);

// The values of an "enum" as messages list them: each as compact JSON text,
// joined with "|".
std::string enum_values_text(const json::Value::Array& values);

}  // namespace florn::mcp::params
