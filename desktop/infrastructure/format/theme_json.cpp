/*
 * Writes themes as nested JSON and reads them back through two records, the theme's record holding
 * a list of the theme style's. Writing works from the inside out, finishing a style's value before
 * the style and the styles before their theme.
 */
#include "infrastructure/format/theme_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/style_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Theme;
using domain::ThemeStyle;
using json::Value;

// Both records use this, so a member newly written below must also be added to its record, or the
// written text is refused on reading.
constexpr json::RecordOptions kClosedRecord{.deny_unknown = true};

const json::Record<ThemeStyle>& theme_style_reader() {
  static const json::Record<ThemeStyle> record{
      "ThemeStyle",
      {json::required("name", &ThemeStyle::name), json::required("value", &ThemeStyle::value, &read_style_value)},
      kClosedRecord};
  return record;
}

const json::Record<Theme>& theme_reader() {
  // The order here is also that of the array form: [1, "Bare", []] is version 1, name "Bare", no
  // styles.
  static const json::Record<Theme> record{
      "Theme",
      {json::required("version", &Theme::version), json::required("name", &Theme::name),
       json::required("styles", &Theme::styles, json::list(theme_style_reader()))},
      kClosedRecord};
  return record;
}

}  // namespace

json::Value themes_to_json_value(std::span<const domain::Theme> themes) {
  Value::Array out;
  out.reserve(themes.size());
  for (const Theme& theme : themes) {
    Value::Array styles;
    styles.reserve(theme.styles.size());
    for (const ThemeStyle& style : theme.styles) {
      // The helper adds members to the object it is handed; a fresh one for each style keeps them
      // from mixing with another's.
      Value::Object value;
      style_value_to_json_members(style.value, value);
      styles.push_back(Value::object({{"name", Value::string(style.name)}, {"value", Value::object(std::move(value))}}));
    }
    out.push_back(Value::object({{"version", Value::unsigned_integer(theme.version)},
                                 {"name", Value::string(theme.name)},
                                 {"styles", Value::array(std::move(styles))}}));
  }
  return Value::array(std::move(out));
}

json::Read<domain::Theme> read_theme(json::Source& in) { return theme_reader()(in); }

json::Read<std::vector<domain::Theme>> read_themes(json::Source& in) {
  static const auto reader = json::list(theme_reader());
  return reader(in);
}

}  // namespace florn::infrastructure::format
