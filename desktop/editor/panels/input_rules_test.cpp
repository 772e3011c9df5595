/*
 * Checks the three input rules with tables of inputs and expected results, and sorts a list of
 * thread ids by their number.
 */
#include "editor/panels/input_rules.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::renderer::window {
namespace FLORN_UNIT {

using ui::PointerEvent;

TEST(PointerInBand, PositionsComeFromTheBandsCornerScaledToItsLayoutSize) {
  // Both axes scale by 2 (280 / 140 and 800 / 400), so the float results are exact and can be
  // compared with EXPECT_EQ.
  const ui::Rect half{100, 50, 140, 400};  // a 280 × 800 band shown at half size
  struct Case {
    const char* label;
    PointerEvent event;
    float x, y;
  };
  const std::vector<Case> cases = {
      {"corner", PointerEvent::move(100, 50), 0, 0},
      {"move", PointerEvent::move(110, 70), 20, 40},
      {"press", PointerEvent::press(240, 450), 280, 800},
      {"scroll", PointerEvent::scroll(3, 101, 51), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PointerEvent local = pointer_in_band(c.event, half, 280, 800);
    EXPECT_EQ(local.kind, c.event.kind);
    EXPECT_EQ(local.x, c.x);
    EXPECT_EQ(local.y, c.y);
    // The scroll amount must not be scaled with the position.
    EXPECT_EQ(local.delta, c.event.delta);
  }
  // A collapsed rectangle counts as one point wide and high.
  const PointerEvent squeezed = pointer_in_band(PointerEvent::move(11, 12), ui::Rect{10, 10, 0, -5}, 4, 3);
  // Sizes 0 and -5 both count as 1: (11 - 10) * 4 = 4 and (12 - 10) * 3 = 6.
  EXPECT_EQ(squeezed.x, 4);
  EXPECT_EQ(squeezed.y, 6);
  const PointerEvent cancel = pointer_in_band(PointerEvent::cancel(), half, 280, 800);
  EXPECT_EQ(cancel.kind, PointerEvent::Kind::Cancel);
}

TEST(TypedText, ControlCharactersInsertNothing) {
  // U+009F and U+00A0 sit on either side of the upper limit, and "a\nb" shows that one control
  // character refuses the whole text.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a", true},         {"\u00e9", true},     {"\u6f22", true}, {"", true},         {"\t", false},
      {"\x1b", false},     {"a\nb", false},      {"\x7f", false},  {"\u0085", false},  {"\u009f", false},
      {"\u00a0", true},
  };
  for (const auto& [text, insertable] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(typed_text_insertable(text), insertable);
  }
}

TEST(AgentThreads, ListedByTheirNativeNumberStably) {
  // 18446744073709551615 is the largest unsigned 64-bit value; one more overflows and gives 0.
  const std::vector<std::pair<std::string, std::uint64_t>> numbers = {
      {"native-10", 10}, {"native-2", 2}, {"native-+7", 7}, {"x", 0}, {"native-", 0},
      {"native-1a", 0},  {"native--1", 0}, {"native-18446744073709551616", 0},
      {"native-18446744073709551615", 18446744073709551615ULL},
  };
  for (const auto& [id, number] : numbers) {
    SCOPED_TRACE(id);
    EXPECT_EQ(native_thread_number(id), number);
  }
  std::vector<std::string> threads = {"native-10", "native-2", "x", "y"};
  std::ranges::stable_sort(threads, {}, native_thread_number);
  // "x" and "y" both count as 0, so they come first and keep their order, which only a stable sort
  // guarantees.
  EXPECT_EQ(threads, (std::vector<std::string>{"x", "y", "native-2", "native-10"}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
