/*
 * Checks the text form of Command in both directions. Accepted lines must decode and encode back
 * to the same bytes, a few looser spellings must encode to one canonical form, decoded values must
 * land in the right members, and malformed lines must give no command. Lines with fields are put
 * together by wire_line from a list, and plain strings serve for verbs without fields. The larger
 * tests run over tables, so a new verb is covered by adding rows to the accepting and the refusing
 * table.
 */
#include "protocol/codec/command.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "protocol/codec/request.hpp"
#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// Written in lower case without braces, the spelling that encode() puts out, because the round
// trip compares bytes. The braced upper-case spelling of the same id is tried separately and must
// encode to this one.
const std::string kNode = "0190a000-0000-7000-8000-000000000002";

// A row here must already be canonical, since encode() is compared with the input itself. A
// spelling that reads but is rewritten belongs with the single expectations after the loop.
TEST(Command, LinesReadAndWriteBack) {
  // Some rows sit at the edge of a range: "field w" takes -16777215, while 16777216 and -16777216
  // are refused in LinesThatFitNothing, and the interaction target 18446744073709551615 is the
  // largest 64-bit unsigned value.
  const std::string lines[] = {
      "historyundo", "zoomfit", "component", "stylelibrary", "begingesture", "selectnone", "zoom100",
      wire_line({"prototypemode", "0", "17", "1"}),
      wire_line({"componentreset", "3", "0"}),
      wire_line({"componentresetall", "3"}),
      wire_line({"componentswap", "3", "2"}),
      wire_line({"tool", "frame"}),
      wire_line({"scene", "3"}),
      wire_line({"layer", "0"}),
      wire_line({"field", "w", "-16777215"}),
      wire_line({"field", "x", "0.5"}),
      wire_line({"property", "theme export", "0", "2"}),
      wire_line({"select", kNode, kNode}),
      wire_line({"selectadd", kNode}),
      wire_line({"threadpanel", "1"}),
      wire_line({"selectagentmodel", "9"}),
      wire_line({"agenteffort", "4"}),
      "settings", "onboarding", "selectioninteractionadd", "takekeyboard", "toggleleftpanel",
      wire_line({"settheme", "system"}),
      wire_line({"stylecreate", "5", "strokeColor", "Brand \\u blue"}),
      wire_line({"stylecapture", "5", "text", ""}),
      wire_line({"stylerename", "5", "2", "Name"}),
      wire_line({"styledelete", "5", "2"}),
      wire_line({"styleapply", "0", "0"}),
      wire_line({"styleupdate", "1", "9"}),
      wire_line({"styledetach", "1", "textColor"}),
      wire_line({"selectionpaint", "-1", "0", "s,1,1,0,0,1"}),
      wire_line({"selectionpaintfit", "-3", "2", "stretch"}),
      wire_line({"selectiondashes", "2", ""}),
      wire_line({"selectiondashes", "0", "4,2.5,-1"}),
      wire_line({"selectioninteraction", "0", "trigger", "after delay"}),
      wire_line({"selectioninteraction", "0", "action", "scroll to"}),
      wire_line({"selectioninteraction", "0", "target", "18446744073709551615"}),
      wire_line({"selectioninteraction", "0", "duration", "300"}),
      wire_line({"selectioninteraction", "1", "easing", "ease in out"}),
      wire_line({"selectioninteractionremove", "3"}),
      wire_line({"renamelayer", "1", "2", "a\\ub"}),
      wire_line({"reorderlayer", "1", "2", "3", "1"}),
      wire_line({"reparentlayer", "1", "2", "", "0", "1"}),
      wire_line({"reparentlayer", "1", "2", "7", "1", "1"}),
      wire_line({"layervisible", "1", "2", "0"}),
      wire_line({"layerlocked", "1", "2", "1"}),
      wire_line({"expandlayer", "0", "0", "1"}),
      wire_line({"selectlayermodified", "1", "2", "", "1"}),
      wire_line({"property", "agent activity", "1", "Thinking"}),
      wire_line({"align", "vertical center"}),
      wire_line({"distribute", "horizontally"}),
      wire_line({"report", "free text"}),
      wire_line({"cursor", "1.5", "-2", "1", "0", "0", "1"}),
      wire_line({"scroll", "1", "2", "-3", "0.000000000000000000000000000000000000000000004"}),
      wire_line({"click", "10", "20"}),
      wire_line({"click", "10", "20", "3"}),
      wire_line({"press", "1", "0", "0", "0", "0"}),
      wire_line({"key", "a", "1"}),
      wire_line({"key", "Enter", "0", "0", "1", "0", "0"}),
  };
  for (const auto& text : lines) {
    // PrintToString quotes the line and escapes control characters, so a failing row can be told
    // apart in the output.
    SCOPED_TRACE(testing::PrintToString(text));
    const auto command = Command::decode(text);
    // An assertion rather than an expectation, because the next lines dereference the optional. A
    // row that does not decode therefore ends the whole test, and later rows are not tried.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->encode(), text);
    // The same text goes through Request as well, so a verb that Command reads must also be
    // recognised there as a command and not as some other kind of request.
    EXPECT_EQ(Request::decode(text), Request{*command});
  }
  // Rest-ignored verbs and the forms that read but write canonically.
  EXPECT_EQ(Command::decode(wire_line({"tool", "frame", "x"}))->encode(), wire_line({"tool", "frame"}));
  // A leading plus is read and dropped for the scene row, the effort and the style row. Other
  // verbs are stricter: "componentresetall" refuses both "+3" and "03".
  EXPECT_EQ(Command::decode(wire_line({"scene", "+3"}))->encode(), wire_line({"scene", "3"}));
  EXPECT_EQ(Command::decode(wire_line({"agenteffort", "+4"}))->encode(), wire_line({"agenteffort", "4"}));
  EXPECT_EQ(Command::decode(wire_line({"select", "{0190A000-0000-7000-8000-000000000002}"}))->encode(),
            wire_line({"select", kNode}));
  EXPECT_EQ(Command::decode(wire_line({"stylerename", "5", "+2", "n"}))->encode(), wire_line({"stylerename", "5", "2", "n"}));
  EXPECT_EQ(Command::decode(wire_line({"align", "left", "x"}))->encode(), wire_line({"align", "left"}));
  // A click count of 1 is left out when written, so the three-number and two-number forms of a
  // single click share one text. The tables accept 3 and refuse 0 and 4.
  EXPECT_EQ(Command::decode(wire_line({"click", "10", "20", "1"}))->encode(), wire_line({"click", "10", "20"}));
  // The modifier flags keep their wire order: "0", "1", "0", "0" becomes {false, true, false,
  // false}. They come all four together or not at all; one or three of them are refused in
  // LinesThatFitNothing.
  EXPECT_EQ(Command::decode(wire_line({"key", "a", "1", "0", "1", "0", "0"}))->value,
            (Command::Variant{Command::KeyWithModifiers{"a", true, {false, true, false, false}}}));
  // Comparing with a patch that has just the duration set shows that reading one member leaves the
  // others empty.
  InteractionPatch duration;
  duration.duration = 300;
  EXPECT_EQ(Command::decode(wire_line({"selectioninteraction", "0", "duration", "300"}))->value,
            (Command::Variant{Command::SelectionInteraction{0, duration}}));

  // 256 multi-byte characters are a name; 257 are not.
  std::string name;
  // Each repeat is one character of two bytes, so the accepted name is 512 bytes long. This holds
  // the limit to characters; a limit counted in bytes would fail the first expectation.
  for (int i = 0; i < 256; ++i) name += "\xc3\xa9";
  EXPECT_TRUE(Command::decode(wire_line({"stylecreate", "0", "color", name})));
  EXPECT_FALSE(Command::decode(wire_line({"stylecreate", "0", "color", name + "x"})));

  // A patch with no member is written so that it does not read back; one
  // with several members keeps its first.
  EXPECT_EQ((Command{Command::SelectionInteraction{0, {}}}).encode(),
            wire_line({"selectioninteraction", "0", "invalid", ""}));
  // First means first in the encoder's order, not in the order of assignment: easing is set before
  // target here, yet the target is what gets written.
  InteractionPatch two;
  two.easing = domain::Easing::EaseIn;
  two.target = 4;
  const Command both{Command::SelectionInteraction{0, two}};
  EXPECT_EQ(both.encode(), wire_line({"selectioninteraction", "0", "target", "4"}));
}

