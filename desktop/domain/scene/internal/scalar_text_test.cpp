/*
 * Decodes well-formed and malformed texts through the visitor and checks that the count agrees
 * with the scalars collected.
 */
#include "domain/scene/internal/scalar_text.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain::internal {
namespace FLORN_UNIT {

std::u32string scalars(std::string_view text) {
  std::u32string out;
  for_each_scalar(text, [&](char32_t c) {
    out.push_back(c);
    return true;
  });
  return out;
}

TEST(ScalarText, DecodesUtf8AndReplacesMalformedBytesOneByOne) {
  struct Case {
    std::string name;
    std::string text;
    std::u32string scalars;
  };
  // In the truncated case E2 announces three bytes but two remain, so it becomes one U+FFFD; 82 is
  // then a stray continuation and becomes another. The literal after \x80 is split because b would
  // otherwise be read as a hex digit.
  const std::vector<Case> cases = {
      {"empty", "", U""},
      {"ascii", "ab", U"ab"},
      {"two, three and four bytes", "é€𝄞", U"é€𝄞"},
      {"stray continuation", "a\x80" "b", U"a\uFFFDb"},
      {"truncated sequence", "\xE2\x82", U"\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scalars(c.text), c.scalars);
    EXPECT_EQ(scalar_count(c.text), c.scalars.size());
  }
}

}  // namespace
}  // namespace florn::domain::internal
