#include "application/preferences/theme_choice.hpp"

#include <array>
#include <cstddef>

namespace florn::application {
namespace {

// The n-th word names the n-th value; one table serves reader and writer.
constexpr std::array<std::string_view, 3> kWords{"light", "dark", "system"};

}  // namespace

std::optional<ThemeChoice> ThemeChoice::from_wire(std::string_view word) {
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (kWords[i] == word) return ThemeChoice{static_cast<Value>(i)};
  }
  return std::nullopt;
}

std::string_view ThemeChoice::wire() const { return kWords.at(static_cast<std::size_t>(value)); }

}  // namespace florn::application
