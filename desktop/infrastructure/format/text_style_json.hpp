#pragma once
// The text style record in the document's JSON form: the style of every
// text span and the value of a text style. Written with "weight", "style"
// and "letterSpacing" left out at their defaults; read as "struct
// TextStyle" with "family", "size" and "color" required.

#include <string>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/text.hpp"

namespace florn::infrastructure::format {

json::Value text_style_to_json_value(const domain::TextStyle& style);
// Sets member `name` of `object` to the text style object.
void text_style_member_to_json(json::Value::Object& object, std::string name,
                               const domain::TextStyle& style);

// Inside a tagged record: a found null reads "null".
const json::Record<domain::TextStyle>& text_style_reader();

}  // namespace florn::infrastructure::format
