#include "application/html/folder_path.hpp"

#include <algorithm>

namespace florn::application::html {

bool folder_path_is_portable(std::string_view path) {
  if (path.empty() || path.size() > 4096) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    if (component.back() == ' ' || component.back() == '.') return false;
    for (std::size_t i = 0; i < component.size(); ++i) {
      const auto c = static_cast<unsigned char>(component[i]);
      if (c < 0x20 || c == 0x7F || std::string_view("\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
        return false;
      }
      // C1 controls, U+0080 to U+009F, in UTF-8.
      if (c == 0xC2 && i + 1 < component.size() && static_cast<unsigned char>(component[i + 1]) >= 0x80 &&
          static_cast<unsigned char>(component[i + 1]) <= 0x9F) {
        return false;
      }
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace florn::application::html
