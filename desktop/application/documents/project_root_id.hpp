#pragma once
// `ProjectRootId`: the number of an approved project root, handed out from
// 1 and never 0. Its text form is the decimal number; `from_str` also takes
// one leading "+" and leading zeros.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/format.hpp"

namespace florn::application::documents {

class ProjectRootId {
 public:
  // Null for 0: an id is never zero.
  [[nodiscard]] static std::optional<ProjectRootId> from_value(std::uint32_t value);
  // Refused (nothing): the empty text, a lone "+" or "-", any character
  // other than digits after an optional "+", a value above 4294967295, 0.
  [[nodiscard]] static std::optional<ProjectRootId> from_str(std::string_view text);

  [[nodiscard]] std::uint32_t value() const { return value_; }
  [[nodiscard]] std::string to_string() const;

  auto operator<=>(const ProjectRootId&) const = default;

 private:
  explicit ProjectRootId(std::uint32_t value) : value_(value) {}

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
