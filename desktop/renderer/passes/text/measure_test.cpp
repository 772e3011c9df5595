/*
 * Checks sizes and request limits against real shaping, mostly with text at size 16, whose default
 * line is 20 high. The measuring shaper is shared by the whole process, so tests compare its shape
 * count before and after a step and never expect an absolute value. An unchanged count shows that
 * an answer came without shaping. One test measures from several threads and compares with results
 * taken on one.
 */
#include "renderer/passes/text/measure.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace florn::renderer::text::measure {
namespace FLORN_UNIT {

domain::Text text_of(std::string content, float size, domain::TextResize resize, float width, float height) {
  domain::TextSpan span;
  span.text = std::move(content);
  span.style.family = "Inter";
  span.style.size = size;
  domain::Text text = domain::Text::styled(span);
  text.resize = resize;
  text.size = {width, height};
  return text;
}

std::uint64_t shapes() {
  return with_measuring_shaper([](Shaper& shaper) { return shaper.shapes_performed(); });
}

TEST(Measure, AutoWidthMeasuresItsWholeLineAndWrapsWhereLayoutOffers) {
  // The stored box is 50 wide on purpose: automatic width must ignore it.
  const domain::Text text = text_of("a sentence wider than fifty", 16.0F, domain::TextResize::AutoWidth, 50.0F, 20.0F);
  const auto [width, height] = measured_size(text);
  EXPECT_GT(width, 50.0F);
  EXPECT_FLOAT_EQ(height, 20.0F);
  const auto [w80, h80] = measured_within(text, 80.0F);
  EXPECT_EQ(w80, 80.0F);
  EXPECT_GT(h80, 20.0F);
  // A wrapped height is a whole number of 20-unit lines.
  EXPECT_FLOAT_EQ(std::fmod(h80, 20.0F), 0.0F);
  // No width, or one not above 0: the natural size.
  EXPECT_EQ(measured_within(text, 0.0F), measured_size(text));
  EXPECT_EQ(measured_within(text, std::nullopt), measured_size(text));
  layout::Shaper adapter;
  EXPECT_EQ(adapter.text(text, true, 80.0F), (domain::layout::Size{w80, h80}));
}

// Layout offers an auto-width text its own natural width back: at that
// width it must stay one line, whatever the sizes and scripts sum to.
TEST(Measure, AutoWidthTextAtItsOwnWidthStaysOneLine) {
  const std::vector<std::string> contents = {
      "Summer Sale",   "See you soon",       "Hello, world!",  "0123456789",     "3.14159 2.71828 1.41421",
      "مرحبا بالعالم", "السلام عليكم ورحمة الله", "你好世界",       "日本語のテキストです", "Trailing spaces   ",
      "  both ends  ", "Latin, العربية and 123", "office ffi fl"};
  for (const std::string& content : contents) {
    // Half steps up to 40 and whole steps to 200 give 225 sizes for each string, to reach sums
    // that round differently.
    for (float size = 8.0F; size <= 200.0F; size += size < 40.0F ? 0.5F : 1.0F) {
      const domain::Text text = text_of(content, size, domain::TextResize::AutoWidth, 0.0F, 0.0F);
      const auto [width, height] = measured_size(text);
      ASSERT_FLOAT_EQ(height, 1.25F * size) << content << " at " << size;
      // If the offered width came out a rounding error below the line's own sum, the text would
      // wrap and the height would double.
      EXPECT_EQ(measured_within(text, width).second, height) << content << " at " << size << " width " << width;
    }
  }
}

TEST(Measure, AutoHeightTakesTheBoxWidthWhenWider) {
  const domain::Text text = text_of("ab", 16.0F, domain::TextResize::AutoHeight, 100.0F, 0.0F);
  EXPECT_EQ(measured_size(text).first, 100.0F);
  // A NaN box neither wraps the text nor widens the result, so the shaped width comes back.
  const domain::Text nan_box = text_of("ab", 16.0F, domain::TextResize::AutoHeight, NAN, 0.0F);
  EXPECT_LT(measured_size(nan_box).first, 100.0F);
}

TEST(Measure, FixedBoxesLimitLinesByTheUnscaledPitch) {
  domain::Text text = text_of("x", 16.0F, domain::TextResize::Fixed, 120.0F, 40.0F);
  // 40 / 20 gives 2 lines.
  EXPECT_EQ(shape_runs_for(text, 120.0F, 40.0F, 1.0F).max_lines, 2U);
  // 10 / 20 floors to 0 lines, while the height limit stays at 10.
  EXPECT_EQ(shape_runs_for(text, 120.0F, 10.0F, 1.0F).max_lines, 0U);
  EXPECT_EQ(shape_runs_for(text, 120.0F, 10.0F, 1.0F).max_height, 10.0F);
  EXPECT_EQ(shape_runs_for(text, 120.0F, 40.0F, 1.0F).max_width, 120.0F);
  text.line_height.kind = domain::LineHeight::Absolute{30.0F};
  const ShapeRequest scaled = shape_runs_for(text, 120.0F, 90.0F, 2.0F);
  EXPECT_EQ(scaled.line_height, 60.0F);
  EXPECT_EQ(scaled.max_lines, 3U);  // 90 / 30
  EXPECT_EQ(scaled.max_height, 180.0F);
  text.line_height.kind = domain::LineHeight::Multiple{1.5F};
  // 16 × 1.5 × 2 = 48.
  EXPECT_EQ(shape_runs_for(text, 120.0F, 90.0F, 2.0F).line_height, 48.0F);
  // A fixed box answers a width offer without shaping.
  const auto before = shapes();
  // The width is the offered one and the height the stored one.
  EXPECT_EQ(measured_within(text, 300.0F), (std::pair{300.0F, 40.0F}));
  EXPECT_EQ(shapes(), before);
  // Auto width has no max width, whatever its box.
  EXPECT_FALSE(shape_runs_for(text_of("x", 16.0F, domain::TextResize::AutoWidth, 50.0F, 0.0F), 50.0F, 0.0F, 1.0F)
                   .max_width);
}

TEST(Measure, TruncatesOnlyFixedTruncatingBoxes) {
  domain::Text text = text_of("one\ntwo\nthree", 16.0F, domain::TextResize::AutoHeight, 120.0F, 40.0F);
  text.truncate = domain::TextTruncate::Ellipsis;
  // Neither of the next two calls may shape: the first fails on the resize mode, the second on the
  // truncate mode.
  const auto before = shapes();
  EXPECT_FALSE(truncates(text, 120.0F, 40.0F));
  text.resize = domain::TextResize::Fixed;
  text.truncate = domain::TextTruncate::None;
  EXPECT_FALSE(truncates(text, 120.0F, 40.0F));
  EXPECT_EQ(shapes(), before);
  text.truncate = domain::TextTruncate::Clip;
  // Three lines of 20 need 60: a height of 40 holds two and loses one, a height of 60 holds all.
  EXPECT_TRUE(truncates(text, 120.0F, 40.0F));
  EXPECT_FALSE(truncates(text, 120.0F, 60.0F));
}

TEST(Measure, ThreadsMeasuringAtOnceAgreeWithOne) {
  std::vector<domain::Text> texts;
  for (int i = 0; i < 16; ++i) {
    texts.push_back(text_of("measure me " + std::to_string(i * 37), 12.0F + static_cast<float>(i),
                            domain::TextResize::AutoWidth, 0.0F, 0.0F));
  }
  // The reference results are taken before a thread starts.
  std::vector<std::pair<float, float>> alone;
  for (const auto& t : texts) alone.push_back(measured_within(t, 70.0F));
  // One vector per thread, sized up front, so that no two threads write to the same one.
  std::vector<std::vector<std::pair<float, float>>> results(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while earlier threads run.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          // Each thread starts at another text, so the shaper sees them interleaved.
          const auto got = measured_within(texts[(i + t) % texts.size()], 70.0F);
          // The last round alone is kept, in the thread's own order: for thread 3, entry 15 is
          // text (15 + 3) % 16 = 2.
          if (round == 3) results[t].push_back(got);
        }
      }
    });
  }
  // The joins must come before the results are read.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(results[t][i], alone[(i + t) % texts.size()]);
    }
  }
}

TEST(LayoutMeasure, DescribesTheMeasuringShaperAsItStands) {
  layout::Shaper measure;
  const domain::layout::Measure& port = measure;
  const auto performed = [&] {
    const std::string text = port.debug_description();
    const std::size_t at = text.find("shapes_performed: ");
    EXPECT_TRUE(text.starts_with("Shaper { cached_runs: ") && at != std::string::npos && text.ends_with(", .. }"))
        << text;
    // 18 is the length of "shapes_performed: "; `stoull` stops at the first character after the
    // digits.
    return std::stoull(text.substr(at + 18));
  };
  // The count becomes part of the measured string, so a repeat in the same process measures a new
  // one. Reading the description must not shape, or the difference would exceed 1.
  const auto before = performed();
  (void)measure.text(text_of("described once " + std::to_string(before), 13.0F, domain::TextResize::AutoWidth, 0.0F,
                             0.0F),
                     false, 0.0F);
  EXPECT_EQ(performed(), before + 1);
  EXPECT_EQ(port.debug_description(base::DescriptionLayout::Expanded).find("Shaper {\n    cached_runs: "), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text::measure
