#pragma once
// The font files built into the program: Inter (roman and italic, variable
// on the wght axis) and the eight roman weights of JetBrains Mono. The bytes
// are linked in at build time from the system's font packages; they live as
// long as the program.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace florn::text {

struct EmbeddedFont {
  std::string_view name;  // the file name it was built from
  std::span<const std::uint8_t> bytes;
  // The same bytes as a buffer shared by every font database (made once,
  // never freed).
  [[nodiscard]] std::shared_ptr<const std::vector<std::uint8_t>> shared() const;
};

// Inter roman and italic, in that order.
[[nodiscard]] std::span<const EmbeddedFont> embedded_inter();
// JetBrains Mono, Thin to ExtraBold, roman only.
[[nodiscard]] std::span<const EmbeddedFont> embedded_jetbrains_mono();

}  // namespace florn::text
