/*
 * Pins down the exact text the layout writers produce, what the readers accept, and the messages
 * they refuse with. Payload records are read in the Buffered context and node-level ones (sizing,
 * axes, constraints) in the Tree context, because the two word some refusals differently. Expected
 * texts list their members alphabetically, whatever order the writer pushed them in.
 */
#include "infrastructure/format/layout_json.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::AutoLayout;
using domain::AxisSizing;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

TEST(LayoutJson, AutoLayoutWritesOnlyWhatDiffersAndReadsItBack) {
  AutoLayout left_padded;
  left_padded.padding.left = 8.0F;
  // The four edges carry different values, so an edge written or read under the wrong name shows
  // up in the comparison.
  AutoLayout everything{domain::LayoutDirection::Vertical, 4.5F, {1.0F, 2.0F, 3.0F, 4.0F},
                        domain::PrimaryAlign::SpaceBetween, domain::CrossAlign::Stretch, true};
  // The sign of the zero is lost on purpose: the gap is left out, comes back as 0.0, and still
  // equals the original because -0.0 == 0.0.
  AutoLayout negative_zero_gap;
  negative_zero_gap.gap = -0.0F;
  struct Case {
    AutoLayout layout;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {AutoLayout{}, "{}"},
      {negative_zero_gap, "{}"},
      {left_padded, R"({"padding":{"bottom":0.0,"left":8.0,"right":0.0,"top":0.0}})"},
      {everything,
       R"({"cross":"stretch","direction":"vertical","gap":4.5,"padding":{"bottom":3.0,"left":4.0,"right":2.0,)"
       R"("top":1.0},"primary":"spaceBetween","wrap":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(compact(auto_layout_to_json_value(c.layout)), c.expected);
    // The expected text is read, not the writer's output, so a fault in the writer cannot hide one
    // in the reader.
    auto read = read_from(c.expected, auto_layout_reader(), Context::Buffered);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.layout);
  }
}

