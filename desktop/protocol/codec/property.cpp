#include "protocol/codec/property.hpp"

#include <utility>

#include <fmt/format.h>

#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {

std::optional<Property> Property::decode(FieldIter& fields) {
  const auto word = fields.next();
  if (!word) return std::nullopt;
  std::optional<Property> property;
  if (*word == "theme list") {
    const auto empty = fields.next();
    if (!empty || !empty->empty()) return std::nullopt;
    property = Property{ThemeList{}};
  } else if (*word == "theme export") {
    const auto view = fields.next().and_then(parse_canonical_u64);
    const auto position = fields.next().and_then(parse_u64);
    if (!view || !position) return std::nullopt;
    property = Property{ThemeExport{*view, *position}};
  } else {
    return std::nullopt;
  }
  if (!fields.done()) return std::nullopt;
  return property;
}

std::string_view Property::word() const {
  switch (value.index()) {
    case 0:
      return "theme list";
    case 1:
      return "theme export";
  }
  std::unreachable();
}

std::string Property::encode() const {
  if (const auto* exported = std::get_if<ThemeExport>(&value)) {
    return fmt::format("{}{}{}{}{}", word(), kUnitSeparator, exported->view, kUnitSeparator, exported->position);
  }
  return fmt::format("{}{}", word(), kUnitSeparator);
}

}  // namespace florn::protocol
