/*
 * Drives a TextSession through key events and direct calls and checks its text, caret, selection,
 * histories and clipboard request after them. Carets, anchors and selections are byte offsets into
 * UTF-8 text, which matters where a test uses an accented letter. In these tests an Ignored
 * outcome goes with text left as it was.
 */
#include "ui/widgets/text_session.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::ui {
namespace FLORN_UNIT {

KeyEvent key(KeyName name, Modifiers m = {}) { return KeyEvent::named(name, m); }
// Command is set on typed text rather than on a named key, so the letter reaches apply as a
// shortcut instead of being inserted.
KeyEvent command(std::string text, bool shift = false) {
  return KeyEvent::typed(std::move(text), Modifiers{.shift = shift, .command = true});
}

TEST(TextSession, BeginSelectsAllAndUndoRestoresIt) {
  TextSession session;
  session.begin("hello");
  EXPECT_EQ(session.selection(), (std::pair<std::size_t, std::size_t>{0, 5}));
  EXPECT_EQ(session.apply(KeyEvent::typed("x")), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "x");
  EXPECT_EQ(session.caret(), 1U);
  EXPECT_EQ(session.apply(command("z")), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "hello");
  EXPECT_EQ(session.selection(), (std::pair<std::size_t, std::size_t>{0, 5}));
}

TEST(TextSession, InsertDropsControlCharacters) {
  // C0 controls, DEL and the C1 control U+0085 are dropped; the no-break space U+00A0, just past
  // the C1 range, is kept.
  const struct {
    std::string typed;
    std::string expected;
  } cases[] = {{"a\tb\nc", "abc"}, {"\u00e9", "\u00e9"}, {"x\u0085y", "xy"}, {"\x7f", ""}, {"\u00a0", "\u00a0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TextSession session;
    session.insert(c.typed, false);
    EXPECT_EQ(session.text(), c.expected);
  }
  TextSession session;
  // Filtering leaves nothing to insert here, so the call is Ignored and no undo step appears.
  EXPECT_EQ(session.insert("\t\n", false), TextOutcome::Ignored);
  EXPECT_TRUE(session.undo_entries().empty());
}

TEST(TextSession, TrimRemovesSurroundingWhiteSpace) {
  TextSession trimmed;
  trimmed.insert("  word  ", true);
  EXPECT_EQ(trimmed.text(), "word");
  TextSession kept;
  kept.insert("  word  ", false);
  EXPECT_EQ(kept.text(), "  word  ");
}

TEST(TextSession, MaskedLengthLimitRefusesWholeEdits) {
  TextSession session;
  session.set_masked(true);
  session.begin(std::string(4090, 'k'));
  session.place_caret(4090, false, false);
  // 4090 + 7 = 4097 bytes passes the limit of 4096, and the whole insertion is refused, not cut
  // short; 4090 + 6 just fits and clears the error.
  EXPECT_EQ(session.insert("1234567", true), TextOutcome::Ignored);
  EXPECT_EQ(session.error(), kApiKeyTooLong);
  EXPECT_EQ(session.text().size(), 4090U);
  EXPECT_EQ(session.insert("123456", true), TextOutcome::Handled);
  EXPECT_FALSE(session.error());
  EXPECT_EQ(session.text().size(), 4096U);
  EXPECT_TRUE(session.undo_entries().empty());  // a secret never enters the history
  EXPECT_FALSE(session.can_copy());
  session.apply(KeyEvent::named(KeyName::SelectAll));
  EXPECT_EQ(session.apply(command("c")), TextOutcome::Handled);
  EXPECT_EQ(session.take_clipboard().kind, ClipboardRequest::Kind::None);
  // Cut is taken as a shortcut but must not delete: the text could not be got back, since a masked
  // session offers neither clipboard nor undo.
  EXPECT_EQ(session.apply(command("x")), TextOutcome::Handled);
  EXPECT_EQ(session.text().size(), 4096U);
  EXPECT_EQ(session.apply(command("z")), TextOutcome::Ignored);
}

TEST(TextSession, UndoHistoryKeeps128Edits) {
  TextSession session;
  for (int i = 0; i < 129; ++i) session.apply(KeyEvent::typed("a"));
  EXPECT_EQ(session.undo_entries().size(), 128U);
  // The 129th edit pushed out the oldest entry, so 128 undos end at "a" and the empty start is out
  // of reach.
  for (int i = 0; i < 128; ++i) ASSERT_EQ(session.apply(command("z")), TextOutcome::Handled) << i;
  EXPECT_EQ(session.text(), "a");
  EXPECT_EQ(session.apply(command("z")), TextOutcome::Ignored);
  EXPECT_EQ(session.apply(command("z", true)), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "aa");
  session.apply(KeyEvent::typed("b"));
  EXPECT_TRUE(session.redo_entries().empty());
  EXPECT_EQ(session.apply(command("z", true)), TextOutcome::Ignored);
}

TEST(TextSession, WordMotionStepsFromWordStartToWordStart) {
  TextSession session;
  session.begin("abc def ghi");
  session.place_caret(11, false, false);
  const Modifiers option{.option = true};
  for (std::size_t expected : {8U, 4U, 0U}) {
    session.apply(key(KeyName::ArrowLeft, option));
    EXPECT_EQ(session.caret(), expected);
  }
  for (std::size_t expected : {4U, 8U, 11U}) {
    session.apply(key(KeyName::ArrowRight, option));
    EXPECT_EQ(session.caret(), expected);
  }
  session.begin("ab  cd");
  session.place_caret(2, false, false);
  session.apply(key(KeyName::ArrowRight, option));
  // From 2 the caret stops between the two spaces, not at 4 where "cd" starts.
  EXPECT_EQ(session.caret(), 3U);
}

TEST(TextSession, PlaceNeverSplitsACharacter) {
  TextSession session;
  session.begin("abcd\u00e9f");
  session.place_caret(5, false, false);
  // The accented letter fills bytes 4 and 5, so offset 5 falls inside it and moves back to 4.
  EXPECT_EQ(session.caret(), 4U);
  session.place_caret(99, false, false);
  EXPECT_EQ(session.caret(), session.text().size());
}

TEST(TextSession, WordPlacementSelectsWordCharacters) {
  // Underscore counts as a word character. An index just after a word still selects it, as 3 does
  // in "a_b c"; between two spaces there is no word and the selection is empty.
  const struct {
    std::string text;
    std::size_t index;
    std::size_t anchor;
    std::size_t caret;
  } cases[] = {{"foo_bar baz", 5, 0, 7}, {"a_b c", 1, 0, 3}, {"a_b c", 3, 0, 3}, {"a  b", 2, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextSession session;
    session.begin(c.text);
    session.place_caret(c.index, false, true);
    EXPECT_EQ(session.anchor(), c.anchor);
    EXPECT_EQ(session.caret(), c.caret);
  }
}

TEST(TextSession, KeysAndShortcuts) {
  TextSession session;
  session.begin("abc");
  EXPECT_EQ(session.apply(key(KeyName::Enter)), TextOutcome::Commit);
  EXPECT_EQ(session.apply(key(KeyName::Escape)), TextOutcome::Cancel);
  EXPECT_EQ(session.apply(key(KeyName::Tab)), TextOutcome::Ignored);
  EXPECT_EQ(session.apply(command("s")), TextOutcome::Handled);
  EXPECT_EQ(session.apply(command("ss")), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "abc");
  EXPECT_EQ(session.apply(command("c")), TextOutcome::Handled);
  EXPECT_EQ(session.take_clipboard(), (ClipboardRequest{ClipboardRequest::Kind::Copy, "abc"}));
  session.place_caret(0, false, false);
  // At offset 0 the arrow is still taken, though the caret cannot move, while Backspace with
  // nothing to delete is Ignored.
  EXPECT_EQ(session.apply(key(KeyName::ArrowLeft, {.shift = true})), TextOutcome::Handled);
  EXPECT_EQ(session.caret(), 0U);
  EXPECT_EQ(session.apply(key(KeyName::Backspace)), TextOutcome::Ignored);
  session.apply(key(KeyName::ArrowRight, {.shift = true, .command = true}));
  EXPECT_EQ(session.selection(), (std::pair<std::size_t, std::size_t>{0, 3}));
  // Option alone does not make typed text a shortcut: the character goes in and replaces the
  // selected "abc".
  EXPECT_EQ(session.apply(KeyEvent::typed("\u00f8", {.option = true})), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "\u00f8");
  EXPECT_EQ(session.apply(key(KeyName::Backspace)), TextOutcome::Handled);
  EXPECT_EQ(session.text(), "");
}

}  // namespace
}  // namespace florn::ui
