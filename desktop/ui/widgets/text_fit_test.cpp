#include "ui/widgets/text_fit.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace florn::ui {
namespace FLORN_UNIT {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TextFit, ClippedLinesKeepBothEndsOfWhatOverflowsTheirBox) {
  // 190 points at 12 points: 318 characters at each end (a twentieth of an
  // em each fills the box, and one more), the rest left out.
  constexpr std::size_t kEach = 318;
  const std::string huge = "Start" + std::string(4 << 20, 'n') + "End";
  const std::string head = std::string(kEach - 1, 'a') + "\u4e2d";
  const std::string tail = "\U0001F600" + std::string(kEach - 1, 'z');
  struct Case {
    const char* what;
    std::string text;
    float width;
    std::string shown;
  };
  const Case cases[] = {
      {"short: whole", "Layer 1", 190.0F, "Layer 1"},
      {"as long as both ends: whole", std::string(2 * kEach, 'x'), 190.0F, std::string(2 * kEach, 'x')},
      {"one more: cut", std::string(2 * kEach + 1, 'x'), 190.0F, std::string(2 * kEach, 'x')},
      {"4 MiB", huge, 190.0F, "Start" + std::string(2 * kEach - 8, 'n') + "End"},
      {"cut between whole characters", head + repeated("\u00e9", 5000) + tail, 190.0F, head + tail},
      {"more bytes than both ends, fewer characters: whole", repeated("\U0001F600", 200), 190.0F,
       repeated("\U0001F600", 200)},
      {"no box: a character at each end", huge, 0.0F, "Sd"},
      {"a box of no number: the same", huge, NAN, "Sd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clipped_line(c.text, c.width, 12.0F), c.shown);
  }
  // A wider box or a smaller font keeps more, in proportion.
  EXPECT_EQ(clipped_line(huge, 380.0F, 12.0F).size(), 2 * (2 * kEach - 1));
  EXPECT_EQ(clipped_line(huge, 190.0F, 6.0F).size(), 2 * (2 * kEach - 1));
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
