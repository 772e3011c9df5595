/*
 * Tests the note payload in three ways: notes written and read back unchanged, note texts read and
 * rewritten in compact form, and the thread reader run by itself. The table cases go through
 * helpers that return a single string, either the result or the refusal message, so accepted and
 * refused inputs can share one table. The refusal messages are compared in full, so a change of
 * wording in a reader fails here.
 */
#include "infrastructure/format/note_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/format/testing/json_cases.hpp"
#include "infrastructure/format/testing/payload_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::CommentMessage;
using domain::Note;
using testing::compact;
using testing::Context;
using testing::expect_round_trip;
using testing::outcome;
using testing::read_from;
using testing::rewritten;

// `expected` holds the rewritten text or "ok" for an input that is accepted, and the full error
// message for one that is refused.
struct Case {
  std::string text;
  std::string expected;
};

TEST(NoteJson, NotesWithThreadsAndTargetsRoundTrip) {
  Note note;
  note.kind = domain::NoteKind::Comment;
  note.text = "Tighten the spacing";
  // One message has activity and a turn, the other an empty time, no activity and no turn, so both
  // the filled and the empty forms make the trip.
  note.thread = {CommentMessage{"Ana", "2024-05-01 10:00", "Looks off", {"moved a frame", "renamed"}, "turn-7"},
                 CommentMessage{"Ben", "", "Fixed", {}, std::nullopt}};
  note.target = domain::CommentTarget{domain::NodeId::fresh(), {4.0F, 5.5F}};
  note.state = domain::CommentState::Resolved;
  // The largest 32-bit unsigned value; one more, 4294967296, is refused in the table of the next
  // test.
  note.number = 4294967295U;
  expect_round_trip(domain::NodeData{note});

  // A cleared thread is left out of the text and must come back empty. The target names no node
  // and sits at the origin, yet it is still a target: it must come back as one, not as an absent
  // target.
  note.thread.clear();
  note.target = domain::CommentTarget{std::nullopt, {0.0F, 0.0F}};
  note.kind = domain::NoteKind::Prompt;
  expect_round_trip(domain::NodeData{note});
}

TEST(NoteJson, NotesReadEveryMemberAsOptional) {
  // The rewritten texts show the defaults. An empty thread and a null target both vanish, while
  // `[{}]` yields a message with all five members filled in. The target `[null]` is the array form
  // cut after the node, so the point falls back to [0.0, 0.0]. A kind may also be given as an
  // object with one key, as in {"comment": null}.
  const std::vector<Case> cases = {
      {R"({"type": "note"})", R"({"kind":"context","number":0,"state":"open","text":"","type":"note"})"},
      {R"({"type": "note", "thread": [], "target": null})",
       R"({"kind":"context","number":0,"state":"open","text":"","type":"note"})"},
      {R"({"type": "note", "thread": [{}]})",
       R"({"kind":"context","number":0,"state":"open","text":"","thread":[{"activity":[],"author":"","text":"",)"
       R"("time":"","turn":null}],"type":"note"})"},
      {R"({"type": "note", "target": {"point": [4, 5]}})",
       R"({"kind":"context","number":0,"state":"open","target":{"node":null,"point":[4.0,5.0]},"text":"",)"
       R"("type":"note"})"},
      {R"({"type": "note", "target": [null], "kind": {"comment": null}, "state": "resolved", "number": 7})",
       R"({"kind":"comment","number":7,"state":"resolved","target":{"node":null,"point":[0.0,0.0]},"text":"",)"
       R"("type":"note"})"},
      {R"({"type": "note", "kind": "remark"})",
       "unknown variant `remark`, expected one of `comment`, `prompt`, `context`"},
      {R"({"type": "note", "state": "closed"})", "unknown variant `closed`, expected `open` or `resolved`"},
      {R"({"type": "note", "number": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"type": "note", "number": 1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"type": "note", "number": 7.0})", "invalid type: floating point `7.0`, expected u32"},
      {R"({"type": "note", "number": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"type": "note", "text": null})", "invalid type: null, expected a string"},
      {R"({"type": "note", "target": {"node": "x"}})",
       "UUID parsing failed: invalid character `x` at position 0, expected a hexadecimal digit or a hyphen"},
      {R"({"type": "note", "target": {"point": [4]}})", "invalid length 1, expected a sequence of 2 f32 values"},
      {R"({"type": "note", "target": 5})", "invalid type: integer `5`, expected struct CommentTarget"},
      {R"({"type": "note", "thread": [{"author": null}]})", "invalid type: unit value, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewritten(c.text), c.expected);
  }
}

TEST(NoteJson, ThreadsReadMessagesOfAtMostFiveMembers) {
  // The unknown member "resolved" is passed over, and an array of three elements leaves activity
  // and turn at their defaults. Six elements are one too many and are refused.
  const std::vector<Case> cases = {
      {R"([])", "ok"},
      {R"([{}, {"resolved": true, "turn": null}])", "ok"},
      {R"([["Ana", "10:00", "Hi"]])", "ok"},
      {R"([["Ana", "10:00", "Hi", ["a"], "t", 6]])", "invalid length 6, expected 5 elements in sequence"},
      {R"([{"author": null}])", "invalid type: unit value, expected a string"},
      {R"([{"activity": null}])", "invalid type: unit value, expected a sequence"},
      {R"([{"activity": ["a", 1]}])", "invalid type: integer `1`, expected a string"},
      {R"([{"turn": 5}])", "invalid type: integer `5`, expected a string"},
      {R"(["Ana"])", R"(invalid type: string "Ana", expected struct CommentMessage)"},
      {R"({})", "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_comment_thread, Context::Buffered), c.expected);
  }
  // The table above only shows that such input is accepted; this checks where the values land. The
  // three array elements become author, time and text in that order, and the object form leaves
  // each member it does not name empty.
  auto read = read_from(R"([["Ana", "10:00", "Hi"], {"turn": null, "activity": ["x"]}])", &read_comment_thread,
                        Context::Buffered);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, (std::vector<CommentMessage>{CommentMessage{"Ana", "10:00", "Hi", {}, std::nullopt},
                                                CommentMessage{"", "", "", {"x"}, std::nullopt}}));
}

}  // namespace
}  // namespace florn::infrastructure::format
