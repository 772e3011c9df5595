#include "renderer/passes/text/session.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::text {
namespace FLORN_UNIT {

Shaper& shaper() {
  static Shaper& s = *new Shaper;
  return s;
}

Session active(ShapeRequest request) {
  Session session(shaper(), std::move(request));
  session.activate();
  return session;
}

Session active(const std::string& text) { return active(ShapeRequest::plain(text, "Inter", 16.0F)); }

std::string whole(const Session& session) {
  std::string out;
  for (const auto& s : session.span_texts()) out += s;
  return out;
}

TEST(Session, IgnoresEditsUntilActive) {
  Session session(shaper(), ShapeRequest::plain("abc", "Inter", 16.0F));
  EXPECT_FALSE(session.commit_text(shaper(), "x"));
  EXPECT_EQ(whole(session), "abc");
  EXPECT_FALSE(session.picture().caret);
  session.activate();
  const auto edit = session.commit_text(shaper(), "x");
  ASSERT_TRUE(edit);
  EXPECT_EQ(*edit, (TextEdit{"x", 0, 0}));
  EXPECT_EQ(whole(session), "xabc");
  EXPECT_TRUE(session.picture().caret);
  session.end();
  EXPECT_FALSE(session.commit_text(shaper(), "y"));
  EXPECT_FALSE(session.picture().caret);
}

TEST(Session, ComposingReplacesMarkedTextAndCommitsAtTheCaret) {
  Session session = active("ab");
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  session.set_marked(shaper(), "e", std::nullopt);
  EXPECT_EQ(whole(session), "abe");
  EXPECT_FALSE(session.picture().marked.empty());
  EXPECT_FALSE(session.picture().caret) << "no caret while composing without a selected range";
  session.set_marked(shaper(), "\u00e9", std::nullopt);
  EXPECT_EQ(whole(session), "ab\u00e9");
  const auto edit = session.commit_text(shaper(), "\u00e9");
  ASSERT_TRUE(edit);
  EXPECT_EQ(*edit, (TextEdit{"\u00e9", 2, 2}));
  EXPECT_EQ(whole(session), "ab\u00e9");
  EXPECT_TRUE(session.picture().marked.empty());
}

TEST(Session, CancellingMarkedTextRestoresTheSelection) {
  Session session = active("abcde");
  session.navigate(shaper(), CaretMotion::TextStart, false);
  session.navigate(shaper(), CaretMotion::Right, false);
  for (int i = 0; i < 3; ++i) session.navigate(shaper(), CaretMotion::Right, true);
  ASSERT_TRUE(session.selection());
  // Outside data: an end past the marked text is clamped to it.
  session.set_marked(shaper(), "\u3042", MarkedRange{0, 7});
  EXPECT_EQ(whole(session), "a\u3042e");
  ASSERT_TRUE(session.selection()) << "the selected range shows inside the marked text";
  EXPECT_EQ(session.selection()->first.index, 1U);
  EXPECT_EQ(session.selection()->second.index, 4U);
  // An offset inside a character falls back to its start.
  session.set_marked(shaper(), "\u3042", MarkedRange{2, 2});
  EXPECT_FALSE(session.selection());
  EXPECT_EQ(session.caret().index, 1U);
  session.cancel_marked();
  EXPECT_EQ(whole(session), "abcde");
  const auto selection = session.selection();
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->first.index, 1U);
  EXPECT_EQ(selection->second.index, 4U);
  EXPECT_FALSE(session.picture().selection.empty());
}

TEST(Session, DeletesByClusterAndWord) {
  Session session = active("one two");
  session.navigate(shaper(), CaretMotion::TextStart, false);
  EXPECT_FALSE(session.delete_text(shaper(), false, true)) << "nothing before the start";
  EXPECT_EQ(whole(session), "one two");
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  EXPECT_EQ(session.delete_text(shaper(), false, true), (TextEdit{"", 4, 7}));
  EXPECT_EQ(whole(session), "one ");
  EXPECT_EQ(session.delete_text(shaper(), false, false), (TextEdit{"", 3, 4}));
  EXPECT_FALSE(session.delete_text(shaper(), true, false)) << "nothing after the end";
}

TEST(Session, CrLfLineBreaksDeleteAsTwoBytes) {
  Session session = active("ab\r\ncd");
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  session.navigate(shaper(), CaretMotion::LineStart, false);
  const auto edit = session.delete_text(shaper(), false, false);
  ASSERT_TRUE(edit);
  EXPECT_EQ(*edit, (TextEdit{"", 2, 4}));
  EXPECT_EQ(whole(session), "abcd");
}

