/*
 * Turns a text style into a JSON object and supplies the record that reads one back. The writer
 * builds the object member by member and skips those at their default, while the reader marks the
 * same members as defaulted, so the two sides must agree on names and on what may be absent.
 */
#include "infrastructure/format/text_style_json.hpp"

#include <utility>

#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

using json::Value;

json::Value text_style_to_json_value(const domain::TextStyle& style) {
  Value::Object object;
  object.push_back({"family", Value::string(style.family)});
  object.push_back({"size", f32_value(style.size)});
  // Regular weight, a style other than italic and zero spacing are left unwritten, so the
  // defaulted members of the reader have to yield these same values or a short object reads back
  // changed.
  if (style.weight != domain::FontWeight::Regular) object.push_back({"weight", name_value(style.weight)});
  if (style.style == domain::FontStyle::Italic) object.push_back({"style", name_value(style.style)});
  object.push_back({"color", rgba_to_json_value(style.color)});
  // -0.0 equals 0 and is left out; NaN does not and is written, as null.
  if (!(style.letter_spacing == 0.0F)) object.push_back({"letterSpacing", f32_value(style.letter_spacing)});
  return Value::object(std::move(object));
}

void text_style_member_to_json(json::Value::Object& object, std::string name,
                               const domain::TextStyle& style) {
  object.push_back({std::move(name), text_style_to_json_value(style)});
}

const json::Record<domain::TextStyle>& text_style_reader() {
  using domain::TextStyle;
  // Built on the first call and then shared, so the returned reference stays valid for later
  // callers.
  static const json::Record<TextStyle> record{
      "TextStyle",
      {json::required("family", &TextStyle::family), json::required("size", &TextStyle::size),
       json::defaulted("weight", &TextStyle::weight, names_of<domain::FontWeight>()),
       json::defaulted("style", &TextStyle::style, names_of<domain::FontStyle>()),
       json::required("color", &TextStyle::color, rgba_reader()),
       json::defaulted("letterSpacing", &TextStyle::letter_spacing)},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
