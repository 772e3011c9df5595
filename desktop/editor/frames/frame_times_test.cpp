// Frame statistics: nearest-rank percentiles over the ring of recent frames
// and the CPU time left after presenting.

#include "editor/frames/frame_times.hpp"

#include <gtest/gtest.h>

#include "editor/panels/chrome_palette.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(FrameTimes, OneFrameGivesItsOwnTimeForBothPercentiles) {
  FrameTimes times;
  times.record(3.5);
  EXPECT_EQ(times.cpu_ms, 3.5);
  EXPECT_EQ(times.cpu_p50_ms, 3.5);
  EXPECT_EQ(times.cpu_p99_ms, 3.5);
  // With two samples the 50 % rank is (100 + 99) / 100 = 1 and the 99 % rank (198 + 99) / 100 = 2,
  // so the figures part, although the newer sample is the smaller one.
  times.record(1.0);
  EXPECT_EQ(times.cpu_ms, 1.0);
  EXPECT_EQ(times.cpu_p50_ms, 1.0) << "the smaller of two";
  EXPECT_EQ(times.cpu_p99_ms, 3.5) << "the larger of two";
}

TEST(FrameTimes, TheRingKeepsTheLast120Frames) {
  FrameTimes times;
  // One more than the ring holds, so the 1 drops out and 2 to 121 stay.
  for (int i = 1; i <= 121; ++i) times.record(i);
  ASSERT_EQ(times.ring.size(), 120u);
  EXPECT_EQ(times.ring.front(), 2.0);
  EXPECT_EQ(times.ring.back(), 121.0);
  // n = 120: ranks 60 and 119 of 2..121.
  EXPECT_EQ(times.cpu_p50_ms, 61.0);
  // Rank 119 is index 118, and 2 + 118 = 120: the second largest, not the maximum.
  EXPECT_EQ(times.cpu_p99_ms, 120.0);
}

TEST(FrameTimes, PresentingIsLeftOutAndNeverGoesBelowZero) {
  struct Case {
    double elapsed, present, want;
  };
  // A negative elapsed time counts as 0 before presenting is taken off, and the difference is held
  // at 0 again: -2 and 1 give 0 - 1, so 0.
  for (const Case& c : {Case{10, 4, 6}, Case{3, 5, 0}, Case{-2, 0, 0}, Case{-2, 1, 0}, Case{7, 0, 7}}) {
    SCOPED_TRACE(::testing::Message() << c.elapsed << " " << c.present);
    EXPECT_EQ(cpu_milliseconds(c.elapsed, c.present), c.want);
  }
}

TEST(ChromePalette, MixesTheBorderIntoTheCardByItsPercentage) {
  const canvas_chrome::ChromePalette dark = chrome_palette_of(Palette::dark());
  // Dark: border ff ff ff at 10 % over card 17 17 17: (255 × 10 + 23 × 90 + 50) / 100 = 46.
  EXPECT_FLOAT_EQ(dark[1][0], colour_unit(46));
  EXPECT_FLOAT_EQ(dark[0][0], colour_unit(0x17));
  EXPECT_FLOAT_EQ(dark[2][0], colour_unit(0xfa)) << "foreground";
  EXPECT_FLOAT_EQ(dark[3][0], colour_unit(0xe5)) << "primary";
  EXPECT_FLOAT_EQ(dark[6][0], colour_unit(0xa1)) << "muted foreground";
  // The border's share is already mixed in, so its entry is opaque like the others.
  for (const auto& colour : dark) EXPECT_EQ(colour[3], 1.0F);
  const canvas_chrome::ChromePalette light = chrome_palette_of(Palette::light());
  // At 100 % the card's share is zero and the rounding term adds nothing: (229 × 100 + 50) / 100 =
  // 229, which is e5.
  EXPECT_FLOAT_EQ(light[1][0], colour_unit(0xe5)) << "100 % border";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