TEST(Session, ALineBreakTypedInTheSecondSpanStaysInIt) {
  ShapeRequest request = ShapeRequest::plain("abc", "Inter", 16.0F);
  request.runs.push_back(ShapeRun{"def", "Inter", 16.0F, 0.0F, 0, 6});
  Session session = active(request);
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  session.navigate(shaper(), CaretMotion::Left, false);
  ASSERT_TRUE(session.commit_text(shaper(), "\n"));
  const auto spans = session.span_texts();
  ASSERT_EQ(spans.size(), 2U);
  EXPECT_EQ(spans[0], "abc");
  EXPECT_EQ(spans[1], "de\nf");
}

TEST(Session, RepeatedDownKeepsItsFirstX) {
  Session session = active("a long first line\nab\nanother long line");
  session.navigate(shaper(), CaretMotion::TextStart, false);
  session.navigate(shaper(), CaretMotion::LineEnd, false);
  const float start_x = session.picture().caret->x;
  session.navigate(shaper(), CaretMotion::Down, false);
  EXPECT_EQ(session.caret().line, 1U);
  EXPECT_EQ(session.caret().index, 2U) << "the short line's end";
  session.navigate(shaper(), CaretMotion::Down, false);
  EXPECT_EQ(session.caret().line, 2U);
  EXPECT_NEAR(session.picture().caret->x, start_x, 6.0F);
  // Another motion forgets it.
  session.navigate(shaper(), CaretMotion::Up, false);
  session.navigate(shaper(), CaretMotion::Left, false);
  session.navigate(shaper(), CaretMotion::Down, false);
  EXPECT_EQ(session.caret().index, 1U);
}

TEST(Session, LeftWithASelectionCollapsesToItsLeftEnd) {
  Session session = active("abcdef");
  session.navigate(shaper(), CaretMotion::TextStart, false);
  session.navigate(shaper(), CaretMotion::Right, false);
  session.navigate(shaper(), CaretMotion::Right, true);
  session.navigate(shaper(), CaretMotion::Right, true);
  session.navigate(shaper(), CaretMotion::Left, false);
  EXPECT_FALSE(session.selection());
  EXPECT_EQ(session.caret().index, 1U);
  session.select_all(shaper());
  ASSERT_TRUE(session.selection());
  EXPECT_EQ(session.selection()->second.index, 6U);
  session.navigate(shaper(), CaretMotion::WordLeft, false);
  EXPECT_FALSE(session.selection());
  EXPECT_EQ(session.caret().index, 0U);
}

TEST(Session, ClicksBetweenParagraphsGoToTheNearerLine) {
  ShapeRequest request = ShapeRequest::plain("top\nbottom", "Inter", 16.0F);
  request.paragraph_spacing = 20.0F;
  Session session = active(request);
  // Line 0 spans 0..20, line 1 spans 40..60 with the spacing.
  session.place_caret(shaper(), false, 100.0F, 25.0F);
  EXPECT_EQ(session.caret().line, 0U);
  session.place_caret(shaper(), false, 100.0F, 35.0F);
  EXPECT_EQ(session.caret().line, 1U);
  session.place_caret(shaper(), false, 100.0F, 30.0F);
  EXPECT_EQ(session.caret().line, 0U) << "midway goes up";
  session.place_caret(shaper(), false, 0.0F, 50.0F);
  EXPECT_EQ(session.caret().index, 0U);
  session.place_caret(shaper(), true, 500.0F, 50.0F);
  ASSERT_TRUE(session.selection());
  EXPECT_EQ(session.selection()->second.index, 6U);
}

TEST(Session, TruncatedBoxesHideCaretsOnDroppedLinesAndCutHighlights) {
  ShapeRequest request = ShapeRequest::plain("first line\nsecond line that is long\nthird", "Inter", 16.0F);
  request.max_lines = 2;
  request.max_width = 90.0F;
  request.max_height = 40.0F;
  request.truncate = TextTruncate::Ellipsis;
  Session session = active(request);
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  EXPECT_FALSE(session.picture().caret) << "the last line was dropped";
  session.select_all(shaper());
  const SessionPicture picture = session.picture();
  ASSERT_FALSE(picture.selection.empty());
  for (const auto& rect : picture.selection) {
    EXPECT_LT(rect.y, 40.0F);
    EXPECT_LE(rect.x + rect.width, 90.0F + 0.01F);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
