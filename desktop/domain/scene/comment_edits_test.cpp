/*
 * Runs the three note edits on the nodes of a `SetterScene` and checks both what they answer and
 * what the stored note holds afterwards. Refusals go through `expect_refused`, which is given a
 * copy of the scene made before the call, the scene after it and the expected message. That copy
 * has to be made after the last intended edit, or it would differ for another reason.
 */
#include "domain/scene/comment_edits.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::add;
using internal::testing::expect_refused;
using internal::testing::node_with;
using internal::testing::SetterScene;

Note note_of_kind(NoteKind kind) {
  Note note;
  note.kind = kind;
  return note;
}

CommentMessage message(std::string text) {
  return CommentMessage{"Ada", "2024-05-01T10:00:00Z", std::move(text), {}, {}};
}

TEST(CommentEdits, ThreadSetsTheNoteTextFromItsFirstMessage) {
  SetterScene s;
  const std::vector<CommentMessage> thread{message("first"), message("second")};
  ASSERT_TRUE(set_comment_thread(s.scene, s.note, thread).has_value());
  EXPECT_EQ(s.payload<Note>(s.note).text, "first");
  EXPECT_EQ(s.payload<Note>(s.note).thread, thread);
  // An empty thread has no first message to read, so the text must turn empty instead of staying
  // "first".
  ASSERT_TRUE(set_comment_thread(s.scene, s.note, {}).has_value());
  EXPECT_EQ(s.payload<Note>(s.note).text, "");
  EXPECT_TRUE(s.payload<Note>(s.note).thread.empty());
}

TEST(CommentEdits, OnlyCommentNotesCarryAThread) {
  SetterScene s;
  const NodeId prompt = add(s.scene, node_with(NodeData{note_of_kind(NoteKind::Prompt)}));
  const NodeId context = add(s.scene, node_with(NodeData{note_of_kind(NoteKind::Context)}));
  const Scene before = s.scene;
  for (const NodeId& id : {prompt, context}) {
    expect_refused(before, s.scene, set_comment_thread(s.scene, id, {message("x")}),
                   "a note node holds no text of its own");
  }
  expect_refused(before, s.scene, set_comment_thread(s.scene, s.frame, {}), "a frame node holds no text of its own");
  // A prompt note still takes a text and a state.
  EXPECT_EQ(set_note_text(s.scene, prompt, "ask"), "");
  // `Open` is what a default `Note` starts with; the refused thread edit did not touch it.
  EXPECT_EQ(set_comment_state(s.scene, prompt, CommentState::Resolved), CommentState::Open);
}

TEST(CommentEdits, NoteTextAndStateKeepTheRest) {
  SetterScene s;
  ASSERT_TRUE(set_comment_thread(s.scene, s.note, {message("hi")}).has_value());
  EXPECT_EQ(set_comment_state(s.scene, s.note, CommentState::Resolved), CommentState::Open);
  // The previous text is "hi" because the thread edit copied it from the first message.
  EXPECT_EQ(set_note_text(s.scene, s.note, "edited"), "hi");
  const Note& note = s.payload<Note>(s.note);
  EXPECT_EQ(note.text, "edited");
  EXPECT_EQ(note.kind, NoteKind::Comment);
  EXPECT_EQ(note.state, CommentState::Resolved);
  // Editing the text does not write back into the thread: the note now says "edited" while its
  // first message still says "hi".
  EXPECT_EQ(note.thread, std::vector<CommentMessage>{message("hi")});

  const Scene before = s.scene;
  expect_refused(before, s.scene, set_note_text(s.scene, s.frame, "x"), "a frame node holds no text of its own");
  expect_refused(before, s.scene, set_comment_state(s.scene, s.text, CommentState::Open),
                 "a text node holds no text of its own");
}

}  // namespace
}  // namespace florn::domain
