#pragma once
// `Property`: an inspector property addressed on the wire with its value,
// written as its word followed by its value fields (US-separated). The
// reader takes the fields from the line's iterator and requires the line to
// end after the last value field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/wire/fields.hpp"

namespace florn::protocol {

struct Property {
  // "theme list": no value, written as the word and one empty field.
  struct ThemeList {
    bool operator==(const ThemeList&) const = default;
  };
  // "theme export": view (canonical count), position (count).
  struct ThemeExport {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const ThemeExport&) const = default;
  };
  using Variant = std::variant<ThemeList, ThemeExport>;

  // The word and its value fields from `fields`; nothing when the word is
  // unknown, a field does not read or anything follows the last field.
  static std::optional<Property> decode(FieldIter& fields);
  std::string encode() const;
  std::string_view word() const;

  Variant value;
  bool operator==(const Property&) const = default;
};

}  // namespace florn::protocol
