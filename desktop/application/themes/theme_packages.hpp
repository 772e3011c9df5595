#pragma once
// `ThemePackages`: the port through which the editor reads and writes theme
// packages (one theme as portable JSON text). The reader and writer live
// with the document format's records in infrastructure; refusals are the
// document errors their texts come from.

#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"
#include "domain/themes/theme.hpp"

namespace florn::application::themes {

class ThemePackages {
 public:
  virtual ~ThemePackages() = default;

  // The validated theme of a package text; any fault of the text or of the
  // theme it holds is refused, nothing else happens.
  [[nodiscard]] virtual base::Result<domain::Theme, domain::DocumentError> decode_package(
      std::string_view text) const = 0;
  // The package text of a theme, refused when the theme is not valid or
  // cannot travel in a package.
  [[nodiscard]] virtual base::Result<std::string, domain::DocumentError> encode_package(
      const domain::Theme& theme) const = 0;
};

}  // namespace florn::application::themes
