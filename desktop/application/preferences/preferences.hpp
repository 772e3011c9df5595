#pragma once
// `Preferences`: the stored appearance preference. Refusals are plain
// message texts.

#include <string>

#include "base/error/error.hpp"

namespace florn::application::preferences {

enum class ThemeChoice { Light, Dark, System };

class Preferences {
 public:
  virtual ~Preferences() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // `System` when nothing is stored; "Theme preference could not be read"
  // or "Saved theme preference is invalid" otherwise.
  [[nodiscard]] virtual base::Result<ThemeChoice, std::string> theme() const = 0;
  // "Theme preference could not be saved", "Theme preference has no
  // directory" or "Theme preference has no filename" on failure.
  [[nodiscard]] virtual base::Result<void, std::string> set_theme(ThemeChoice choice) const = 0;
};

}  // namespace florn::application::preferences
