#pragma once
// Theme packages: one `Theme` as a portable JSON text of at most 262144
// bytes. `decode_package` reads it with the document format's theme, style
// value, paint and effect readers and validates it; `encode_package`
// validates a theme and writes it pretty-printed, members in declared order,
// defaults left out. Every refusal is a `DocumentError`: the image-paint
// refusal naming its style, or the one invalid-theme message.
// `ThemePackageFormat` serves both to the editor through its port.

#include <cstddef>
#include <string>
#include <string_view>

#include "application/themes/theme_packages.hpp"
#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"
#include "domain/themes/theme.hpp"

namespace florn::infrastructure::themes {

// The longest package text, read or written.
inline constexpr std::size_t kMaxPackageBytes = 262144;
// Arrays and objects may nest this deep.
inline constexpr std::size_t kPackageDepth = 128;

// A longer text is refused before it is read. A syntax, shape or member
// fault of any kind gives the invalid-theme message; the JSON reader's own
// description is not passed on.
[[nodiscard]] base::Result<domain::Theme, domain::DocumentError> decode_package(std::string_view text);

// Two-space pretty JSON without a final newline. Colour styles of enabled
// solid paints only are written as "colors", any other as "paints".
[[nodiscard]] base::Result<std::string, domain::DocumentError> encode_package(const domain::Theme& theme);

// The two functions above behind the application's port.
class ThemePackageFormat final : public application::themes::ThemePackages {
 public:
  [[nodiscard]] base::Result<domain::Theme, domain::DocumentError> decode_package(
      std::string_view text) const override {
    return themes::decode_package(text);
  }
  [[nodiscard]] base::Result<std::string, domain::DocumentError> encode_package(
      const domain::Theme& theme) const override {
    return themes::encode_package(theme);
  }
};

}  // namespace florn::infrastructure::themes
