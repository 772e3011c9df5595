/*
 * Pins the JSON form of frame scroll behaviours, scroll positions and the pair of both, down to
 * the exact refusal texts. The `written` helpers run a value through a writer from `body_writer`
 * and return its text, which the tests compare with literals and in places read back. Refusals go
 * through `refusal`, which turns a result into "read" or the message, so one string comparison
 * covers both outcomes. Behaviours are also decoded from buffered content, where messages carry no
 * line and column.
 */
#include "protocol/json/scroll_records.hpp"

#include <gtest/gtest.h>

#include "protocol/testing/json_refusal.hpp"

#include "base/json/decode.hpp"
#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::FrameScrollBehaviour;
using domain::NodeId;
using domain::ScrollbarMode;
using domain::ScrollPosition;
using domain::ScrollSnap;
using domain::ScrollStart;

// The parse result is dereferenced unchecked, so the literal has to stay a well-formed UUID.
const NodeId kLayer = NodeId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-00000000000a"));


// Overloaded with the position version below, so a test calls `written` on either type and gets
// the finished text from `take`.
std::string written(const FrameScrollBehaviour& behaviour) {
  json::Writer out = body_writer();
  write_frame_scroll_behaviour(out, behaviour);
  return out.take();
}

std::string written(const ScrollPosition& position) {
  json::Writer out = body_writer();
  write_scroll_position(out, position);
  return out.take();
}

// The behaviour read from text, buffered content and a value tree alike.
std::vector<std::string> behaviour_outcomes(std::string_view text) {
  // Holds the text outcome first and the buffered one second, the order in which the cases list
  // their messages. If buffering itself fails, only one entry comes back, and a case that lists
  // two messages then fails on length.
  std::vector<std::string> out;
  auto from_text = json::decode_text(text, &read_frame_scroll_behaviour);
  out.push_back(refusal(from_text));
  auto buffered = json::parse_buffered(text);
  if (buffered) out.push_back(refusal(json::decode(*buffered, &read_frame_scroll_behaviour)));
  return out;
}

// A default behaviour still writes its four members, so output never depends on which values equal
// the defaults. The second value differs from the default in each member and is read back, which
// ties writer and reader together.
TEST(FrameScrollBehaviour, AlwaysWritesAllFourMembers) {
  EXPECT_EQ(written(FrameScrollBehaviour{}),
            R"({"snap":"off","scrollbars":"whileScrolling","bounce":true,"start":{"type":"top"}})");
  const FrameScrollBehaviour layered{ScrollSnap::Page, ScrollbarMode::Never, false,
                                     ScrollStart{ScrollStart::Layer{kLayer}}};
  const std::string text = written(layered);
  // Doubled braces are fmt's escape for literal ones; the single `{}` near the end takes the
  // layer's id.
  EXPECT_EQ(text, fmt::format(R"({{"snap":"page","scrollbars":"never","bounce":false,)"
                              R"("start":{{"type":"layer","node":"{}"}}}})",
                              kLayer.to_string()));
  EXPECT_EQ(json::decode_text(text, &read_frame_scroll_behaviour), layered);
}

