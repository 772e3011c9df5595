/*
 * Drives a Session through edits, composing (marked) text, deletions, caret motions and clicks,
 * then checks its span texts, caret, selection and picture. The tests share one Shaper, and most
 * get an already activated session from active(), since edits are refused before activation. A
 * usual test moves the caret to a known place first, acts once or twice, and compares the returned
 * TextEdit or the new caret index. Indexes are byte offsets in UTF-8 text, so a Hebrew letter
 * counts two and a Hiragana letter three.
 */
#include "renderer/passes/text/session.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace florn::renderer::text {
namespace FLORN_UNIT {

// Built on the first call and kept for the whole process, so the fonts are set up once and shaping
// results carry over between tests. It is never deleted, so no destructor runs at exit.
Shaper& shaper() {
  static Shaper& s = *new Shaper;
  return s;
}

// Activates before returning: an inactive session ignores edits and shows no caret, so a test that
// skipped this step would see no change.
Session active(ShapeRequest request) {
  Session session(shaper(), std::move(request));
  session.activate();
  return session;
}

Session active(const std::string& text) { return active(ShapeRequest::plain(text, "Inter", 16.0F)); }

// Joins the spans in order, so a test can compare the full text without caring which span holds
// which part.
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
  // A TextEdit holds the new text and the byte range it replaces. The caret of a new session
  // stands at 0, so this is an insertion at 0..0.
  EXPECT_EQ(*edit, (TextEdit{"x", 0, 0}));
  EXPECT_EQ(whole(session), "xabc");
  EXPECT_TRUE(session.picture().caret);
  // Ending the session brings back the state before activation: commits return nothing and the
  // caret is hidden.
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
  // The edit is counted in the text without its marked part: "ab" is two bytes long, so the commit
  // is an insertion at 2..2, although the marked letter was already showing there.
  EXPECT_EQ(*edit, (TextEdit{"\u00e9", 2, 2}));
  EXPECT_EQ(whole(session), "ab\u00e9");
  EXPECT_TRUE(session.picture().marked.empty());
}

TEST(Session, CancellingMarkedTextRestoresTheSelection) {
  Session session = active("abcde");
  session.navigate(shaper(), CaretMotion::TextStart, false);
  session.navigate(shaper(), CaretMotion::Right, false);
  // The caret stands at 1, and three extending steps take its moving end to 4, so "bcd" is
  // selected as 1..4.
  for (int i = 0; i < 3; ++i) session.navigate(shaper(), CaretMotion::Right, true);
  ASSERT_TRUE(session.selection());
  // Outside data: an end past the marked text is clamped to it.
  session.set_marked(shaper(), "\u3042", MarkedRange{0, 7});
  // The marked letter stands in for the selected "bcd" while composing; the selected text is only
  // hidden, as the cancel below shows.
  EXPECT_EQ(whole(session), "a\u3042e");
  ASSERT_TRUE(session.selection()) << "the selected range shows inside the marked text";
  // The marked letter starts at byte 1 and is three bytes long, so the range 0..7 is cut to 0..3
  // and shows as 1..4. These are the same numbers as the original selection, but here they cover
  // one letter.
  EXPECT_EQ(session.selection()->first.index, 1U);
  EXPECT_EQ(session.selection()->second.index, 4U);
  // An offset inside a character falls back to its start.
  session.set_marked(shaper(), "\u3042", MarkedRange{2, 2});
  // Offset 2 lies inside the three-byte letter and falls back to 0. Both ends then meet at 1 + 0 =
  // 1, which leaves a caret and no selection.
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
  // The first flag picks the direction (true deletes after the caret), the second deletes a whole
  // word. From 7 the word "two" goes, 4..7, and the space before it stays.
  EXPECT_EQ(session.delete_text(shaper(), false, true), (TextEdit{"", 4, 7}));
  EXPECT_EQ(whole(session), "one ");
  // Ranges refer to the text as it stands now: "one " is four bytes, so its last space is 3..4.
  EXPECT_EQ(session.delete_text(shaper(), false, false), (TextEdit{"", 3, 4}));
  EXPECT_FALSE(session.delete_text(shaper(), true, false)) << "nothing after the end";
}

