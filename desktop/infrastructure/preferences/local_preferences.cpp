/*
 * Keeps the theme choice as one word in a file, reading and writing it relative to an opened
 * folder. Reading tells three outcomes apart: nothing saved, which counts as the system theme, a
 * file that cannot be read, and text that is not a known word. Both directions take their words
 * from the same function, so what is written is also what is recognised.
 */
#include "infrastructure/preferences/local_preferences.hpp"

#include <fcntl.h>

#include <utility>

#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/private_folder.hpp"

namespace florn::infrastructure::preferences {
namespace {

using application::preferences::ThemeChoice;

constexpr std::string_view kNotRead = "Theme preference could not be read";
constexpr std::string_view kInvalid = "Saved theme preference is invalid";
constexpr std::string_view kNotSaved = "Theme preference could not be saved";

// Blank text returns early because substr would throw on a start of npos. For "  light\n" the
// first kept index is 2 and the last 6, giving length 5.
std::string_view preference_trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string_view preference_word(ThemeChoice choice) {
  switch (choice) {
    case ThemeChoice::Light: return "light";
    case ThemeChoice::Dark: return "dark";
    case ThemeChoice::System: return "system";
  }
  // Reached only by a value outside the three enumerators, which is undefined behaviour; a new
  // enumerator needs a word above and a place in the loop of theme().
  std::unreachable();
}

}  // namespace

std::string LocalPreferences::debug_description() const {
  return "LocalPreferences { file: " + base::quoted_path(file_.native()) + " }";
}

base::Result<ThemeChoice, std::string> LocalPreferences::theme() const {
  const auto fail = [](std::string_view text) { return std::unexpected(std::string(text)); };
  if (!file_.has_filename()) return fail(kNotRead);
  const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // A missing folder means the same as a missing file. Other failures, such as a file standing
    // where the folder should be, are errors.
    if (errno == ENOENT) return ThemeChoice::System;
    return fail(kNotRead);
  }
  const storage::OwnedFd owned(folder);
  auto bytes = storage::read_file_bounded(folder, file_.filename().native(), kThemePreferenceReadLimit);
  if (!bytes) {
    if (bytes.error().kind == storage::IoError::Kind::NotFound) return ThemeChoice::System;
    return fail(kNotRead);
  }
  if (!base::is_valid_utf8(*bytes)) return fail(kNotRead);
  const std::string_view word = preference_trimmed(*bytes);
  for (const ThemeChoice choice : {ThemeChoice::Light, ThemeChoice::Dark, ThemeChoice::System}) {
    if (word == preference_word(choice)) return choice;
  }
  return fail(kInvalid);
}

base::Result<void, std::string> LocalPreferences::set_theme(ThemeChoice choice) const {
  const std::filesystem::path parent = file_.parent_path();
  // The second test catches the root "/", whose parent is again "/" and so not empty.
  if (parent.empty() || !file_.has_relative_path()) return std::unexpected(std::string("Theme preference has no directory"));
  auto folder = storage::open_private_folder(parent);
  if (!folder) return std::unexpected(std::string(kNotSaved));
  // Checked after the folder is opened, so an unusable folder is reported first.
  if (!file_.has_filename()) return std::unexpected(std::string("Theme preference has no filename"));
  if (!storage::write_file_atomic(folder->get(), file_.filename().native(), preference_word(choice))) {
    return std::unexpected(std::string(kNotSaved));
  }
  return {};
}

}  // namespace florn::infrastructure::preferences
