#pragma once
// The value encoders of document requests: colours, text styles, paint
// lists, shared style values and effect lists become request fields (lists
// of JSON values written by `values_to_texts`) or one text with an inner
// syntax of its own. Inputs have passed the tool's schema: members are read
// by name, an absent member reads as null, and nothing is refused.

#include <span>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::session {

// The text of one field: null "", booleans "0"/"1", strings unchanged,
// anything else its compact JSON text.
std::string field_text(const json::Value& value);
// red, green, blue, alpha; null for a missing channel or a non-object.
std::vector<json::Value> color_values(const json::Value& color);
// family (field-escaped; null when it is not a string), size, weight,
// style, the four colour values, letterSpacing.
std::vector<json::Value> text_style_values(const json::Value& style);
// "s,1,1.0,0.5,0.0,1.0;i,0,<asset>,<fit>,0.8": paints joined by ";", their
// values by ","; not an array gives the empty text.
std::string paints_text(const json::Value& paints);
// "kind", then the paints text, the nine text-style values, or the
// effects text ("kind|enabled|values" joined by ";").
std::vector<json::Value> style_value_values(const json::Value& value);
// The field texts joined by US; an empty list gives the empty text.
std::string join_fields(std::span<const json::Value> values);

}  // namespace florn::mcp::session
