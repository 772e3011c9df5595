/*
 * Exercises the property, case, trimming and stepping functions on small literals whose byte
 * offsets can be counted by hand.
 */
#include "base/text/unicode.hpp"

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

TEST(Unicode, PropertiesAndLowerCase) {
  EXPECT_TRUE(is_white_space(U' '));
  EXPECT_TRUE(is_white_space(U'\u3000'));
  EXPECT_FALSE(is_white_space(U'_'));
  EXPECT_TRUE(is_alphanumeric(U'é'));
  EXPECT_TRUE(is_alphanumeric(U'٣'));
  EXPECT_FALSE(is_alphanumeric(U'_'));
  EXPECT_EQ(to_lower("IPHONE Ä"), "iphone ä");
  // Upper-casing may lengthen a text: ß becomes SS.
  EXPECT_EQ(to_upper("stra\u00dfe \u00e9"), "STRASSE \u00c9");
  EXPECT_TRUE(is_upper_case(U'\u00c9'));
  EXPECT_TRUE(is_upper_case(U'A'));
  EXPECT_FALSE(is_upper_case(U'a'));
  EXPECT_FALSE(is_upper_case(U'1'));
  EXPECT_EQ(trim_white_space("\u3000 ab c \n"), "ab c");
}

TEST(Unicode, BoundariesNeverSplitACharacter) {
  // The bytes are a at 0, b at 1, é at 2 and 3, and € at 4 to 6, seven in all. Offsets 3 and 6
  // therefore fall inside a character and must move back to 2 and 4.
  const std::string text = "ab\u00e9\u20ac";  // 2-byte then 3-byte character
  EXPECT_EQ(floor_char_boundary(text, 3), 2U);
  EXPECT_EQ(floor_char_boundary(text, 6), 4U);
  EXPECT_EQ(floor_char_boundary(text, 99), text.size());
  EXPECT_EQ(previous_char_start(text, 7), 4U);
  EXPECT_EQ(previous_char_start(text, 4), 2U);
  EXPECT_EQ(char_count(text), 4U);
  EXPECT_EQ(decode_at(text, 4).value, U'\u20ac');
}

}  // namespace
}  // namespace florn::base
