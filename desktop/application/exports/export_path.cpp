/*
 * Validates an export path in a single pass that returns at the first broken rule, and maps a
 * locator's extension to its format. Rules about the whole text run before the loop that splits it
 * at "/", so a backslash anywhere is reported ahead of a bad component. The suffix rule comes last
 * and applies to the final component alone.
 */
#include "application/exports/export_path.hpp"

#include <array>
#include <string>

#include "application/exports/internal/path_checks.hpp"

namespace florn::application::exports {
namespace {

// Copies both texts into the error, so it stays valid after the caller's `path` view is gone.
base::Result<void, ExportError> refuse(std::string_view path, std::string_view reason) {
  return std::unexpected(ExportError(ExportError::InvalidPath{std::string(path), std::string(reason)}));
}

bool has_export_suffix(std::string_view name) {
  constexpr std::array<std::string_view, 4> kSuffixes{".png", ".jpeg", ".webp", ".pdf"};
  for (const auto suffix : kSuffixes) {
    // The size test refuses a name that is nothing but a suffix, such as ".png".
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace

domain::ExportFormat ExportLocator::format() const {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
  // The comparison is exact, so "JPEG" falls through to PNG.
  if (extension == "jpeg") return domain::ExportFormat::Jpeg;
  if (extension == "webp") return domain::ExportFormat::Webp;
  if (extension == "pdf") return domain::ExportFormat::Pdf;
  return domain::ExportFormat::Png;
}

base::Result<void, ExportError> validate_export_path(std::string_view path) {
  if (path.empty()) return refuse(path, "path must not be empty");
  if (path.front() == '/') return refuse(path, "path must be relative");
  if (path.find('\\') != std::string_view::npos) return refuse(path, "backslashes are not portable path separators");
  if (internal::holds_control_character(path)) return refuse(path, "control characters are not permitted");
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = path.find('/', start);
    const bool last = cut == std::string_view::npos;
    const std::string_view component = path.substr(start, last ? std::string_view::npos : cut - start);
    // Catches doubled slashes: in "dir//a.png" the second pass has `start` and `cut` both at 4. It
    // also guarantees a last character for the `back()` calls below.
    if (component.empty() || component == "." || component == "..") {
      return refuse(path, "path must contain only normal components");
    }
    if (internal::holds_non_portable_character(component)) {
      return refuse(path, "path contains characters that are not portable");
    }
    if (component.back() == ' ' || component.back() == '.') {
      return refuse(path, "path components must not end in a dot or space");
    }
    // Folders need no suffix: "x" and "y" in "x/y/z.webp" skip this block.
    if (last) {
      if (!has_export_suffix(component)) {
        return refuse(path, "path must end in a lowercase .png, .jpeg, .webp or .pdf file name");
      }
      // The one way to succeed, reached after every component has passed.
      return {};
    }
    start = cut + 1;
  }
}

}  // namespace florn::application::exports
