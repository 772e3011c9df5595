#pragma once
// What the call paths do with a written argument object: fetch a request's
// fields by member name, and render each as the text of a request line.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::session {

// One value per name, in the names' order: a copy of the member, or null
// when `object` lacks it or is no object.
std::vector<json::Value> members_by_names(const json::Value& object, std::span<const std::string_view> names);

// One text per value: null gives "", true "1", false "0", a string its own
// text, anything else its compact JSON text.
std::vector<std::string> values_to_texts(std::span<const json::Value> values);

// `text` as a JSON string literal: quoted, with the JSON escapes.
std::string json_quote_text(std::string_view text);

}  // namespace florn::mcp::session
