/*
 * Makes root ids from numbers and text. Both ways in end at `from_value`, the one place that
 * refuses 0, so "+0" and "000" pass the digit check and fail there.
 */
#include "application/documents/project_root_id.hpp"

#include <charconv>

namespace florn::application::documents {

std::optional<ProjectRootId> ProjectRootId::from_value(std::uint32_t value) {
  if (value == 0) return std::nullopt;
  return ProjectRootId(value);
}

std::optional<ProjectRootId> ProjectRootId::from_str(std::string_view text) {
  // Drops one sign at most: "++7" keeps a "+" and fails the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Also refuses a lone "+", and "-" since it is no digit.
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow ends here: 4294967296 is all digits but does not fit 32 bits.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return from_value(value);
}

std::string ProjectRootId::to_string() const { return std::to_string(value_); }

}  // namespace florn::application::documents
