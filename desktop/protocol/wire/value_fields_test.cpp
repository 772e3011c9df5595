/*
 * Exercises the codecs for effects, styled text, sizing, subpaths, shapes, interactions and
 * overrides, mainly by reading text, writing the value back and comparing the two. Field forms are
 * joined with US, split again and read through a `FieldIter`; forms that fit in one field go to
 * their decoder as plain text. Where the writer normalises what the reader took, as with an
 * automatic line height or a leading plus, the expected result is stated on its own. Refused
 * inputs stand beside the accepted ones and are printed when a check fails.
 */
#include <string>

#include <gtest/gtest.h>

#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/interaction_fields.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// The two ids differ in their last digit only, which is enough for a codec that mixed up scene and
// node to show in the rewritten line.
const std::string kNode = "0190a000-0000-7000-8000-000000000002";
const std::string kScene = "0190a000-0000-7000-8000-000000000003";

// Reads `line` with `read`, writes the value back with `write` and expects
// the same line.
template <typename Read, typename Write>
void expect_fields_round_trip(const std::string& line, Read read, Write write) {
  // `PrintToString` shows the unprintable US bytes as escapes, so the trace of a failing line
  // stays readable.
  SCOPED_TRACE(testing::PrintToString(line));
  FieldIter fields = split_fields(line, kUnitSeparator);
  const auto value = read(fields);
  // A fatal assertion returns from this helper only; the calling test goes on with its next line.
  ASSERT_TRUE(value);
  // A reader that stopped early would leave fields which, on a longer line, the next reader would
  // take for its own.
  EXPECT_TRUE(fields.done());
  std::string out;
  write(out, *value);
  // Writers put a US before each field, the first included, so the output is the input with one
  // more US in front.
  EXPECT_EQ(out, "\x1f" + line);
}

TEST(EffectList, ReadsBackAndRefusesWholeLists) {
  // Offset, blur and spread of the inner shadow all differ, so a codec that swapped two of them on
  // one side would change the text.
  for (const std::string text : {"", "drop shadow|1|0,4,4,0,0,0,0,0.25", "layer blur|0|2;background blur|1|0.5",
                                 "inner shadow|1|-1,2,3,-4,1,0.5,0,1"}) {
    SCOPED_TRACE(text);
    const auto effects = decode_effect_list(text);
    ASSERT_TRUE(effects);
    EXPECT_EQ(encode_effects(*effects), text);
  }
  // Ranges are the effect's own check, not this reader's.
  const auto infinite = decode_effect_list("layer blur|1|inf");
  ASSERT_TRUE(infinite);
  EXPECT_FALSE(infinite->front().is_valid());
  // Besides "-", the faults are a shadow with seven numbers, a blur with two, a fourth "|" piece,
  // the flag "true", a wrong capital, an empty number, an empty effect after a trailing ";" and a
  // word where a number belongs. One fault refuses the list.
  for (const std::string text :
       {"-", "drop shadow|1|0,4,4,0,0,0,0", "layer blur|1|1,2", "layer blur|1|1|x", "layer blur|true|1",
        "Layer blur|1|1", "layer blur|1|", "layer blur|1|2;", "layer blur|1|nope"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decode_effect_list(text));
  }
}

