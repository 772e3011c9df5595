/*
 * Runs `read_color` over a table of accepted texts with their exact channels, then over texts it
 * must refuse.
 */
#include "base/svg/svg_color.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base::svg {
namespace FLORN_UNIT {

TEST(ReadColor, Forms) {
  struct Case {
    std::string text;
    Color8 color;
  };
  // The rows also pin rounding and clamping: the digit 8 doubles to 0x88, which is 136; half of
  // 255 is 127.5 and becomes 128; and 300 and -5 are pulled to 255 and 0.
  const std::vector<Case> cases = {
      {"#f00", {255, 0, 0, 255}},
      {"#F008", {255, 0, 0, 136}},
      {"#0000ff", {0, 0, 255, 255}},
      {"#01020304", {1, 2, 3, 4}},
      {"rgb(255, 128, 0)", {255, 128, 0, 255}},
      {"RGB(100%,50%,0%)", {255, 128, 0, 255}},
      {"rgba(0, 0, 0, 0.5)", {0, 0, 0, 128}},
      {"rgb(0 0 0 / 50%)", {0, 0, 0, 128}},
      {"rgb(300, -5, 0)", {255, 0, 0, 255}},
      {"hsl(120, 100%, 50%)", {0, 255, 0, 255}},
      {"hsla(0deg, 100%, 25%, 1)", {128, 0, 0, 255}},
      {" Blue ", {0, 0, 255, 255}},
      {"rebeccapurple", {102, 51, 153, 255}},
      {"transparent", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto color = read_color(c.text);
    // `color` is dereferenced below, so a refusal has to end the test here.
    ASSERT_TRUE(color.has_value()) << color.error().message();
    EXPECT_EQ(*color, c.color);
  }
}

TEST(ReadColor, Refusals) {
  for (const std::string text : {"currentColor", "#12345", "#fdddddddddddddddddddddd00", "#ggg", "rgb(1, 2)", "rgb(1, 2, 3) x", "blu", "", "url(#a)"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_color(text).has_value());
  }
}

}  // namespace
}  // namespace florn::base::svg
