/*
 * Runs the preference against real files in a scratch folder: the first save and its permissions,
 * the texts accepted and refused on reading, and paths that cannot hold a preference. Error texts
 * are spelled out here instead of shared with the code, so a changed wording fails a test.
 */
#include "infrastructure/preferences/local_preferences.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::preferences {
namespace FLORN_UNIT {

using application::preferences::ThemeChoice;
using storage::testing::ScratchFolder;

TEST(LocalPreferences, MissingFileIsSystemAndSetWritesTheBareWord) {
  ScratchFolder scratch;
  const auto file = scratch.path() / "florn" / "theme-preference";
  const LocalPreferences preferences(file);
  // Neither the file nor its folder "florn" exists yet, so this covers the missing folder; the
  // save below has to create both.
  EXPECT_EQ(preferences.theme(), ThemeChoice::System);

  ASSERT_TRUE(preferences.set_theme(ThemeChoice::Dark));
  EXPECT_EQ(scratch.get("florn/theme-preference"), "dark");
  struct stat status{};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // The mask drops the file type but keeps the set-id and sticky bits, so the mode must be exactly
  // 0600, with no extra bit.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_EQ(preferences.theme(), ThemeChoice::Dark);
  ASSERT_TRUE(preferences.set_theme(ThemeChoice::System));
  EXPECT_EQ(scratch.get("florn/theme-preference"), "system");
  // Nothing but the file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(LocalPreferences, ReadingTrimsButKeepsCase) {
  ScratchFolder scratch;
  const LocalPreferences preferences(scratch.path() / "theme-preference");
  struct Case {
    std::string content;
    base::Result<ThemeChoice, std::string> expected;
  };
  // Bytes that are not UTF-8 count as unreadable, not as an invalid word. The last text is 5004
  // bytes, above the limit of 4096: it must be refused although trimming would leave "dark".
  const Case cases[] = {
      {"  light\n", ThemeChoice::Light},
      {"dark", ThemeChoice::Dark},
      {"\tsystem\r\n", ThemeChoice::System},
      {"Light", std::unexpected(std::string("Saved theme preference is invalid"))},
      {"", std::unexpected(std::string("Saved theme preference is invalid"))},
      {"light dark", std::unexpected(std::string("Saved theme preference is invalid"))},
      {"\xff", std::unexpected(std::string("Theme preference could not be read"))},
      {std::string(5000, ' ') + "dark", std::unexpected(std::string("Theme preference could not be read"))},
  };
  for (const auto& c : cases) {
    // Cut to 20 characters so that the long case does not flood a failure message.
    SCOPED_TRACE(c.content.substr(0, 20));
    scratch.put("theme-preference", c.content);
    EXPECT_EQ(preferences.theme(), c.expected);
  }
  // A folder or a link in the file's place is not read.
  std::filesystem::remove(scratch.path() / "theme-preference");
  // Something is there, so this must be an error and not the system default of a missing file.
  std::filesystem::create_directory(scratch.path() / "theme-preference");
  EXPECT_EQ(preferences.theme().error(), "Theme preference could not be read");
}

TEST(LocalPreferences, UnusablePaths) {
  EXPECT_EQ(LocalPreferences("theme-preference").set_theme(ThemeChoice::Dark).error(),
            "Theme preference has no directory");
  ScratchFolder scratch;
  scratch.put("file", "x");
  // The parent is a regular file, so it cannot be opened or created as a folder.
  EXPECT_EQ(LocalPreferences(scratch.path() / "file" / "theme-preference").set_theme(ThemeChoice::Dark).error(),
            "Theme preference could not be saved");
  // Appending an empty part leaves a trailing separator: the parent is "dir" and the filename is
  // empty.
  EXPECT_EQ(LocalPreferences(scratch.path() / "dir" / "").set_theme(ThemeChoice::Dark).error(),
            "Theme preference has no filename");
}

}  // namespace
}  // namespace florn::infrastructure::preferences