TEST(StyledText, SpansStyleValuesAndLayout) {
  expect_fields_round_trip(wire_line({"a\\ub\\\\", "Inter \\g", "12", "semi bold", "italic", "1", "0", "0.5", "1", "-0.5"}),
                           decode_text_span, encode_text_span);
  expect_fields_round_trip(wire_line({"color", "s,1,1,0,0,1"}), decode_style_value, encode_style_value);
  // An empty paint field is a present list without paints and travels; the "-" in the refused
  // table is an absent list and does not.
  expect_fields_round_trip(wire_line({"color", ""}), decode_style_value, encode_style_value);
  expect_fields_round_trip(wire_line({"effect", "layer blur|1|4"}), decode_style_value, encode_style_value);
  expect_fields_round_trip(wire_line({"text", "Inter", "16", "regular", "normal", "0", "0", "0", "1", "0"}),
                           decode_style_value, encode_style_value);
  // The text lines fail in turn on a colour channel just above 1, an empty size and a missing
  // letter spacing; "paint" is not a kind word.
  const std::string refused[] = {
      wire_line({"color", "-"}),
      wire_line({"effect", "-"}),
      wire_line({"text", "Inter", "16", "regular", "normal", "0", "0", "0", "1.0001", "0"}),
      wire_line({"text", "Inter", "", "regular", "normal", "0", "0", "0", "1", "0"}),
      wire_line({"text", "Inter", "16", "regular", "normal", "0", "0", "0", "1"}),
      wire_line({"paint", "s,1,1,0,0,1"}),
  };
  for (const auto& line : refused) {
    SCOPED_TRACE(testing::PrintToString(line));
    FieldIter fields = split_fields(line, kUnitSeparator);
    EXPECT_FALSE(decode_style_value(fields));
  }

  // An automatic line height drops its value and writes "0".
  const std::string layout_line = wire_line({"7", "2", "center", "middle", "fixed", "ellipsis"});
  FieldIter layout_fields = split_fields(layout_line, kUnitSeparator);
  // The mode word is handed over apart, so the line starts with the height value, here 7.
  const auto layout = decode_text_layout("auto", layout_fields);
  ASSERT_TRUE(layout);
  std::string written;
  encode_text_layout(written, *layout);
  EXPECT_EQ(written, "\x1f" + wire_line({"auto", "0", "2", "center", "middle", "fixed", "ellipsis"}));
  expect_fields_round_trip(
      wire_line({"1.5", "0", "left", "top", "auto width", "none"}),
      [](FieldIter& fields) { return decode_text_layout("multiple", fields); },
      [](std::string& out, const domain::TextBlock& block) {
        // The writer also emits the mode word, which the line under test lacks. Searching from
        // index 1 skips the US in front of "multiple" and finds the one before "1.5", so `out`
        // begins with the US that the helper expects.
        std::string full;
        encode_text_layout(full, block);
        out = full.substr(full.find('\x1f', 1));
      });
  // Needs a fresh iterator because the first was used up above; only the capital in "Auto" makes
  // this read fail.
  FieldIter unknown_mode = split_fields(layout_line, kUnitSeparator);
  EXPECT_FALSE(decode_text_layout("Auto", unknown_mode));

  domain::TextSpan plain;
  domain::TextSpan styled;
  styled.color_style = domain::StyleId::from_uuid(*base::Uuid::parse(kNode));
  const domain::TextSpan spans[] = {plain, styled, plain};
  EXPECT_EQ(encode_span_color_styles(spans), "-," + kNode + ",-");
}

TEST(Sizing, OptionalBoundsReadApart) {
  const std::string hug = wire_line({"hug", "", "200"});
  FieldIter fields = split_fields(hug, kUnitSeparator);
  const auto axis = decode_sizing(fields);
  ASSERT_TRUE(axis);
  EXPECT_EQ(*axis, (domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, 200.0f}));
  // A min of 300 above a max of 200 still reads back, which pins that the codec does not compare
  // the bounds.
  expect_fields_round_trip(wire_line({"fill", "300", "200"}), decode_sizing, encode_sizing);
  // In turn: a bound that is not a finite number, a mode word with a wrong capital, and a max
  // field that is missing where an empty one would do.
  for (const auto& line : {wire_line({"fixed", "nan", ""}), wire_line({"Fixed", "", ""}), wire_line({"fixed", ""})}) {
    FieldIter refused = split_fields(line, kUnitSeparator);
    EXPECT_FALSE(decode_sizing(refused));
  }
}

