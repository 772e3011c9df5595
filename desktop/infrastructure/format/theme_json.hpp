#pragma once
// Themes in the document's JSON form: {"version", "name", "styles"}, each
// theme style {"name", "value"} with the value's members nested under
// "value". Themes and theme styles refuse members they do not know.

#include <span>

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/themes/theme.hpp"

namespace florn::infrastructure::format {

// One theme object per theme, in order; [] for none.
json::Value themes_to_json_value(std::span<const domain::Theme> themes);
// One theme: an object of exactly "version", "name" and "styles", or an
// array of the three in that order.
json::Read<domain::Theme> read_theme(json::Source& in);
// The document's "themes": an array of themes in order ("struct Theme").
json::Read<std::vector<domain::Theme>> read_themes(json::Source& in);

}  // namespace florn::infrastructure::format
