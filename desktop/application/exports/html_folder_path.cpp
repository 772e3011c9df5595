/*
 * Refuses a path by length and control characters first, then tests it one component at a time;
 * each refusal carries the same text.
 */
#include "application/exports/html_folder_path.hpp"

#include "application/exports/internal/path_checks.hpp"

namespace florn::application::html {
namespace {

bool component_is_portable(std::string_view component) {
  // The empty test comes first because `back()` needs at least one character.
  if (component.empty() || component == "." || component == "..") return false;
  if (component.back() == ' ' || component.back() == '.') return false;
  return component.find('\\') == std::string_view::npos &&
         !exports::internal::holds_non_portable_character(component);
}

}  // namespace

base::Result<void, std::string> validate_folder_path(std::string_view path) {
  const auto refuse = [] { return std::unexpected(std::string(kNotPortableFolder)); };
  if (path.empty() || path.size() > 4096 || exports::internal::holds_control_character(path)) return refuse();
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = path.find('/', start);
    // In "a/" the second round starts at 2, the path's end, so the component is empty and refused.
    if (!component_is_portable(path.substr(start, cut == std::string_view::npos ? path.npos : cut - start))) {
      return refuse();
    }
    if (cut == std::string_view::npos) return {};
    start = cut + 1;
  }
}

}  // namespace florn::application::html
