#include "application/documents/project_root_id.hpp"

#include <charconv>

namespace florn::application::documents {

std::optional<ProjectRootId> ProjectRootId::from_str(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return from_value(value);
}

}  // namespace florn::application::documents