// Each field of the layer family is read from its place on the wire: the
// view stamp, the row, then the target or anchor row and the flags.
TEST(Command, LayerLinesReadEachFieldFromItsPlace) {
  using C = Command;
  // View 11, row 2 and the targets 5, 7 and 4 all differ, so two swapped members change the value.
  // A round trip alone would miss a swap made alike by reader and writer. The empty target and
  // anchor rows check that an empty field reads as nullopt and not as row 0.
  const std::pair<std::string, C::Variant> cases[] = {
      {wire_line({"renamelayer", "11", "2", "Name"}), C::RenameLayer{.view = 11, .row = 2, .name = "Name"}},
      {wire_line({"reorderlayer", "11", "2", "5", "1"}),
       C::ReorderLayer{.view = 11, .row = 2, .target = 5, .after = true}},
      {wire_line({"reparentlayer", "11", "2", "7", "1", "0"}),
       C::ReparentLayer{.view = 11, .row = 2, .target = 7, .into = true, .after = false}},
      {wire_line({"reparentlayer", "11", "2", "7", "0", "1"}),
       C::ReparentLayer{.view = 11, .row = 2, .target = 7, .into = false, .after = true}},
      {wire_line({"reparentlayer", "11", "2", "", "0", "0"}),
       C::ReparentLayer{.view = 11, .row = 2, .target = std::nullopt}},
      {wire_line({"layervisible", "11", "2", "1"}), C::LayerVisible{.view = 11, .row = 2, .visible = true}},
      {wire_line({"layerlocked", "11", "2", "1"}), C::LayerLocked{.view = 11, .row = 2, .locked = true}},
      {wire_line({"expandlayer", "11", "2", "1"}), C::ExpandLayer{.view = 11, .row = 2, .expanded = true}},
      {wire_line({"selectlayermodified", "11", "2", "4", "0"}),
       C::SelectLayerModified{.view = 11, .row = 2, .anchor = 4, .additive = false}},
      {wire_line({"selectlayermodified", "11", "2", "", "1"}),
       C::SelectLayerModified{.view = 11, .row = 2, .anchor = std::nullopt, .additive = true}},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto command = Command::decode(text);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->value, value);
    // Encodes the value spelled out in the table, not the decoded command, so the writer is
    // checked without leaning on the reader.
    EXPECT_EQ((Command{value}).encode(), text);
  }
}

