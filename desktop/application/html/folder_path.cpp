/*
 * Walks the path component by component and stops at the first one that breaks the rule.
 */
#include "application/html/folder_path.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"

namespace florn::application::html {

bool folder_path_is_portable(std::string_view path) {
  if (path.empty() || path.size() > 4096 || base::holds_control_character(path)) return false;
  std::size_t start = 0;
  while (true) {
    // `min` turns "not found" into the path's end. For "a/" the second round has start and end
    // both 2, an empty component, hence refused.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    if (component.back() == ' ' || component.back() == '.') return false;
    if (component.find_first_of("\\<>:\"|?*") != std::string_view::npos) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace florn::application::html
