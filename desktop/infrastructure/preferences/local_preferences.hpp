#pragma once
// `LocalPreferences`: the appearance choice kept in a one-word file
// "theme-preference" ("light", "dark" or "system", no line feed) beside the
// recovery folder. Writes replace the file atomically; only fixed texts
// reach the caller, never the system's error.

#include <filesystem>
#include <string>

#include "application/preferences/preferences.hpp"

namespace florn::infrastructure::preferences {

// What is read of the file at most; more is not a preference.
inline constexpr std::uint64_t kThemePreferenceReadLimit = 4096;

class LocalPreferences final : public application::preferences::Preferences {
 public:
  // `file`: the absolute path of "theme-preference".
  explicit LocalPreferences(std::filesystem::path file) : file_(std::move(file)) {}

  std::string debug_description() const override;
  // No file gives system; surrounding white space is ignored, case is not.
  [[nodiscard]] base::Result<application::preferences::ThemeChoice, std::string> theme() const override;
  // Creates the folder (0700) when missing and writes the word (0600).
  [[nodiscard]] base::Result<void, std::string> set_theme(
      application::preferences::ThemeChoice choice) const override;

 private:
  std::filesystem::path file_;
};

}  // namespace florn::infrastructure::preferences
