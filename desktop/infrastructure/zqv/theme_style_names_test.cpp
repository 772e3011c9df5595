#include "infrastructure/zqv/theme_style_names.hpp"

#include <gtest/gtest.h>

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

std::vector<std::string> walk(const ColourStyleTable& table) {
  ColourStyleCursor cursor(table);
  std::vector<std::string> names;
  while (auto name = next_theme_style_name(cursor)) names.push_back(*name);
  EXPECT_EQ(next_theme_style_name(cursor), std::nullopt);
  return names;
}

ColourStyleTable table_of(std::initializer_list<std::string> names) {
  ColourStyleTable table;
  for (const auto& name : names) table.emplace(name, domain::StyleId::fresh());
  return table;
}

TEST(NextThemeStyleName, PassesOverBlankAndOverlongNames) {
  EXPECT_EQ(walk(table_of({"b", "a", "", "   "})), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(walk({}), std::vector<std::string>{});
  // Characters, not bytes: 256 two-byte characters qualify, 257 do not,
  // even when white space at the ends makes the excess.
  std::string two_byte;
  for (int i = 0; i < 256; ++i) two_byte += "\xC3\xA9";
  const std::string padded = " " + std::string(255, 'x') + " ";
  EXPECT_EQ(walk(table_of({two_byte, two_byte + "\xC3\xA9", padded, " " + std::string(255, 'y')})),
            (std::vector<std::string>{" " + std::string(255, 'y'), two_byte}));
  // U+00A0 is white space, U+200B is not; spaces at the ends are kept.
  EXPECT_EQ(walk(table_of({"\xC2\xA0", "\xE2\x80\x8B", " ends "})),
            (std::vector<std::string>{" ends ", "\xE2\x80\x8B"}));
}

}  // namespace
}  // namespace florn::infrastructure::zqv
