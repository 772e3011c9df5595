/*
 * Decides whether a requested export path is acceptable and reads the file kind from a locator's
 * path. `path_fault` applies the whole-path rules first, then walks the components from left to
 * right through `component_fault`, and the first reason found becomes the `InvalidPath` error.
 * `format` does not validate, so it answers for any text.
 */
#include "application/exports/export_locator.hpp"

#include <array>
#include <string>

#include "base/text/utf8.hpp"

namespace florn::application::exports {

namespace {

constexpr std::array<std::string_view, 4> kSuffixes = {".png", ".jpeg", ".webp", ".pdf"};

bool has_named_suffix(std::string_view name) {
  for (const std::string_view suffix : kSuffixes) {
    // Strictly longer, so that a bare ".png" with no name before it does not count.
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

// The reason the component at hand is refused, or null.
const char* component_fault(std::string_view component, bool last) {
  // Has to come first: `back()` below needs a component that is not empty.
  if (component.empty() || component == "." || component == "..") return "path must contain only normal components";
  if (component.find_first_of("<>:\"|?*") != std::string_view::npos) {
    return "path contains characters that are not portable";
  }
  if (component.back() == ' ' || component.back() == '.') return "path components must not end in a dot or space";
  if (last && !has_named_suffix(component)) {
    return "path must end in a lowercase .png, .jpeg, .webp or .pdf file name";
  }
  return nullptr;
}

const char* path_fault(std::string_view path) {
  if (path.empty()) return "path must not be empty";
  if (path.front() == '/') return "path must be relative";
  if (path.find('\\') != std::string_view::npos) return "backslashes are not portable path separators";
  if (base::holds_control_character(path)) return "control characters are not permitted";
  std::size_t start = 0;
  // For "x/y.pdf" the first pass checks "x" and moves `start` to 2; the second finds no slash and
  // checks "y.pdf" as the last. A trailing slash leaves `start` at the end of the text, where
  // `substr` gives an empty component that is refused.
  while (true) {
    const std::size_t slash = path.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string_view component = path.substr(start, last ? std::string_view::npos : slash - start);
    if (const char* fault = component_fault(component, last)) return fault;
    if (last) return nullptr;
    start = slash + 1;
  }
}

}  // namespace

domain::ExportFormat ExportLocator::format() const {
  const std::size_t dot = path.rfind('.');
  // In "report.pdf" the dot is at 6, so the extension starts at 7.
  const std::string_view extension =
      dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
  if (extension == "jpeg") return domain::ExportFormat::Jpeg;
  if (extension == "webp") return domain::ExportFormat::Webp;
  if (extension == "pdf") return domain::ExportFormat::Pdf;
  return domain::ExportFormat::Png;
}

base::Result<void, ExportError> validate_export_path(std::string_view path) {
  if (const char* reason = path_fault(path)) {
    return std::unexpected(ExportError::InvalidPath{std::string(path), reason});
  }
  return {};
}

}  // namespace florn::application::exports
