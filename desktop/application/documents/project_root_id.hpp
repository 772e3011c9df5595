#pragma once
// `ProjectRootId`: names one approved project root; a non-zero unsigned
// 32-bit number written in decimal.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace florn::application::documents {

class ProjectRootId {
 public:
  // Nothing for 0.
  static constexpr std::optional<ProjectRootId> from_value(std::uint32_t value) {
    if (value == 0) return std::nullopt;
    return ProjectRootId(value);
  }
  // Decimal with one optional leading "+", leading zeros allowed, not 0 and
  // within 32 bits; the refusal carries nothing.
  static std::optional<ProjectRootId> from_str(std::string_view text);

  constexpr std::uint32_t value() const { return value_; }
  std::string to_string() const { return std::to_string(value_); }
  // "ProjectRootId(7)".
  std::string debug() const { return fmt::format("ProjectRootId({})", value_); }

  auto operator<=>(const ProjectRootId&) const = default;

 private:
  constexpr explicit ProjectRootId(std::uint32_t value) : value_(value) {}
  std::uint32_t value_;
};

}  // namespace florn::application::documents

template <>
struct fmt::formatter<florn::application::documents::ProjectRootId> : fmt::formatter<std::uint32_t> {
  template <typename FormatContext>
  auto format(const florn::application::documents::ProjectRootId& id, FormatContext& ctx) const {
    return fmt::formatter<std::uint32_t>::format(id.value(), ctx);
  }
};
