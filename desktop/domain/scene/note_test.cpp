/*
 * Builds a prompt note and checks the text that `Note::body` derives from it: the span, its style
 * and the layout settings.
 */
#include "domain/scene/note.hpp"

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

TEST(Note, BodyIsTheCardText) {
  Note note;
  note.kind = NoteKind::Prompt;
  note.text = "Check the spacing";
  const Text body = note.body();

  // Ends the test on failure, since `spans[0]` below needs a span to exist.
  ASSERT_EQ(body.spans.size(), 1U);
  const TextSpan& span = body.spans[0];
  EXPECT_EQ(span.text, "Check the spacing");
  EXPECT_EQ(span.style, (TextStyle{.family = "Inter",
                                   .size = 13.0F,
                                   .weight = FontWeight::Regular,
                                   .style = FontStyle::Normal,
                                   .color = Rgba{0.1F, 0.1F, 0.1F, 1.0F},
                                   .letter_spacing = 0.0F}));
  // `body` sets nothing from here to the vertical alignment, so a changed default in the text
  // types shows up in these lines.
  EXPECT_FALSE(span.color_style.has_value());
  EXPECT_TRUE(std::holds_alternative<LineHeight::Auto>(body.line_height.kind));
  EXPECT_EQ(body.paragraph_spacing, 0.0F);
  EXPECT_EQ(body.align, TextAlign::Left);
  EXPECT_EQ(body.vertical_align, TextVerticalAlign::Top);
  EXPECT_EQ(body.resize, TextResize::AutoHeight);
  EXPECT_EQ(body.size, (base::Vec2{268.0F, 0.0F}));
}

}  // namespace
}  // namespace florn::domain
