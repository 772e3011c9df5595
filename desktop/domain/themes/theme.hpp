#pragma once
// `Theme`: a named, portable set of style values a document keeps in its
// theme catalogue and may make active. Theme values carry no style ids: each
// is matched to a document style by name (`Theme::lookup`). `validate` is the
// rule every stored, imported or captured theme must meet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

// One value of a theme, standing for the document style of that name.
struct ThemeStyle {
  std::string name;
  StyleValue value;

  friend bool operator==(const ThemeStyle&, const ThemeStyle&) = default;
};

struct Theme {
  // The only theme format version there is.
  static constexpr std::uint32_t current_version = 1;
  // The longest theme or style name, in characters.
  static constexpr std::size_t max_name_chars = 256;
  // The most styles a theme holds.
  static constexpr std::size_t max_styles = 512;

  std::string name;  // unique within a document's catalogue
  std::uint32_t version = current_version;
  std::vector<ThemeStyle> styles;  // in captured or imported order

  // First, every style is checked for image paints: the first colour value
  // holding one gives `ThemeNeedsRaster` with its style's name. Then the
  // version must be 1, the name not blank and at most 256 characters, the
  // styles 1 to 512, each with such a name, a valid value and a name no
  // earlier style has (case-sensitive); any breach gives `InvalidTheme`.
  [[nodiscard]] base::Result<void, DocumentError> validate() const;

  // The value of the first style named exactly `style_name` whose value is
  // of the value kind `kind` (`Color`, `Text` or `Effect`), or null. A style
  // of that name but another kind is passed over.
  [[nodiscard]] const StyleValue* lookup(std::string_view style_name, StyleKind kind) const;

  friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace florn::domain