TEST(LayoutJson, CornerRadiiAreAlwaysWholeAndSizingOnlyWhereItDiffers) {
  EXPECT_EQ(compact(corner_radius_to_json_value({})),
            R"({"bottomLeft":0.0,"bottomRight":0.0,"topLeft":0.0,"topRight":0.0})");
  // The distinct numbers fix the array order: top left, top right, bottom right, bottom left.
  auto radius = read_from("[1, 2, 3, 4]", corner_radius_reader(), Context::Buffered);
  ASSERT_TRUE(radius);
  EXPECT_EQ(*radius, (domain::CornerRadius{1.0F, 2.0F, 3.0F, 4.0F}));
  EXPECT_TRUE(corner_radius_is_zero({-0.0F, 0.0F, 0.0F, 0.0F}));
  EXPECT_FALSE(corner_radius_is_zero({std::nanf(""), 0.0F, 0.0F, 0.0F}));

  struct Case {
    domain::Sizing sizing;
    std::string expected;
  };
  // In the last row the mode is fixed, but the limits alone make the width worth writing. Its min
  // of 10 lies above its max of 5, and both must survive the round trip unchanged.
  const std::vector<Case> cases = {
      {{}, "{}"},
      {{AxisSizing{domain::SizingMode::Fill, {}, {}}, {}}, R"({"sizing":{"width":{"mode":"fill"}}})"},
      {{{}, AxisSizing{domain::SizingMode::Hug, {}, {}}}, R"({"sizing":{"height":{"mode":"hug"}}})"},
      {{AxisSizing{domain::SizingMode::Fixed, 10.0F, 5.0F}, {}}, R"({"sizing":{"width":{"max":5.0,"min":10.0}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    json::Value::Object object;
    sizing_member_to_json(object, c.sizing);
    EXPECT_EQ(compact(json::Value::object(std::move(object))), c.expected);
    // The default sizing leaves no "sizing" member behind, so the find below would have nothing to
    // dereference.
    if (c.expected == "{}") continue;
    // sizing_reader reads the inner object, so that is cut out of the enclosing one and turned
    // back into text first.
    auto read = read_from(compact(*testing::value_of(c.expected).find("sizing")), sizing_reader(), Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.sizing);
  }
  json::Value::Object object;
  // One anchor is at start and the other is not, so the group is written with the vertical member
  // alone.
  constraints_member_to_json(object, {domain::Anchor::Start, domain::Anchor::End});
  EXPECT_EQ(compact(json::Value::object(std::move(object))), R"({"constraints":{"vertical":"end"}})");
}

TEST(LayoutJson, ReadersRefuseWithTheirRecordNames) {
  struct Case {
    std::string label;
    std::string outcome;
    std::string expected;
  };
  // The readers run while this table is being built; the loop below only compares strings, and
  // "ok" stands for an accepted input. Several rows come in pairs. [] is a valid layout because
  // all its members have defaults, whereas a padding of three elements is refused. The axis array
  // of two elements passes since its max may be cut off, but four elements are one too many. A
  // surplus element is reported as "4 elements in sequence" for padding and as "fewer elements in
  // array" for an axis.
  const Case cases[] = {
      {"padding 8", outcome(R"({"padding": 8})", auto_layout_reader(), Context::Buffered),
       "invalid type: integer `8`, expected struct Padding"},
      {"padding top only", outcome(R"({"padding": {"top": 1}})", auto_layout_reader(), Context::Buffered),
       "missing field `right`"},
      {"padding short", outcome("[1, 2, 3]", padding_reader(), Context::Buffered),
       "invalid length 3, expected struct Padding with 4 elements"},
      {"padding long", outcome("[1, 2, 3, 4, 5]", padding_reader(), Context::Buffered),
       "invalid length 5, expected 4 elements in sequence"},
      {"layout [1]", outcome("[1]", auto_layout_reader(), Context::Buffered),
       "invalid type: integer `1`, expected string or map"},
      {"layout []", outcome("[]", auto_layout_reader(), Context::Buffered), "ok"},
      {"layout of 7", outcome(R"(["vertical", 0, [0, 0, 0, 0], "start", "start", false, 1])", auto_layout_reader(),
                              Context::Buffered),
       "invalid length 7, expected 6 elements in sequence"},
      {"gap null", outcome(R"({"gap": null})", auto_layout_reader(), Context::Buffered),
       "invalid type: null, expected f32"},
      {"cross", outcome(R"({"cross": "middle"})", auto_layout_reader(), Context::Buffered),
       "unknown variant `middle`, expected one of `start`, `center`, `end`, `stretch`"},
      {"radius 4", outcome("4", corner_radius_reader(), Context::Buffered),
       "invalid type: integer `4`, expected struct CornerRadius"},
      {"radius three", outcome(R"({"topLeft": 1, "topRight": 1, "bottomRight": 1})", corner_radius_reader(),
                               Context::Buffered),
       "missing field `bottomLeft`"},
      {"axis null max", outcome(R"({"mode": "hug", "max": null})", axis_sizing_reader(), Context::Tree), "ok"},
      {"axis min above max", outcome(R"({"min": 10, "max": 5})", axis_sizing_reader(), Context::Tree), "ok"},
      {"axis array", outcome(R"(["fill", null])", axis_sizing_reader(), Context::Tree), "ok"},
      {"axis long", outcome(R"(["fill", 1, 2, 3])", axis_sizing_reader(), Context::Tree),
       "invalid length 4, expected fewer elements in array"},
      {"axis min text", outcome(R"({"min": "10"})", axis_sizing_reader(), Context::Tree),
       "invalid type: string \"10\", expected f32"},
      {"axis mode unit", outcome(R"({"mode": {"fill": {}}})", axis_sizing_reader(), Context::Tree),
       "invalid type: map, expected unit"},
      {"axis null", outcome(R"({"width": null})", sizing_reader(), Context::Tree),
       "invalid type: unit value, expected struct AxisSizing"},
      {"anchor", outcome(R"({"vertical": "bottom"})", constraints_reader(), Context::Tree),
       "unknown variant `bottom`, expected one of `start`, `end`, `center`, `stretch`, `scale`"},
  };
  // The label goes into the trace because the table keeps the outcome and not the input text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.outcome, c.expected);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
