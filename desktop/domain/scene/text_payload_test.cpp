/*
 * Checks that joining runs keeps their order, and that a payload built from one run has default
 * settings everywhere else.
 */
#include "domain/scene/text_payload.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// Style stays at its defaults, with a size of 0; `content` reads only the text.
TextSpan span(std::string text) {
  TextSpan run;
  run.text = std::move(text);
  return run;
}

TEST(Text, ContentJoinsSpans) {
  struct Case {
    std::string name;
    std::vector<TextSpan> spans;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"two spans", {span("ab"), span("cd")}, "abcd"},
      {"one span", {span("Hello")}, "Hello"},
      {"empty spans", {span(""), span("x"), span("")}, "x"},
      // Only a broken payload holds no spans; reading it must not stop the
      // program.
      {"no spans", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text text;
    // Set directly, since `styled` makes exactly one span and could not build the other cases.
    text.spans = c.spans;
    EXPECT_EQ(text.content(), c.content);
  }
}

TEST(Text, StyledHoldsJustTheSpan) {
  TextSpan run = span("Hi");
  // Differs from the default 0, so the comparison of the spans below would notice a lost style.
  run.style.size = 24.0F;
  const Text text = Text::styled(run);
  ASSERT_EQ(text.spans.size(), 1U);
  EXPECT_EQ(text.spans[0], run);
  EXPECT_TRUE(std::holds_alternative<LineHeight::Auto>(text.line_height.kind));
  EXPECT_EQ(text.paragraph_spacing, 0.0F);
  EXPECT_EQ(text.align, TextAlign::Left);
  EXPECT_EQ(text.vertical_align, TextVerticalAlign::Top);
  EXPECT_EQ(text.resize, TextResize::AutoWidth);
  EXPECT_EQ(text.truncate, TextTruncate::None);
  EXPECT_EQ(text.size, (base::Vec2{0, 0}));
}

}  // namespace
}  // namespace florn::domain
