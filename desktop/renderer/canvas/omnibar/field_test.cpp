/*
 * Drives a field through typed keys and an in-memory clipboard, checking that a paste stops at the
 * first line break and that taking the text leaves no state behind.
 */
#include "renderer/canvas/omnibar/field.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/testing/memory_clipboard.hpp"

namespace {

using florn::renderer::omnibar::Field;
using florn::renderer::widgets::testing::MemoryClipboard;
using florn::ui::KeyEvent;

TEST(OmnibarField, PastesOnlyTheFirstLine) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  Field field(clipboard);
  clipboard->text = "make it blue\nand bigger";
  static_cast<void>(field.apply(KeyEvent::typed("v", {.command = true})));
  EXPECT_EQ(field.session().text(), "make it blue");
  // The first line here is empty, so the paste adds nothing, not even the text after the break.
  clipboard->text = "\nabc";
  static_cast<void>(field.apply(KeyEvent::typed("v", {.command = true})));
  EXPECT_EQ(field.session().text(), "make it blue");
}

TEST(OmnibarField, TakeEmptiesTheFieldWithNothingToUndo) {
  Field field(std::make_shared<MemoryClipboard>());
  static_cast<void>(field.apply(KeyEvent::typed("draw")));
  static_cast<void>(field.apply(KeyEvent::typed(" a star")));
  EXPECT_EQ(field.take(), "draw a star");
  EXPECT_EQ(field.session().text(), "");
  EXPECT_EQ(field.session().caret(), 0U);
  EXPECT_EQ(field.session().anchor(), 0U);
  EXPECT_TRUE(field.session().undo_entries().empty());
  // Undo is ignored because take began a new session, so the taken text cannot come back.
  EXPECT_EQ(field.apply(KeyEvent::typed("z", {.command = true})), florn::ui::TextOutcome::Ignored);
  EXPECT_EQ(field.session().text(), "");
}

}  // namespace
