/*
 * Pins the exact text of comment lists and replies, and the refusals their readers give. The tests
 * share fixed ids, and one_comment builds the text for cases where a single member is wrong. Lists
 * are compared both as text and as records, since a round trip alone would not notice a change of
 * member order or number form.
 */
#include "protocol/json/comments.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "protocol/testing/json_refusal.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::CommentMessage;
using domain::CommentState;
using domain::NodeId;
using domain::SceneId;

// Parsing is dereferenced unchecked, so these literals must stay valid UUIDs.
const base::Uuid kComment = *base::Uuid::parse("0190a000-0000-7000-8000-0000000000c0");
const NodeId kNode = NodeId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-00000000000a"));
const SceneId kScene = SceneId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-000000000005"));


// A comment list of one comment whose members are `members`, in order.
std::string one_comment(std::string_view number, std::string_view state, std::string_view target) {
  // Doubled braces are literal ones for fmt. The number, state and target are pasted in as raw
  // JSON, so a caller passes a state with its quotes, R"("open")", and can pass malformed values
  // such as -1 just as easily.
  return fmt::format(R"([{{"comment":"{}","number":{},"state":{},"scene":"{}","target":{},"status":"",)"
                     R"("messages":[]}}])",
                     kComment.to_string(), number, state, kScene.to_string(), target);
}

// The first comment has a target without node or name and the second has both, so the null form
// and the string form are each covered. The second also leaves number, state, status and messages
// at their defaults, which must still be written.
TEST(Comments, WriteInRecordOrderAndReadBack) {
  EXPECT_EQ(comments_to_json({}), "[]");
  const std::vector<CommentView> comments{
      {.comment = kComment,
       .number = 7,
       .state = CommentState::Resolved,
       .scene = kScene,
       .target = {.node = std::nullopt, .name = std::nullopt, .point = {1.5F, -2.0F}},
       .status = "done",
       .messages = {CommentMessage{"agent", "12:00", "hi", {"ran"}, "4"}, CommentMessage{}}},
      {.comment = kComment, .scene = kScene, .target = {.node = kNode, .name = "Card", .point = {0, 1}}},
  };
  const std::string text = comments_to_json(comments);
  // Floats keep a fraction, so the point {0, 1} is written [0.0,1.0]. A default message writes all
  // five members, with turn as null.
  EXPECT_EQ(text,
            fmt::format(R"([{{"comment":"{0}","number":7,"state":"resolved","scene":"{1}","target":{{"node":null,)"
                        R"("name":null,"point":[1.5,-2.0]}},"status":"done","messages":[{{"author":"agent","time":)"
                        R"("12:00","text":"hi","activity":["ran"],"turn":"4"}},{{"author":"","time":"","text":"",)"
                        R"("activity":[],"turn":null}}]}},{{"comment":"{0}","number":0,"state":"open","scene":"{1}",)"
                        R"("target":{{"node":"{2}","name":"Card","point":[0.0,1.0]}},"status":"","messages":[]}}])",
                        kComment.to_string(), kScene.to_string(), kNode.to_string()));
  EXPECT_EQ(comments_from_json(text), comments);
}

// Here the comment is an array in record order and its state is the object form of a variant,
// {"resolved":null}. Messages may be short: ["agent"] fills the author and leaves the rest
// default, {} is a wholly default message, and the unknown member "x" is skipped.
TEST(Comments, MessagesTakeDefaultsAndTargetsNeedOnlyAPoint) {
  const std::string text = fmt::format(
      R"([["{}",3,{{"resolved":null}},"{}",{{"point":[4,5]}},"s",[["agent"],{{}},{{"turn":null,"x":1}}]]])",
      kComment.to_string(), kScene.to_string());
  auto read = comments_from_json(text);
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->size(), 1U);
  const CommentView& view = (*read)[0];
  EXPECT_EQ(view.state, CommentState::Resolved);
  EXPECT_EQ(view.target, (CommentTargetView{std::nullopt, std::nullopt, {4, 5}}));
  EXPECT_EQ(view.messages, (std::vector<CommentMessage>{{"agent", "", "", {}, std::nullopt}, {}, {}}));
}

TEST(Comments, RefuseBadNumbersStatesTargetsAndPoints) {
  const float inf = std::numeric_limits<float>::infinity();
  // Writing cannot fail, so the infinite coordinate turns into null; the text is kept and used
  // below as a case the reader must refuse.
  CommentView unreadable{.comment = kComment, .scene = kScene, .target = {.point = {inf, 0}}};
  const std::string written = comments_to_json(std::span(&unreadable, 1));
  EXPECT_NE(written.find(R"("point":[null,0.0])"), std::string::npos) << written;

  // The number cases sit at the edges of u32: -1 is below it, 4294967296 is one past its largest
  // value 4294967295, and 1.5 is no integer. A point with too few coordinates is refused for its
  // length, one with too many as trailing characters.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {one_comment("-1", R"("open")", R"({"point":[0,0]})"), "invalid value: integer `-1`, expected u32"},
      {one_comment("4294967296", R"("open")", R"({"point":[0,0]})"),
       "invalid value: integer `4294967296`, expected u32"},
      {one_comment("1.5", R"("open")", R"({"point":[0,0]})"), "invalid type: floating point `1.5`, expected u32"},
      {one_comment("1", R"("closed")", R"({"point":[0,0]})"), "unknown variant `closed`, expected `open` or `resolved`"},
      {one_comment("1", R"("open")", R"({"node":null})"), "missing field `point`"},
      {one_comment("1", R"("open")", R"({"point":[0]})"), "invalid length 1, expected a sequence of 2 f32 values"},
      {one_comment("1", R"("open")", R"({"point":[0,1,2]})"), "trailing characters"},
      {one_comment("1", R"("open")", R"([null,null])"), "invalid length 2, expected struct CommentTargetView with 3 elements"},
      {written, "invalid type: unit value, expected f32"},
      {R"({})", "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Positions depend on the ids' length; the messages are what matters.
    const std::string message = refusal(comments_from_json(c.text));
    // Matching the start of the message leaves out the position that follows it.
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

// Unlike a comment, a reply has no object form: even an object with fitting member names is
// refused. Both elements must be there, and a third is an error.
TEST(CommentReply, IsAlwaysTheTwoElementArray) {
  EXPECT_EQ(comment_reply_to_json("thanks", {}), R"(["thanks",[]])");
  const std::vector<std::string> activity{"moved \"Card\"", "line\nfeed"};
  const std::string text = comment_reply_to_json("ok", activity);
  // In the raw literal the backslashes are part of the JSON: the quotes and the line feed inside
  // the activity lines must come out escaped.
  EXPECT_EQ(text, R"(["ok",["moved \"Card\"","line\nfeed"]])");
  EXPECT_EQ(comment_reply_from_json(text), (CommentReplyBody{"ok", activity}));

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"text":"ok","activity":[]})", "invalid type: map, expected a tuple of size 2 at line 1 column 0"},
      {R"(["ok"])", "invalid length 1, expected a tuple of size 2 at line 1 column 6"},
      {R"(["ok",[],1])", "trailing characters at line 1 column 10"},
      {R"(["ok",[1]])", "invalid type: integer `1`, expected a string at line 1 column 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(comment_reply_from_json(c.text)), c.message);
  }
}

}  // namespace
}  // namespace florn::protocol
