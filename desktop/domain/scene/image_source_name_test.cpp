/*
 * Checks which file names `ImageSourceName::try_from` accepts and which it refuses. Accepted names
 * must come back byte for byte; refused ones must return the original text in the error, along
 * with a message that quotes it in escaped form.
 */
#include "domain/scene/image_source_name.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using namespace std::string_literals;

TEST(ImageSourceName, AcceptsAnyOtherNameAndKeepsItAsGiven) {
  // "..." and "..x" are here because the dot rule compares the whole text: only "." and ".." are
  // refused, not names that begin with dots.
  const std::string names[] = {
      "photo.png", "...", " ", ".hidden", "my photo.jpg", "..x", "caf\u00e9 \u65e5\u672c.webp",
      "tab\tand\x01control", "\"quoted\"",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto made = ImageSourceName::try_from(name);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    EXPECT_EQ(made->as_str(), name);
  }
}

TEST(ImageSourceName, RefusesNamesThatAreNotOneFinalComponent) {
  struct Case {
    const char* label;
    std::string name;
    std::string message;
  };
  // The row with the embedded NUL needs the `s` suffix. A plain literal would end at the NUL and
  // become "a", which is an accepted name.
  const Case cases[] = {
      {"empty", "", R"(image source name "" must be one nonempty portable final filename)"},
      {"single dot", ".", R"(image source name "." must be one nonempty portable final filename)"},
      {"two dots", "..", R"(image source name ".." must be one nonempty portable final filename)"},
      {"slash", "a/b.png",
       R"(image source name "a/b.png" must be one nonempty portable final filename)"},
      {"colon", "C:photo.png",
       R"(image source name "C:photo.png" must be one nonempty portable final filename)"},
      {"backslash", "a\\b.png",
       R"(image source name "a\\b.png" must be one nonempty portable final filename)"},
      {"embedded NUL", "a\0b.png"s,
       R"(image source name "a\0b.png" must be one nonempty portable final filename)"},
      {"trailing slash", "photo/",
       R"(image source name "photo/" must be one nonempty portable final filename)"},
      {"non-ASCII with a slash and a control", "f\u00f6\u00f6/\x01",
       "image source name \"f\u00f6\u00f6/\\u{1}\" must be one nonempty portable final filename"},
      {"not UTF-8", "bad \xff name.png",
       R"(image source name "bad \u{fffd} name.png" must be one nonempty portable final filename)"},
      {"truncated sequence", "caf\xc3",
       R"(image source name "caf\u{fffd}" must be one nonempty portable final filename)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto made = ImageSourceName::try_from(c.name);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().name, c.name);
    EXPECT_EQ(made.error().message(), c.message);
    EXPECT_EQ(fmt::format("{}", made.error()), c.message);
  }
}

}  // namespace
}  // namespace florn::domain
