/*
 * Lays out short strings with real fonts and checks the resulting lines, glyph order and cursor
 * offsets. Text is split into paragraphs, shaped through a font system shared by the whole test
 * program, and read back as visual lines, which the cursor functions then map to byte offsets.
 * Because the word cache outlives each test, the cache test ages it before counting. Offsets are
 * bytes of UTF-8, so a Hebrew letter advances them by two.
 */
#include "text/layout/text_buffer.hpp"

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "text/fonts/embedded_fonts.hpp"
#include "text/layout/cursor.hpp"

namespace florn::text {
namespace FLORN_UNIT {

// Built on the first call and never destroyed, so words shaped by one test are still cached in the
// next.
FontSystem& fonts() {
  static FontSystem& system = *[] {
    auto db = std::make_unique<FontDatabase>();
    for (const auto& font : embedded_inter()) db->load_memory(font.shared(), "Inter");
    const std::array<std::string_view, 1> excluded{"Inter"};
    db->load_system(excluded);
    return new FontSystem(std::move(db), "en_US");
  }();
  return system;
}

// Passing a width also turns wrapping on; without one, each paragraph stays on a single line. The
// pieces are views into `text`, so each is copied into its paragraph.
TextBuffer buffer_of(const std::string& text, std::optional<float> width = std::nullopt) {
  TextBuffer buffer;
  buffer.font_size = 16.0F;
  buffer.line_height = 20.0F;
  buffer.wrap = width.has_value();
  buffer.width = width;
  for (const auto& [piece, ending] : split_paragraphs(text)) {
    Paragraph p;
    p.text = std::string(piece);
    p.ending = ending;
    p.defaults.family = "Inter";
    p.defaults.font_size = 16.0F;
    p.defaults.line_height = 20.0F;
    buffer.paragraphs.push_back(std::move(p));
  }
  buffer.layout(fonts());
  return buffer;
}

TEST(TextBuffer, SplitsParagraphsAtEveryKindOfLineBreak) {
  // A two-byte ending counts as one break: the LF CR after "d" ends a single paragraph, with no
  // empty one between "d" and "e". The closing LF adds the sixth, empty part.
  const auto parts = split_paragraphs("a\nb\r\nc\rd\n\re\n");
  ASSERT_EQ(parts.size(), 6U);
  EXPECT_EQ(parts[0].second, LineEnding::Lf);
  EXPECT_EQ(parts[1].second, LineEnding::CrLf);
  EXPECT_EQ(parts[2].second, LineEnding::Cr);
  EXPECT_EQ(parts[3].second, LineEnding::LfCr);
  EXPECT_EQ(parts[4].first, "e");
  EXPECT_EQ(parts[5].first, "");
  EXPECT_EQ(parts[5].second, LineEnding::None);
  EXPECT_EQ(split_paragraphs("").size(), 1U);
}

TEST(TextBuffer, RightToLeftRunsAreOrderedVisually) {
  // "abc ", three Hebrew letters (two bytes each), " def".
  const TextBuffer buffer = buffer_of("abc \u05d0\u05d1\u05d2 def");
  ASSERT_EQ(buffer.lines().size(), 1U);
  std::vector<std::size_t> starts;
  float x = -1.0F;
  for (const auto& g : buffer.lines()[0].glyphs) {
    EXPECT_GT(g.x, x) << "glyphs run left to right";
    x = g.x;
    starts.push_back(g.start);
  }
  // The Hebrew letters hold bytes 4 to 9 and are drawn in reverse, hence 8, 6, 4 between the space
  // at 3 and the space at 10.
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 2, 3, 8, 6, 4, 10, 11, 12, 13}));
  // A click on the left half of the leftmost Hebrew letter is after it in
  // text order.
  const auto& aleph_last = buffer.lines()[0].glyphs[4];  // U+05D2, drawn first
  const auto hit_cursor = hit(buffer, aleph_last.x + 1.0F, 10.0F);
  ASSERT_TRUE(hit_cursor);
  EXPECT_EQ(hit_cursor->index, 10U);
}

TEST(TextBuffer, WordsWrapAndLongWordsBreakBetweenClusters) {
  const TextBuffer words = buffer_of("one two three", 50.0F);
  EXPECT_GE(words.lines().size(), 2U);
  for (const auto& line : words.lines()) EXPECT_LE(line.width, 50.0F);
  const TextBuffer long_word = buffer_of("abcdefghijklmnop", 40.0F);
  EXPECT_GE(long_word.lines().size(), 3U);
  for (std::size_t k = 1; k < long_word.lines().size(); ++k) {
    // Each line starts at the byte where the previous one ended, so breaking inside a word neither
    // drops nor repeats a cluster.
    EXPECT_EQ(line_range(long_word.lines()[k]).first, line_range(long_word.lines()[k - 1]).second);
  }
}

TEST(TextBuffer, AWordCacheFullOfOtherWordsShapesTheSameAndGrowsNoFurther) {
  // Past its bound the cache shapes new words without keeping them: a text
  // of more distinct words than that lays out as it does from an empty
  // cache, and the cache stops at its bound.
  const auto glyphs_of = [](const TextBuffer& buffer) {
    std::vector<std::tuple<std::size_t, std::uint16_t, float, float>> out;
    for (const auto& line : buffer.lines()) {
      for (const auto& g : line.glyphs) out.emplace_back(g.start, g.glyph_id, g.x, g.w);
    }
    return out;
  };
  const std::string sample = "Shaping stays the same: fi fl ffi, AV Wa To 0123456789 \u05e9\u05dc\u05d5\u05dd.";
  fonts().age_word_cache();
  fonts().age_word_cache();
  const auto fresh = glyphs_of(buffer_of(sample, 120.0F));
  std::string many;
  for (std::size_t k = 0; k < FontSystem::most_cached_words + 4000; ++k) many += "w" + std::to_string(k) + " ";
  (void)buffer_of(many, 300.0F);
  EXPECT_EQ(fonts().cached_words(), FontSystem::most_cached_words);
  fonts().age_word_cache();
  fonts().age_word_cache();
  fonts().age_word_cache();
  EXPECT_EQ(fonts().cached_words(), 0U);
  (void)buffer_of(many, 300.0F);
  // The second layout of `many` has filled the cache again, so the sample's words now take the
  // path that keeps nothing. Positions are compared as exact floats.
  EXPECT_EQ(glyphs_of(buffer_of(sample, 120.0F)), fresh) << "shaped while the cache is full";
  EXPECT_EQ(fonts().cached_words(), FontSystem::most_cached_words);
}

TEST(Cursor, StepsByGraphemeAndWord) {
  const std::string text = "ab e\u0301 cd";  // e + combining acute: one grapheme
  EXPECT_EQ(next_grapheme(text, 3), 6U);
  EXPECT_EQ(previous_grapheme(text, 6), 3U);
  EXPECT_EQ(next_word_end(text, 0), 2U);
  // From the space at 2 the step skips to the next word, "e" at 3 plus the two-byte accent, and
  // ends at 6.
  EXPECT_EQ(next_word_end(text, 2), 6U);
  EXPECT_EQ(previous_word_start(text, text.size()), 7U);
  EXPECT_EQ(previous_word_start(text, 7), 3U);
  EXPECT_EQ(previous_word_start(text, 0), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::text
