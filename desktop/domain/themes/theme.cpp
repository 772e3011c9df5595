/*
 * Checks a theme against the rules for stored themes and finds its values by name and kind.
 * `validate` searches all styles for image paints first, then checks version, name and style
 * count, and walks the single styles last. `lookup` does not validate, so it also answers on a
 * theme with repeated names.
 */
#include "domain/themes/theme.hpp"

#include <algorithm>
#include <set>
#include <variant>

#include "domain/document/internal/name_rules.hpp"
#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain {
namespace {

// A text or effect value gives a null `color` and so counts as free of images.
bool holds_image_paint(const StyleValue& value) {
  const auto* color = std::get_if<StyleValue::Color>(&value.kind);
  return color != nullptr && std::ranges::any_of(color->paints, [](const Paint& paint) {
           return std::holds_alternative<Paint::Image>(paint.kind);
         });
}

bool theme_name_is_valid(std::string_view name) {
  return !internal::is_blank(name) && internal::scalar_count(name) <= Theme::max_name_chars;
}

bool styles_are_valid(const std::vector<ThemeStyle>& styles) {
  // Holds views into the names in `styles`, which must not change while the set lives.
  std::set<std::string_view> seen;
  for (const ThemeStyle& style : styles) {
    if (!theme_name_is_valid(style.name) || !style.value.is_valid()) return false;
    if (!seen.insert(style.name).second) return false;
  }
  return true;
}

}  // namespace

base::Result<void, DocumentError> Theme::validate() const {
  const auto raster = std::ranges::find_if(
      styles, [](const ThemeStyle& style) { return holds_image_paint(style.value); });
  if (raster != styles.end()) {
    return std::unexpected(DocumentError::ThemeNeedsRaster{raster->name});
  }
  // `&&` stops at the first breach, so the walk runs on 512 styles at most.
  const bool valid = version == current_version && theme_name_is_valid(name) && !styles.empty() &&
                     styles.size() <= max_styles && styles_are_valid(styles);
  if (!valid) return std::unexpected(DocumentError::InvalidTheme{});
  return {};
}

// The pointer leads into `styles` and ends with the theme or a reallocation of that vector.
const StyleValue* Theme::lookup(std::string_view style_name, StyleKind kind) const {
  const auto found = std::ranges::find_if(styles, [&](const ThemeStyle& style) {
    return style.name == style_name && style.value.value_kind() == kind;
  });
  return found == styles.end() ? nullptr : &found->value;
}

}  // namespace florn::domain
