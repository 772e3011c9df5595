/*
 * Tests both validity checks with tables of named cases. The span table applies a change to a
 * fresh valid run, so a wrong result points to that change. The block table builds whole blocks
 * from a line height and a paragraph spacing.
 */
#include "domain/scene/text.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Has to be valid itself, or the cases that expect false would prove nothing; the "unchanged" case
// makes sure of it.
TextSpan span() {
  return TextSpan{.text = "Hello",
                  .style = TextStyle{.family = "Inter",
                                     .size = 13.0F,
                                     .weight = FontWeight::Regular,
                                     .style = FontStyle::Normal,
                                     .color = Rgba{0.1F, 0.1F, 0.1F, 1.0F},
                                     .letter_spacing = 0.0F},
                  .color_style = std::nullopt};
}

// `times` counts pieces, not bytes: 100000 times "€" gives 300000 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  // Reserves the full length once, up to 400004 bytes for 100001 four-byte characters, so the loop
  // need not reallocate.
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TextSpan, IsValidChecksEveryLimit) {
  struct Case {
    std::string name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(TextSpan&);
    bool valid;
  };
  // The family of 256 two-byte characters takes 512 bytes, which is over the limit as bytes, so it
  // passes only through the character count. A size of 10000.001 is stored as the next float above
  // 10000 and fails. A size of 0 is valid here, although `set_text_spans` refuses it.
  const std::vector<Case> cases = {
      {"unchanged", [](TextSpan&) {}, true},
      {"text of 100000 characters", [](TextSpan& s) { s.text = repeat("a", 100000); }, true},
      {"text of 100001 characters", [](TextSpan& s) { s.text = repeat("a", 100001); }, false},
      // 100000 characters in 300000 bytes: characters count, not bytes.
      {"text of 100000 three-byte characters", [](TextSpan& s) { s.text = repeat("€", 100000); },
       true},
      {"text of 100001 four-byte characters", [](TextSpan& s) { s.text = repeat("𝄞", 100001); },
       false},
      {"family of 256 two-byte characters", [](TextSpan& s) { s.style.family = repeat("é", 256); },
       true},
      {"family of 257 characters", [](TextSpan& s) { s.style.family = repeat("f", 257); }, false},
      {"size 0", [](TextSpan& s) { s.style.size = 0.0F; }, true},
      {"size -0", [](TextSpan& s) { s.style.size = -0.0F; }, true},
      {"size 10000", [](TextSpan& s) { s.style.size = 10000.0F; }, true},
      {"size 10000.001", [](TextSpan& s) { s.style.size = 10000.001F; }, false},
      {"size NaN", [](TextSpan& s) { s.style.size = nan; }, false},
      {"size negative", [](TextSpan& s) { s.style.size = -1.0F; }, false},
      {"letter spacing -10000", [](TextSpan& s) { s.style.letter_spacing = -10000.0F; }, true},
      {"letter spacing -10000.5", [](TextSpan& s) { s.style.letter_spacing = -10000.5F; }, false},
      {"letter spacing infinite",
       [](TextSpan& s) { s.style.letter_spacing = std::numeric_limits<float>::infinity(); }, false},
      {"alpha 1.0001", [](TextSpan& s) { s.style.color.alpha = 1.0001F; }, false},
      {"negative red", [](TextSpan& s) { s.style.color.red = -0.01F; }, false},
      {"NaN blue", [](TextSpan& s) { s.style.color.blue = nan; }, false},
      {"any weight and style",
       [](TextSpan& s) {
         // The last enumerator of each enumeration, to show that neither affects the result.
         s.style.weight = FontWeight::Black;
         s.style.style = FontStyle::Italic;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run for each case keeps one change from leaking into the next.
    TextSpan changed = span();
    c.change(changed);
    EXPECT_EQ(changed.is_valid(), c.valid);
  }
}

TEST(TextBlock, IsValidChecksLineHeightAndParagraphSpacing) {
  // All four enumerations differ from their defaults, so the accepted cases also show that they
  // play no part.
  const auto block = [](LineHeight::Kind height, float spacing) {
    return TextBlock{.line_height = LineHeight{height},
                     .paragraph_spacing = spacing,
                     .align = TextAlign::Justify,
                     .vertical_align = TextVerticalAlign::Bottom,
                     .resize = TextResize::Fixed,
                     .truncate = TextTruncate::Ellipsis};
  };
  struct Case {
    std::string name;
    TextBlock block;
    bool valid;
  };
  // 100.5 fails as a multiple but passes as an absolute height, since the limit depends on the
  // alternative held. The cases with a bad spacing carry a valid line height, so a check that
  // stopped after the height would be caught.
  const std::vector<Case> cases = {
      {"auto", block(LineHeight::Auto{}, 0.0F), true},
      {"multiple 100", block(LineHeight::Multiple{100.0F}, 0.0F), true},
      {"multiple 100.5", block(LineHeight::Multiple{100.5F}, 0.0F), false},
      {"multiple -0", block(LineHeight::Multiple{-0.0F}, 0.0F), true},
      {"multiple NaN", block(LineHeight::Multiple{nan}, 0.0F), false},
      {"absolute 100.5", block(LineHeight::Absolute{100.5F}, 0.0F), true},
      {"absolute 10000", block(LineHeight::Absolute{10000.0F}, 0.0F), true},
      {"absolute 10000.5", block(LineHeight::Absolute{10000.5F}, 0.0F), false},
      {"absolute negative", block(LineHeight::Absolute{-1.0F}, 0.0F), false},
      {"spacing 10000", block(LineHeight::Auto{}, 10000.0F), true},
      {"spacing -1", block(LineHeight::Auto{}, -1.0F), false},
      {"spacing -1 with a valid multiple", block(LineHeight::Multiple{2.0F}, -1.0F), false},
      {"spacing NaN", block(LineHeight::Absolute{20.0F}, nan), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.block.is_valid(), c.valid);
  }
}

}  // namespace
}  // namespace florn::domain
