#include "application/preferences/theme_choice.hpp"

namespace florn::application {

std::optional<ThemeChoice> ThemeChoice::from_wire(std::string_view word) {
  if (word == "light") return ThemeChoice{Value::Light};
  if (word == "dark") return ThemeChoice{Value::Dark};
  if (word == "system") return ThemeChoice{Value::System};
  return std::nullopt;
}

}  // namespace florn::application
