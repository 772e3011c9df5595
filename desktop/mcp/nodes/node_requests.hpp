#pragma once
// The node tools' editor requests: `encode` turns a node tool's argument
// object (the decoded record written back, schema defaults filled in) into
// its one request line, a verb and fields joined by the unit separator.
// `field_text` is the one rule by which an argument value becomes a field's
// text; the asset tools use it too. Start at `encode`.

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::nodes {

// The unit separator between a line's fields.
inline constexpr char kFieldSeparator = '\x1f';

// null "", false "0", true "1", a string unchanged (no escape), an integer
// its digits, a double its shortest round-trip text with ".0" on whole
// values, arrays and objects their compact JSON text.
std::string field_text(const json::Value& value);

// The members red, green, blue, alpha of a colour object, each null when
// absent (or when `color` is no object).
std::array<json::Value, 4> encode_color(const json::Value& color);

// scale_nodes' two factors: the "factors" elements when it is an array,
// else "factor" twice (null twice when absent).
std::array<json::Value, 2> encode_scale_factor(const json::Value& arguments);

// A shape object as "kind,parameters..." ("polygon,6,50.0"); "" for null.
std::string encode_shape(const json::Value& shape);

// A paint list as paint texts joined by ";" ("" for an empty list). The
// refusal is an internal error: a paint whose type is none of the four,
// which validated arguments never hold.
std::expected<std::string, std::string> encode_paints(const json::Value& paints);

// The request line of node tool `tool`. The refusal is an internal error: a
// name that is not one of the 33 node tools (each handler passes its own,
// so no client input reaches it), or a paint outside the four types.
std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments);

}  // namespace florn::mcp::nodes
