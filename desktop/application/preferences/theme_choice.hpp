#pragma once
// ThemeChoice: the appearance preference — light, dark or following the
// system — and its control-protocol words.

#include <cstdint>
#include <optional>
#include <string_view>

namespace florn::application {

struct ThemeChoice {
  enum class Value : std::uint8_t { Light, Dark, System };
  Value value = Value::System;

  // Exactly "light", "dark" or "system"; any other text (another case,
  // surrounding spaces, the empty text) gives none.
  [[nodiscard]] static std::optional<ThemeChoice> from_wire(std::string_view word);
  // The word `from_wire` reads back.
  [[nodiscard]] std::string_view wire() const;

  bool operator==(const ThemeChoice&) const = default;
};

}  // namespace florn::application