TEST(Session, CrLfLineBreaksDeleteAsTwoBytes) {
  Session session = active("ab\r\ncd");
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  // Puts the caret at byte 4, right after the line break, so that one backspace has to take both
  // of its bytes, 2..4, and join the lines.
  session.navigate(shaper(), CaretMotion::LineStart, false);
  const auto edit = session.delete_text(shaper(), false, false);
  ASSERT_TRUE(edit);
  EXPECT_EQ(*edit, (TextEdit{"", 2, 4}));
  EXPECT_EQ(whole(session), "abcd");
}

TEST(Session, ALineBreakTypedInTheSecondSpanStaysInIt) {
  ShapeRequest request = ShapeRequest::plain("abc", "Inter", 16.0F);
  // Same family and size as the first run, but another last value (6 where plain() has 3), so the
  // two runs stay distinct spans.
  request.runs.push_back(ShapeRun{"def", "Inter", 16.0F, 0.0F, 0, 6});
  Session session = active(request);
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  // Moves from 6 to 5, between "e" and "f", well inside the second span.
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
  // The x that the following Down motions aim for, even when a line on the way is too short to
  // reach it.
  const float start_x = session.picture().caret->x;
  session.navigate(shaper(), CaretMotion::Down, false);
  EXPECT_EQ(session.caret().line, 1U);
  EXPECT_EQ(session.caret().index, 2U) << "the short line's end";
  session.navigate(shaper(), CaretMotion::Down, false);
  EXPECT_EQ(session.caret().line, 2U);
  // The caret can only stop between clusters, so it lands near the old x and not exactly on it;
  // hence the tolerance of 6 pixels.
  EXPECT_NEAR(session.picture().caret->x, start_x, 6.0F);
  // Another motion forgets it.
  session.navigate(shaper(), CaretMotion::Up, false);
  session.navigate(shaper(), CaretMotion::Left, false);
  session.navigate(shaper(), CaretMotion::Down, false);
  // Left moved the caret to index 1 on "ab", and Down now aims for that x. Had the x of the first
  // line's end survived, the caret would land far to the right.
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
  // The selection was 1..3. Left goes to its left end, 1, rather than one step back from the
  // moving end, which would give 2.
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
  // The flag extends the selection from the caret placed just before. An x past the line's end
  // goes to that end: index 6, the length of "bottom", as indexes count from the start of the
  // paragraph.
  session.place_caret(shaper(), true, 500.0F, 50.0F);
  ASSERT_TRUE(session.selection());
  EXPECT_EQ(session.selection()->second.index, 6U);
}

TEST(Session, TruncatedBoxesHideCaretsOnDroppedLinesAndCutHighlights) {
  ShapeRequest request = ShapeRequest::plain("first line\nsecond line that is long\nthird", "Inter", 16.0F);
  request.max_lines = 2;
  request.max_width = 90.0F;
  // Room for two lines of 20 pixels (1.25 times the font size), in step with max_lines, so "third"
  // is not shown.
  request.max_height = 40.0F;
  request.truncate = TextTruncate::Ellipsis;
  Session session = active(request);
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  EXPECT_FALSE(session.picture().caret) << "the last line was dropped";
  session.select_all(shaper());
  const SessionPicture picture = session.picture();
  ASSERT_FALSE(picture.selection.empty());
  // Select-all also covers the text that is not shown, so its rectangles must stay within the two
  // kept lines and the box's width; 0.01 allows for float rounding.
  for (const auto& rect : picture.selection) {
    EXPECT_LT(rect.y, 40.0F);
    EXPECT_LE(rect.x + rect.width, 90.0F + 0.01F);
  }
}

