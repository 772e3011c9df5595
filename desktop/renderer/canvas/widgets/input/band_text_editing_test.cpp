/*
 * Drives a text session through key events with an in-memory clipboard, and checks both the text
 * left in the field and the text left on the clipboard.
 */
#include "renderer/canvas/widgets/input/band_text_editing.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace {

using florn::renderer::widgets::input::BandTextEditing;
using florn::renderer::widgets::testing::MemoryClipboard;
using florn::ui::KeyEvent;
using florn::ui::KeyName;
using florn::ui::TextOutcome;

KeyEvent command(const char* letter) { return KeyEvent::typed(letter, {.command = true}); }

TEST(BandTextEditing, PasteInsertsTheFirstLineInPlaceOfTheSelection) {
  struct Case {
    const char* clipboard;
    const char* text;
    TextOutcome outcome;
  };
  const Case cases[] = {
      {"one\ntwo", "xoney", TextOutcome::Handled},
      {"one\r\ntwo", "xoney", TextOutcome::Handled},
      {"\nabc", "xy", TextOutcome::Ignored},
      {"", "xy", TextOutcome::Ignored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    auto clipboard = std::make_shared<MemoryClipboard>();
    clipboard->text = c.clipboard;
    BandTextEditing editing(clipboard);
    editing.begin("xy");
    // `begin` selects everything, so the caret is placed to drop that selection. Otherwise the
    // paste would replace "xy" instead of landing between its letters.
    editing.place_caret(1, false, false);
    EXPECT_EQ(editing.apply(command("v")), c.outcome);
    EXPECT_EQ(editing.text(), c.text);
  }
  // A clipboard without text leaves the session's own outcome.
  BandTextEditing empty(std::make_shared<MemoryClipboard>());
  empty.begin("ab");
  // No text at all differs from the empty text above: nothing is inserted and the session's
  // `Handled` stands, where an empty first line gives `Ignored`.
  EXPECT_EQ(empty.apply(command("v")), TextOutcome::Handled);
  EXPECT_EQ(empty.text(), "ab");
}

TEST(BandTextEditing, CopyAndCutWriteTheSelection) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  BandTextEditing editing(clipboard);
  editing.begin("hello");  // begins with everything selected
  EXPECT_TRUE(editing.can_copy());
  EXPECT_EQ(editing.apply(command("c")), TextOutcome::Handled);
  EXPECT_EQ(clipboard->text, "hello");
  editing.place_caret(2, false, false);
  // Extending from 2 to 5 selects "llo", which the cut then removes.
  editing.place_caret(5, true, false);
  EXPECT_EQ(editing.apply(command("x")), TextOutcome::Handled);
  EXPECT_EQ(clipboard->text, "llo");
  EXPECT_EQ(editing.text(), "he");
  // `apply` has already served the request, so none is left to be served again.
  EXPECT_EQ(editing.session().take_clipboard(), florn::ui::ClipboardRequest{});

  editing.set_masked(true);
  editing.begin("secret");
  EXPECT_FALSE(editing.can_copy());
  static_cast<void>(editing.apply(command("c")));
  // A masked field gives out no text, so the clipboard still holds the earlier cut.
  EXPECT_EQ(clipboard->text, "llo");
}

TEST(BandTextEditing, MaskedPasteIsTrimmed) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  clipboard->text = "  key  \nrest";
  BandTextEditing editing(clipboard);
  editing.set_masked(true);
  editing.begin("");
  // The line break cuts the paste to "  key  ", then the masked insert trims the spaces.
  EXPECT_EQ(editing.apply(command("v")), TextOutcome::Handled);
  EXPECT_EQ(editing.text(), "key");
}

}  // namespace