// With one subpath, one segment and x "5" the fields are 1, 5, 0, 1, 1, l, 1, 2: the subpath
// count, the start point, a flag, the segment count and the segment. `x` is text so that a test
// can pass a spelling such as "inf".
std::string subpath_line(std::size_t subpaths, std::size_t segments, const std::string& x = "0") {
  std::string line = std::to_string(subpaths);
  for (std::size_t s = 0; s < subpaths; ++s) {
    // Digits cannot follow "\x1f" inside one literal, as the hex escape would absorb them. The "l"
    // below is not a hex digit and may follow directly.
    line += "\x1f" + x + "\x1f" "0\x1f" "1\x1f" + std::to_string(segments);
    for (std::size_t i = 0; i < segments; ++i) line += "\x1fl\x1f" "1\x1f" "2";
  }
  return line;
}

// Does not ask whether the line was used up; for subpaths the round trip below covers that.
std::optional<std::vector<domain::Subpath>> read_subpaths(const std::string& line, GeometryCheck check) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  return decode_subpaths(fields, check);
}

TEST(Subpaths, BoundsAndStrictness) {
  // The segment words take different numbers of coordinates: "l" two, "q" four and "c" six. The
  // second subpath reads correctly only if the reader consumed exactly that many.
  expect_fields_round_trip(
      wire_line({"2", "0", "0", "1", "3", "l", "1", "2", "q", "1", "2", "3", "4", "c", "1", "2", "3", "4", "5", "6",
                 "-1.5", "0.25", "0", "1", "l", "9", "9"}),
      [](FieldIter& f) { return decode_subpaths(f, GeometryCheck::Strict); },
      [](std::string& out, const std::vector<domain::Subpath>& s) { encode_subpaths(out, s); });
  // Two subpaths of 512 segments make 1024 and pass even the strict check; two of 600 make 1200
  // and fail even the lenient one. Leniency does not lift the count limits, as the 65 subpaths
  // below show too.
  EXPECT_TRUE(read_subpaths(subpath_line(2, 512), GeometryCheck::Strict));
  EXPECT_FALSE(read_subpaths(subpath_line(2, 600), GeometryCheck::Lenient));
  EXPECT_FALSE(read_subpaths(subpath_line(65, 1), GeometryCheck::Lenient));
  // The pairs from here on show what `Lenient` adds: no subpaths at all, a subpath without
  // segments, and a coordinate of 16777216, one above the 16777215 that `Strict` still takes.
  // Infinity is refused even by `Lenient`.
  EXPECT_FALSE(read_subpaths("0", GeometryCheck::Strict));
  EXPECT_EQ(read_subpaths("0", GeometryCheck::Lenient)->size(), 0u);
  EXPECT_FALSE(read_subpaths(subpath_line(1, 0), GeometryCheck::Strict));
  EXPECT_TRUE(read_subpaths(subpath_line(1, 0), GeometryCheck::Lenient));
  EXPECT_FALSE(read_subpaths(subpath_line(1, 1, "16777216"), GeometryCheck::Strict));
  EXPECT_TRUE(read_subpaths(subpath_line(1, 1, "16777215"), GeometryCheck::Strict));
  EXPECT_TRUE(read_subpaths(subpath_line(1, 1, "16777216"), GeometryCheck::Lenient));
  EXPECT_FALSE(read_subpaths(subpath_line(1, 1, "inf"), GeometryCheck::Lenient));
  // A segment count far past the bound is refused before anything is reserved.
  EXPECT_FALSE(read_subpaths(wire_line({"1", "0", "0", "0", "18446744073709551615"}), GeometryCheck::Lenient));
  // Form is not relaxed by the lenient check: a capital "L", a doubled "ll", a flag of 2 and a
  // segment without its last coordinate are refused.
  for (const auto& line : {wire_line({"1", "0", "0", "0", "1", "L", "1", "2"}),
                           wire_line({"1", "0", "0", "0", "1", "ll", "1", "2"}),
                           wire_line({"1", "0", "0", "2", "1", "l", "1", "2"}),
                           wire_line({"1", "0", "0", "0", "1", "l", "1"})}) {
    EXPECT_FALSE(read_subpaths(line, GeometryCheck::Lenient)) << testing::PrintToString(line);
  }
}