TEST(FrameScrollBehaviour, ReadsDefaultsAndRefusesUnknownMembers) {
  // No member is required: an empty object gives the default behaviour.
  EXPECT_EQ(json::decode_text("{}", &read_frame_scroll_behaviour), FrameScrollBehaviour{});
  FrameScrollBehaviour page;
  page.snap = ScrollSnap::Page;
  // An array is read by position in member order, and it may stop early: one element sets `snap`
  // and the other three keep their defaults.
  EXPECT_EQ(json::decode_text(R"(["page"])", &read_frame_scroll_behaviour), page);
  FrameScrollBehaviour named;
  named.scrollbars = ScrollbarMode::Always;
  // A mode may also be spelled as an object whose single key is the variant name and whose value
  // is null.
  EXPECT_EQ(json::decode_text(R"({"scrollbars":{"always":null}})", &read_frame_scroll_behaviour), named);
  // The node may come before the tag; a top start ignores other members.
  FrameScrollBehaviour layer;
  layer.start = ScrollStart{ScrollStart::Layer{kLayer}};
  // The extra `x` is passed over here, inside `start`, whereas an unknown member of the behaviour
  // itself is refused, as the `speed` case below shows.
  EXPECT_EQ(json::decode_text(fmt::format(R"({{"start":{{"node":"{}","type":"layer","x":1}}}})", kLayer.to_string()),
                              &read_frame_scroll_behaviour),
            layer);
  // `node` would be no valid id as the number 5, yet the read succeeds because a top start does
  // not look at it.
  EXPECT_EQ(json::decode_text(R"({"start":{"type":"top","node":5}})", &read_frame_scroll_behaviour),
            FrameScrollBehaviour{});
  // Null counts as absence only through the optional reader.
  EXPECT_EQ(json::decode_text(R"(null)", &read_optional_frame_scroll_behaviour), std::nullopt);

  // Columns count from 1 and point at the last character read: in `{"speed": 2}` the closing quote
  // of the name is column 8. A fault noticed only after the whole `start` value has been read is
  // reported later: for `{"start":{"type":"layer"}}` that is column 26, the outer closing brace. A
  // fifth array element is trailing text to the text reader but a wrong length to the buffered
  // one, so the two messages differ in more than position.
  struct Case {
    const char* text;
    std::vector<std::string> messages;  // from text, then from buffered content
  } cases[] = {
      {R"({"speed": 2})",
       {"unknown field `speed`, expected one of `snap`, `scrollbars`, `bounce`, `start` at line 1 column 8",
        "unknown field `speed`, expected one of `snap`, `scrollbars`, `bounce`, `start`"}},
      {R"({"snap":"off","snap":"page"})", {"duplicate field `snap` at line 1 column 20", "duplicate field `snap`"}},
      {R"({"bounce": 1})",
       {"invalid type: integer `1`, expected a boolean at line 1 column 12",
        "invalid type: integer `1`, expected a boolean"}},
      {R"({"snap":"none"})",
       {"unknown variant `none`, expected one of `off`, `children`, `page` at line 1 column 14",
        "unknown variant `none`, expected one of `off`, `children`, `page`"}},
      {R"({"start":["top", 1]})",
       {"invalid length 1, expected 0 elements in sequence at line 1 column 20",
        "invalid length 1, expected 0 elements in sequence"}},
      {R"({"start":{"type":"layer"}})", {"missing field `node` at line 1 column 26", "missing field `node`"}},
      {R"({"start":{"type":"top","type":"top"}})",
       {"duplicate field `type` at line 1 column 29", "duplicate field `type`"}},
      {R"({"start":"top"})",
       {"invalid type: string \"top\", expected internally tagged enum ScrollStart at line 1 column 14",
        "invalid type: string \"top\", expected internally tagged enum ScrollStart"}},
      {R"(["off","never",true,{"type":"top"},5])",
       {"trailing characters at line 1 column 36", "invalid length 5, expected 4 elements in sequence"}},
      {R"("off")",
       {"invalid type: string \"off\", expected struct FrameScrollBehaviour at line 1 column 5",
        "invalid type: string \"off\", expected struct FrameScrollBehaviour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Comparing whole vectors checks the number of outcomes and their order along with the
    // wording.
    EXPECT_EQ(behaviour_outcomes(c.text), c.messages);
  }
}

// The upper bound 10000 is itself accepted, as is 0, and the offset is written with a decimal
// point even when it is whole.
TEST(ScrollPosition, WritesTypeFirstAndChecksTheStickyOffset) {
  EXPECT_EQ(written(ScrollPosition{}), R"({"type":"scrollWithParent"})");
  EXPECT_EQ(written(ScrollPosition{ScrollPosition::Fixed{}}), R"({"type":"fixed"})");
  const ScrollPosition sticky{
      ScrollPosition::Sticky{domain::StickyEdge::Bottom, 10000.0F, domain::StickyUntil::FrameEnds}};
  EXPECT_EQ(written(sticky), R"({"type":"sticky","edge":"bottom","offset":10000.0,"until":"frameEnds"})");
  EXPECT_EQ(json::decode_text(written(sticky), &read_scroll_position), sticky);
  // Top edge, offset 0 and `parentEnds` are the sticky defaults, and an integer is accepted for
  // the offset.
  EXPECT_EQ(json::decode_text(R"({"type":"sticky","edge":"top","offset":0,"until":"parentEnds"})",
                              &read_scroll_position),
            ScrollPosition{ScrollPosition::Sticky{}});
  // The offset range applies to sticky positions only: -3 passes here because a fixed position
  // ignores the sticky members.
  EXPECT_EQ(json::decode_text(R"({"type":"fixed","edge":"top","offset":-3})", &read_scroll_position),
            ScrollPosition{ScrollPosition::Fixed{}});

  // One value just below the range, one just above it, and one beyond what a float can hold (about
  // 3.4e38). The three share one message, which has no line or column.
  for (const char* offset : {"-0.5", "10000.5", "1e39"}) {
    SCOPED_TRACE(offset);
    const std::string text =
        fmt::format(R"({{"type":"sticky","edge":"top","offset":{},"until":"parentEnds"}})", offset);
    EXPECT_EQ(refusal(json::decode_text(text, &read_scroll_position)),
              "scroll_position.offset must be finite and in 0..=10000");
  }
  // Unlike the behaviour's members, the sticky ones have to be present, and unknown ones beside
  // them are refused. These messages carry no position either, whereas the null below fails with
  // one.
  EXPECT_EQ(refusal(json::decode_text(R"({"type":"sticky","edge":"top","offset":1})", &read_scroll_position)),
            "missing field `until`");
  EXPECT_EQ(refusal(json::decode_text(R"({"type":"sticky","edge":"top","offset":1,"until":"frameEnds","speed":1})",
                                      &read_scroll_position)),
            "unknown field `speed`, expected one of `edge`, `offset`, `until`");
  EXPECT_EQ(refusal(json::decode_text("null", &read_scroll_position)),
            "invalid type: unit value, expected internally tagged enum RawScrollPosition at line 1 column 4");
}

// The pair is a JSON array of exactly two elements, so an absent behaviour is written as null
// rather than left out.
TEST(ScrollPair, HoldsExactlyAPositionAndAnOptionalBehaviour) {
  const ScrollPosition fixed{ScrollPosition::Fixed{}};
  EXPECT_EQ(scroll_pair_to_json(fixed, std::nullopt), R"([{"type":"fixed"},null])");
  const std::string text = scroll_pair_to_json(fixed, FrameScrollBehaviour{});
  EXPECT_EQ(text, R"([{"type":"fixed"},{"snap":"off","scrollbars":"whileScrolling","bounce":true,)"
                  R"("start":{"type":"top"}}])");
  EXPECT_EQ(scroll_pair_from_json(text), (ScrollPair{fixed, FrameScrollBehaviour{}}));
  // Whitespace between the elements and after the closing bracket is accepted.
  EXPECT_EQ(scroll_pair_from_json(R"([{"type":"fixed"}, null] )"), (ScrollPair{fixed, std::nullopt}));

  // A short array is refused at its closing bracket, column 18; a long one at the first character
  // of the third element, column 24.
  EXPECT_EQ(refusal(scroll_pair_from_json(R"([{"type":"fixed"}])")),
            "invalid length 1, expected a tuple of size 2 at line 1 column 18");
  EXPECT_EQ(refusal(scroll_pair_from_json(R"([{"type":"fixed"},null,null])")),
            "trailing characters at line 1 column 24");
  // Null is allowed in the second place only; the position is read first, so its refusal is the
  // one reported.
  EXPECT_EQ(refusal(scroll_pair_from_json(R"([null,null])")),
            "invalid type: unit value, expected internally tagged enum RawScrollPosition at line 1 column 5");
}

}  // namespace
}  // namespace florn::protocol
