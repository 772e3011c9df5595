/*
 * Checks the theme words in both directions, reading and writing back.
 */
#include "application/preferences/theme_choice.hpp"

#include <gtest/gtest.h>

namespace florn::application {
namespace FLORN_UNIT {

TEST(ThemeChoice, OnlyTheExactWordsCount) {
  EXPECT_EQ(ThemeChoice::from_wire("light"), ThemeChoice{ThemeChoice::Value::Light});
  EXPECT_EQ(ThemeChoice::from_wire("dark"), ThemeChoice{ThemeChoice::Value::Dark});
  EXPECT_EQ(ThemeChoice::from_wire("system"), ThemeChoice{ThemeChoice::Value::System});
  for (const char* word : {"light", "dark", "system"}) EXPECT_EQ(ThemeChoice::from_wire(word)->wire(), word);
  // Another case, a space on either side and the empty text are each refused, so reading neither
  // trims nor folds case.
  for (const char* word : {"Dark", " dark", "dark ", "", "DARK"}) {
    EXPECT_EQ(ThemeChoice::from_wire(word), std::nullopt) << '"' << word << '"';
  }
}

}  // namespace
}  // namespace florn::application