// A right-to-left paragraph: the arrows and the line's ends move the way
// they point on screen, and the caret is drawn where it lands.
TEST(Session, ArrowsAndLineEndsMoveTheWayTheyPointOnARightToLeftLine) {
  // Two Hebrew words of four letters (two bytes each): 0..8, a space, 9..17.
  const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd";
  const std::string latin = "abcd efgh";
  // A Hebrew word after "abc " (0..4, then 4..12), and before " abc" (0..8, then 8..12).
  const std::string hebrew_last = "abc \u05e9\u05dc\u05d5\u05dd";
  const std::string hebrew_first = "\u05e9\u05dc\u05d5\u05dd abc";
  // Where the caret stands before the tested motion: at the text's start, at its end, or with
  // everything selected.
  enum class From { Start, End, All };
  // text refers to one of the strings above, which must outlive the table; index is the byte
  // offset expected after the motion.
  struct Case {
    const char* name;
    const std::string& text;
    From from;
    CaretMotion motion;
    std::size_t index;
    bool at_left;  // where the caret is drawn: the line's left end, else its right end; neither when inside
    bool at_right;
  };
  // On a Hebrew line index 0 is drawn at the right edge and 17 at the left, so LineStart gives 17.
  // After "abc " the Hebrew word's first letter is drawn rightmost, so LineEnd gives 4, not 12.
  // With Hebrew first, "abc" is drawn at the left, so LineStart gives 9, just after the space at
  // 8.
  const Case cases[] = {
      {"left steps into the text", hebrew, From::Start, CaretMotion::Left, 2, false, false},
      {"right steps back", hebrew, From::End, CaretMotion::Right, 15, false, false},
      {"word left", hebrew, From::Start, CaretMotion::WordLeft, 8, false, false},
      {"word right", hebrew, From::End, CaretMotion::WordRight, 9, false, false},
      {"line start is the left end", hebrew, From::Start, CaretMotion::LineStart, 17, true, false},
      {"line end is the right end", hebrew, From::End, CaretMotion::LineEnd, 0, false, true},
      {"left collapses to the left end", hebrew, From::All, CaretMotion::Left, 17, true, false},
      {"right collapses to the right end", hebrew, From::All, CaretMotion::Right, 0, false, true},
      {"text end", hebrew, From::Start, CaretMotion::TextEnd, 17, true, false},
      {"text start", hebrew, From::End, CaretMotion::TextStart, 0, false, true},
      {"latin left", latin, From::End, CaretMotion::Left, 8, false, false},
      {"latin line start", latin, From::End, CaretMotion::LineStart, 0, true, false},
      {"latin line end", latin, From::Start, CaretMotion::LineEnd, 9, false, true},
      {"latin left collapses", latin, From::All, CaretMotion::Left, 0, true, false},
      {"latin text end", latin, From::Start, CaretMotion::TextEnd, 9, false, true},
      {"a line ending in a right-to-left word", hebrew_last, From::Start, CaretMotion::LineEnd, 4, false, true},
      {"a right-to-left line starting in latin", hebrew_first, From::End, CaretMotion::LineStart, 9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session = active(c.text);
    if (c.from == From::All) {
      session.select_all(shaper());
    } else {
      session.navigate(shaper(), c.from == From::Start ? CaretMotion::TextStart : CaretMotion::TextEnd, false);
    }
    session.navigate(shaper(), c.motion, false);
    EXPECT_FALSE(session.selection());
    EXPECT_EQ(session.caret().line, 0U);
    EXPECT_EQ(session.caret().index, c.index);
    const SessionPicture picture = session.picture();
    ASSERT_TRUE(picture.caret);
    float right = 0.0F;
    // Takes the furthest glyph edge rather than the last glyph's, because glyph order need not say
    // which one is drawn rightmost.
    for (const auto& glyph : picture.glyphs) right = std::fmax(right, glyph.x + glyph.advance);
    constexpr float kNear = 0.01F;
    if (c.at_left) {
      EXPECT_NEAR(picture.caret->x, 0.0F, kNear);
    }
    if (c.at_right) {
      EXPECT_NEAR(picture.caret->x, right, kNear);
    }
    // With neither flag set the caret must be strictly between the edges, which catches a right
    // index drawn at the wrong end.
    if (!c.at_left && !c.at_right) {
      EXPECT_GT(picture.caret->x, kNear);
      EXPECT_LT(picture.caret->x, right - kNear);
    }
  }
  // Deleting keeps to the text's order: backspace at the end takes the last letter.
  Session session = active(hebrew);
  session.navigate(shaper(), CaretMotion::TextEnd, false);
  // The last letter is the two bytes 15..17, although it is drawn at the left end of the line.
  EXPECT_EQ(session.delete_text(shaper(), false, false), (TextEdit{"", 15, 17}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
