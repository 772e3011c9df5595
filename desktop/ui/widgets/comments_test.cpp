/*
 * Drives the comment surfaces without a window: a test fills `CommentsInputs`, calls `rebuild` and
 * reads back nodes and role entries by role name. The measure gives characters a fixed advance, so
 * positions can be checked as exact numbers. The tests keep one `Comments` across several
 * rebuilds, which also exercises the change from one input state to the next. Caret and tooltip
 * checks come after a rebuild with an open thread, because they work on the popover that rebuild
 * lays out.
 */
#include "ui/widgets/comments.hpp"

#include <gtest/gtest.h>

#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;
using testing::SquareIcons;

// `tag` serves as both number and last id byte, so threads in one test need different tags to have
// different ids.
CommentThreadItem thread_item(std::uint8_t tag, bool resolved, base::Vec2 pin) {
  CommentThreadItem item;
  item.id.bytes[15] = tag;
  item.number = tag;
  item.subject = fmt::format("Subject {}", tag);
  item.resolved = resolved;
  item.pin = pin;
  return item;
}

// Null both for a missing node and for a node that is no text, so callers assert before they read
// through it.
const domain::Text* text_at(const WindowSurface& s, std::string_view role) {
  const domain::Node* node = s.scene.node(role_id(role));
  return node == nullptr ? nullptr : node->data.get_if<domain::Text>();
}

TEST(Comments, ReplyFieldWithoutAModel) {
  Comments comments;
  FixedAdvanceMeasure measure;
  SquareIcons icons;
  CommentsInputs in;
  // The pin is 100 from the right edge of a 1200 wide viewport, too close for the popover to open
  // on its right.
  in.threads = {thread_item(1, false, {1100, 100})};
  in.open_thread = in.threads[0].id;
  in.viewport_width = 1200;
  in.viewport_height = 800;
  comments.rebuild(in, measure, icons);
  const domain::Text* reply = text_at(comments.thread, "comment/reply");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->content(), "No model connected");
  EXPECT_EQ(reply->spans[0].style.color, comments.thread.palette.rgba(Token::MutedForeground));
  const RoleEntry* send = comments.thread.roles.get(role_id("comment/send"));
  EXPECT_EQ(send->name, "Send");
  EXPECT_EQ(send->tooltip, "disabled");
  EXPECT_EQ(comments.thread.roles.get(role_id("comment/send/glyph"))->name, "arrow-up");
  // Near the right edge the popover opens to the pin's left.
  EXPECT_EQ(comments.popover_origin.x, 1100.0F - 328.0F);
  // A thread with no messages has its footer at 64 and nothing to scroll.
  EXPECT_EQ(comments.popover_size.y, 64.0F + 45.0F);
  EXPECT_EQ(comments.thread_scroll_limit, 0.0F);

  // Identical inputs do not rebuild.
  const std::uint64_t stamp = comments.thread.scene.stamp();
  // The stamp is compared across this call: an unchanged stamp shows that the scene was not even
  // rewritten with equal content.
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(comments.thread.scene.stamp(), stamp);

  // There is still no model here, yet the button turns into Stop: running decides the name and
  // glyph first. Entries are looked up again after a rebuild instead of reusing `send`.
  in.running = true;
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(comments.thread.roles.get(role_id("comment/send"))->name, "Stop");
  EXPECT_EQ(comments.thread.roles.get(role_id("comment/send/glyph"))->name, "square");
  in.running = false;
  in.model_name = "Model";
  // With a model connected, a reply of spaces alone still counts as nothing to send.
  in.reply = "   ";
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(comments.thread.roles.get(role_id("comment/send"))->tooltip, "disabled");
  in.reply = "ok";
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(comments.thread.roles.get(role_id("comment/send"))->tooltip, "enabled");
}