// Many rows are near misses of accepted lines: another letter case, one field too many or too few,
// or a number one past its range, such as 2147483648 for a 32-bit signed index and 4294967296 for
// a 32-bit unsigned duration. The first row shows that a trailing separator counts as an extra,
// empty field.
TEST(Command, LinesThatFitNothing) {
  const std::string lines[] = {
      "zoomfit\x1f",
      "Zoomfit",
      "",
      wire_line({"tool", "Frame"}),
      wire_line({"componentresetall", "+3"}),
      wire_line({"componentresetall", "03"}),
      wire_line({"prototypemode", "0", "1", "2"}),
      wire_line({"field", "w", "16777216"}),
      wire_line({"field", "z", "1"}),
      wire_line({"field", "x", "nan"}),
      wire_line({"agenteffort", "5"}),
      wire_line({"select"}),
      wire_line({"select", kNode, "x"}),
      wire_line({"layer", "1", ""}),
      wire_line({"threadpanel", "yes"}),
      wire_line({"settheme", "System"}),
      wire_line({"stylecreate", "05", "color", "n"}),
      wire_line({"stylecreate", "5", "Color", "n"}),
      wire_line({"styledetach", "5", "fill"}),
      wire_line({"selectionpaint", "0", "0", "-"}),
      wire_line({"selectionpaint", "0", "0", ""}),
      wire_line({"selectionpaint", "0", "0", "s,1,1,0,0,1;s,1,1,0,0,1"}),
      wire_line({"selectionpaint", "2147483648", "0", "s,1,1,0,0,1"}),
      wire_line({"selectionpaintfit", "0", "0", "tile"}),
      wire_line({"selectiondashes", "0", "1,,2"}),
      wire_line({"selectiondashes", "0", "1,"}),
      wire_line({"selectiondashes", "0", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"}),
      wire_line({"selectioninteraction", "0", "speed", "1"}),
      wire_line({"selectioninteraction", "0", "duration", "4294967296"}),
      wire_line({"selectioninteraction", "0", "trigger", "Click"}),
      wire_line({"reparentlayer", "1", "2", "x", "0", "1"}),
      wire_line({"selectlayermodified", "1", "2", "", "1", ""}),
      wire_line({"align", "center"}),
      wire_line({"align"}),
      wire_line({"distribute", "Vertically"}),
      wire_line({"cursor", "1", "2", "1", "0", "0"}),
      wire_line({"scroll", "1", "2", "3", "inf"}),
      wire_line({"click", "10", "20", "0"}),
      wire_line({"click", "10", "20", "4"}),
      wire_line({"click", "10", "20", ""}),
      wire_line({"press", "1", "0", "0", "0"}),
      wire_line({"press", "1", "0", "0", "0", "0", "0"}),
      wire_line({"key", "a", "1", "0"}),
      wire_line({"key", "a", "1", "0", "1", "0"}),
      wire_line({"key", "", "1"}),
      wire_line({"field", "w", "-16777216"}),
      wire_line({"field", "w", "inf"}),
      wire_line({"property", "opacity", "1", ""}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    // Nothing is dereferenced afterwards, so an expectation is enough and one wrongly accepted row
    // does not hide the rest.
    EXPECT_FALSE(Command::decode(text));
  }
}

}  // namespace
}  // namespace florn::protocol
