/*
 * Stateless linear scans that stop at the first hit, two of them yielding a line's index and one a
 * yes or no.
 */
#include "mcp/params/message_predicates.hpp"

#include "base/text/format.hpp"

namespace florn::mcp::params {

bool any_member_not_number(const json::Value& value, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    const json::Value* member = value.find(name);
    if (member == nullptr || !member->is_number()) return true;
  }
  return false;
}

std::optional<std::size_t> find_origin_message(std::span<const std::string> messages) {
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // The origin test ends before any delimiter, so "  origin.x: y" matches and so does "
    // originals: y"; the root test needs its colon.
    if (messages[i].starts_with("  origin") || messages[i].starts_with("  (root):")) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_shape_message(std::span<const std::string> messages, std::string_view member) {
  // The closing colon keeps member "width" from matching "  shape.widths: x".
  const std::string prefix = fmt::format("  shape.{}:", member);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::string& line = messages[i];
    if (line.starts_with(prefix) || line.starts_with("  shape:") || line.starts_with("  (root):")) return i;
  }
  return std::nullopt;
}

}  // namespace florn::mcp::params