TEST(ShapeText, ReadsBackAndRefuses) {
  for (const std::string text : {"", "line", "ellipse,0,270,0.5", "polygon,6,10", "star,5,0.5"}) {
    SCOPED_TRACE(text);
    const auto shape = decode_shape(text);
    ASSERT_TRUE(shape);
    EXPECT_EQ(encode_shape(*shape), text);
  }
  // A leading plus is read but not written back, so this text cannot stand in the round-trip table
  // above.
  EXPECT_EQ(encode_shape(*decode_shape("polygon,+6,10")), "polygon,6,10");
  // Parameter counts are exact, so both an extra one ("line,1") and a missing one ("ellipse,0,1")
  // refuse the text, as do a negative count, an unknown word and a wrong capital.
  for (const std::string text : {"line,1", "ellipse,0,1", "polygon,-6,10", "circle,1", "star,5,0.5,1", "Line"}) {
    EXPECT_FALSE(decode_shape(text)) << text;
  }
}

std::optional<domain::Interaction> read_interaction(const std::string& line) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  return decode_interaction(fields);
}

TEST(Interactions, TransitionGroupIsOptionalOnlyForDissolveLeft) {
  // The last line ends at the easing word and is written back that short. Any other pair, even
  // "dissolve" with "right", is written in full, or its direction would be lost.
  const std::string lines[] = {
      wire_line({"click", "navigate", "artboard", kNode, "300", "ease in"}),
      wire_line({"click", "navigate", "scene", kScene, "0", "linear", "dissolve", "right"}),
      wire_line({"hover", "begin", "navigate", "back", "10", "ease out", "push", "up"}),
      wire_line({"press", "end", "open overlay", kNode, "10", "ease in out", "smartAnimate", "left"}),
      wire_line({"after delay", "500", "close overlay", "1", "linear", "instant", "down"}),
      wire_line({"click", "scroll to", kNode, "1", "linear"}),
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    const auto interaction = read_interaction(line);
    ASSERT_TRUE(interaction);
    EXPECT_EQ(encode_interaction(*interaction), line);
  }
  // Compares the parsed number and not the rewritten text, as the plus sign is not part of the
  // value.
  const auto delayed = read_interaction(wire_line({"after delay", "+5", "close overlay", "1", "linear"}));
  ASSERT_TRUE(delayed);
  EXPECT_EQ(std::get<domain::Trigger::AfterDelay>(delayed->trigger.kind).ms, 5u);
  // "push" without a direction shows that the transition group comes as two words or not at all.
  // An artboard target inside an interaction has one id, so the second id lands where the duration
  // is read.
  const std::string refused[] = {
      wire_line({"after delay", "", "close overlay", "1", "linear"}),
      wire_line({"hover", "middle", "close overlay", "1", "linear"}),
      wire_line({"click", "close overlay", "1", "linear", "push"}),
      wire_line({"click", "close overlay", "1", "linear", "slide", "left"}),
      wire_line({"click", "close overlay", "", "linear"}),
      wire_line({"click", "navigate", "artboard", kScene, kNode, "1", "linear"}),
      wire_line({"Click", "close overlay", "1", "linear"}),
  };
  for (const auto& line : refused) EXPECT_FALSE(read_interaction(line)) << testing::PrintToString(line);
}