TEST(Comments, ListsThreadsOfTheChosenTab) {
  Comments comments;
  FixedAdvanceMeasure measure;
  SquareIcons icons;
  CommentsInputs in;
  // Both threads are resolved, so the open tab has no row to show. The canvas follows the tab as
  // well: their pins are absent until `showing_resolved` is set.
  in.threads = {thread_item(1, true, {10, 10}), thread_item(2, true, {50, 50})};
  in.viewport_width = 800;
  in.viewport_height = 600;
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(comments.list.scene.node(role_id("comments/row/0")), nullptr);
  EXPECT_EQ(comments.pins.scene.node(role_id("comment/pin/" + in.threads[0].id.to_string())), nullptr);
  in.showing_resolved = true;
  comments.rebuild(in, measure, icons);
  const domain::Node* row = comments.list.scene.node(role_id("comments/row/1"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(*row->parent, role_id("comments/rows"));
  // Rows are 72 apart and the first starts at 92 - 84 = 8, which puts the second at 80.
  EXPECT_EQ(row->transform.translation.y, 92.0F + 72.0F - 84.0F);
  EXPECT_EQ(comments.list.roles.get(role_id("comments/row/1"))->name, "Subject 2");
  EXPECT_NE(comments.pins.scene.node(role_id("comment/pin/" + in.threads[0].id.to_string())), nullptr);
  // A badge of size 20 centres its 14-high number 3 below its top.
  const domain::Node* number = comments.list.scene.node(role_id("comments/row/0/pin/number"));
  EXPECT_EQ(number->transform.translation.y, 92.0F + 10.0F + 3.0F - 84.0F);
}

TEST(Comments, UserMessagesReadYouWithoutSparkles) {
  Comments comments;
  FixedAdvanceMeasure measure;
  SquareIcons icons;
  CommentsInputs in;
  CommentThreadItem item = thread_item(3, false, {100, 100});
  // One message from the user and one from another author, so the name replacement and the
  // sparkles can be compared within the same thread.
  item.messages = {CommentMessage{"person", "Hello", "now", 0, {}}, CommentMessage{"Agent", "Hi", "now", 1, {"read"}}};
  in.threads = {item};
  in.open_thread = item.id;
  in.viewport_width = 1200;
  in.viewport_height = 800;
  comments.rebuild(in, measure, icons);
  EXPECT_EQ(text_at(comments.thread, "comment/message/0/author")->content(), "You");
  EXPECT_EQ(comments.thread.scene.node(role_id("comment/message/0/sparkles")), nullptr);
  EXPECT_NE(comments.thread.scene.node(role_id("comment/message/1/sparkles")), nullptr);
  EXPECT_EQ(comments.popover_origin.x, 132.0F);

  // Caret at character 3, selection over bytes 1 to 3. The text is ASCII, so both kinds of index
  // agree, and the caret lands at 12 + 3 * 6.5 = 31.5.
  comments.reply_editing("abcdef", 3, 1, 3, true, measure);
  const domain::Node* caret = comments.thread.scene.node(role_id("comment/reply/caret"));
  ASSERT_NE(caret, nullptr);
  EXPECT_EQ(caret->transform.translation.x, 12.0F + 3.0F * 6.5F);
  EXPECT_TRUE(comments.thread.roles.get(role_id("comment/reply"))->focused);
  // A hundred characters would put the caret at 12 + 650 = 662; it stops at 246 instead, inside
  // the field.
  comments.reply_editing(std::string(100, 'w'), 100, 0, 0, true, measure);
  EXPECT_EQ(comments.thread.scene.node(role_id("comment/reply/caret"))->transform.translation.x, 246.0F);
  // Ending the edit removes the caret node altogether.
  comments.reply_editing("", 0, 0, 0, false, measure);
  EXPECT_EQ(comments.thread.scene.node(role_id("comment/reply/caret")), nullptr);
}

TEST(Comments, TooltipNamesTheButtonUnderThePointer) {
  Comments comments;
  FixedAdvanceMeasure measure;
  SquareIcons icons;
  CommentsInputs in;
  in.threads = {thread_item(4, false, {0, 0})};
  in.open_thread = in.threads[0].id;
  in.viewport_width = 1200;
  in.viewport_height = 800;
  comments.rebuild(in, measure, icons);
  // The point has to hit the close button; the target carries that button's role id along with its
  // text.
  const auto target = comments.tooltip_target(295, 15, measure);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->text, "Close");
  EXPECT_EQ(target->id, role_id("comment/close"));
}

}  // namespace
}  // namespace florn::ui
