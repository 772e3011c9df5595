#pragma once
// Small read-only tests the node tools' argument checks use on validation's
// problem lines and on point-like values: where a line about "origin" or
// about a member of "shape" is to be inserted, and whether a point lacks a
// numeric coordinate.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::params {

// True when some listed member of `value` is absent or not a number (a
// non-object has no members); false for an empty list.
bool any_member_not_number(const json::Value& value, std::span<const std::string_view> names);

// The index of the first line that begins with "  origin" or "  (root):".
std::optional<std::size_t> find_origin_message(std::span<const std::string> messages);

// The index of the first line that begins with "  shape.<member>:",
// "  shape:" or "  (root):", each line tested against all three in turn.
std::optional<std::size_t> find_shape_message(std::span<const std::string> messages, std::string_view member);

}  // namespace florn::mcp::params