TEST(Interactions, TargetText) {
  // Unlike inside an interaction, an artboard target here names its scene first and then the node,
  // so one id after "artboard" is too few.
  for (const auto& text : {wire_line({"scene", kScene}), wire_line({"artboard", kScene, kNode})}) {
    const auto target = decode_interaction_target(text);
    ASSERT_TRUE(target);
    EXPECT_EQ(encode_interaction_target(*target), text);
  }
  for (const auto& text : {wire_line({"scene", kScene, kNode}), wire_line({"artboard", kScene}),
                           wire_line({"scene", "0190a0000000700080000000000000003"}), std::string("scene")}) {
    EXPECT_FALSE(decode_interaction_target(text)) << testing::PrintToString(text);
  }
}

TEST(Overrides, ValuesByKeyAndPaths) {
  using K = domain::OverrideKey;
  const std::pair<K, std::string> values[] = {
      {K::Text, "a\\ub"}, {K::Fill, ""}, {K::Fill, "s,1,1,0,0,1"}, {K::Visible, "0"},
      {K::Opacity, "0.5"}, {K::CornerRadius, "1,2,3,4.5"},
  };
  for (const auto& [key, text] : values) {
    SCOPED_TRACE(text);
    const auto value = decode_override_value(key, text);
    ASSERT_TRUE(value);
    // The key is asked of the decoded value, which shows that the text became the kind of override
    // its key called for.
    EXPECT_EQ(value->key(), key);
    EXPECT_EQ(encode_override_value(*value), text);
  }
  // The round trip alone would also pass if neither side touched the escape, so the decoded text
  // is checked for the real US byte.
  EXPECT_EQ(std::get<domain::OverrideValue::Text>(decode_override_value(K::Text, "a\\ub")->kind).text, "a\x1f" "b");
  // A fill must be a present list, a corner radius exactly four values with none negative, and an
  // opacity at most 1.
  const std::pair<K, std::string> refused[] = {
      {K::Fill, "-"},        {K::CornerRadius, "1,2,3"},      {K::CornerRadius, "1,2,3,4,5"},
      {K::CornerRadius, "-"}, {K::CornerRadius, "1,2,-3,4"},  {K::CornerRadius, "1,2,16777216,4"},
      {K::Visible, "true"},  {K::Opacity, "1.5"},
  };
  for (const auto& [key, text] : refused) EXPECT_FALSE(decode_override_value(key, text)) << text;

  for (const auto& line : {wire_line({"1", kNode}), wire_line({"2", kNode, kNode})}) {
    expect_fields_round_trip(line, decode_override_path, encode_override_path);
  }
  // The leading count must lie in the allowed range and be met by the ids that follow: "2" with a
  // single id is refused for the missing one.
  for (const auto& line : {wire_line({"0"}), wire_line({"3", kNode, kNode, kNode}), wire_line({"2", kNode})}) {
    FieldIter fields = split_fields(line, kUnitSeparator);
    EXPECT_FALSE(decode_override_path(fields)) << testing::PrintToString(line);
  }
}

// The length rule a sender checks before it writes a path is the reader's:
// a path it lets through reads back, and the one it refuses names the
// limit and the count given.
TEST(OverrideFields, TheLengthRuleIsTheReadersOwn) {
  // Runs past both edges of the rule: 1 and 2 steps must read back without a refusal, while 0, 3
  // and 4 must be refused by the reader and the sender's check alike.
  for (std::size_t steps = 0; steps <= 4; ++steps) {
    SCOPED_TRACE(steps);
    std::string line = std::to_string(steps);
    for (std::size_t i = 0; i < steps; ++i) line += kUnitSeparator + kNode;
    FieldIter read = split_fields(line, kUnitSeparator);
    EXPECT_EQ(decode_override_path(read).has_value(), !override_path_length_refusal(steps).has_value());
  }
  // The whole sentence is compared, so a change to its wording or to the limit of 2 has to be made
  // here as well.
  EXPECT_EQ(override_path_length_refusal(3).value(),
            "an override path may name at most 2 nodes, and 3 were given; the renderer composites 2 levels of "
            "nesting, so a deeper override would change a node that reaches no canvas");
  EXPECT_TRUE(override_path_length_refusal(0).value().starts_with("name at least one node"));
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
