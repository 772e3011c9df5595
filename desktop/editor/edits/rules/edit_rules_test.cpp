/*
 * Checks the rules against small hand-made nodes, scenes and path requests. The grouping and path
 * tests run tables of cases, where a trace label tells which row failed; the others state their
 * expectations one by one. Several limits are tried from both sides, the last value that passes
 * next to the first that fails, so moving such a limit by one breaks a row.
 */
#include "editor/edits/rules/edit_rules.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window::rules {
namespace FLORN_UNIT {

using domain::NodeId;
namespace draw = scene_draw::testing;

// Starts from a 10 by 10 frame and changes nothing but the sizing modes, so a refusal can be put
// down to those modes.
domain::Node sized(domain::SizingMode width, domain::SizingMode height) {
  domain::Node node = draw::frame(10, 10);
  node.sizing.width.mode = width;
  node.sizing.height.mode = height;
  return node;
}

TEST(EditRules, LayoutSizedNodesRefuseResizingNamingTheFirstAxis) {
  using M = domain::SizingMode;
  const NodeId id = NodeId::fresh();
  const std::string prefix = fmt::format("node {}'s ", id);
  const std::string suffix = " and comes from the layout; set it to fixed sizing first";
  // Neither axis is fixed here, yet just the width is named: it is tested first and the answer
  // stops there.
  EXPECT_EQ(layout_size_refusal(id, sized(M::Fill, M::Hug)), prefix + "width is fill" + suffix);
  EXPECT_EQ(layout_size_refusal(id, sized(M::Hug, M::Fixed)), prefix + "width is hug" + suffix);
  EXPECT_EQ(layout_size_refusal(id, sized(M::Fixed, M::Hug)), prefix + "height is hug" + suffix);
  EXPECT_EQ(layout_size_refusal(id, sized(M::Fixed, M::Fixed)), std::nullopt);
}

TEST(EditRules, GroupedNodesTakeTheirParentsOrderAndStrangersComeLast) {
  draw::SceneFixture fixture;
  // Added to the root in the order a, b, c, which is the order the siblings must come back in.
  const NodeId a = fixture.add(draw::group());
  const NodeId b = fixture.add(draw::group());
  const NodeId c = fixture.add(draw::group());
  // As a child of a, inner is a stranger when the first node sits under the root. When inner
  // itself comes first, a becomes the parent, and c and a are the strangers.
  const NodeId inner = fixture.add(draw::group(), a);
  const NodeId missing = NodeId::fresh();
  struct Case {
    const char* label;
    std::vector<NodeId> given, grouped;
  };
  const std::vector<Case> cases = {
      {"siblings", {c, a, b}, {a, b, c}},
      {"a node of another parent last", {c, inner, a}, {a, c, inner}},
      {"strangers keep their order", {b, missing, inner, a}, {a, b, missing, inner}},
      {"the first under another parent", {inner, c, a}, {inner, c, a}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    EXPECT_EQ(grouping_order(fixture.scene, each.given), each.grouped);
  }
}

TEST(EditRules, PathAuthoringBounds) {
  const auto line = [](float x, float y) { return domain::Segment{domain::Segment::Line{{x, y}}}; };
  const auto subpath = [&](std::size_t segments) {
    // start keeps its default, so the rows that must pass rely on that default being in range.
    domain::Subpath made;
    for (std::size_t i = 0; i < segments; ++i) made.segments.push_back(line(1, 1));
    return made;
  };
  const auto many = [&](std::size_t count, std::size_t segments) {
    return std::vector<domain::Subpath>(count, subpath(segments));
  };
  // One control point alone reaches 1000000 while the other points are small, so a check of end
  // points alone would wrongly pass this row.
  domain::Subpath cubic_far = subpath(0);
  cubic_far.segments.push_back(domain::Segment{domain::Segment::Cubic{{0, 0}, {1000000, 0}, {1, 1}}});
  // Both values are exact as floats and just under the limit in magnitude, so the negative side is
  // covered too.
  domain::Subpath quadratic_near = subpath(0);
  quadratic_near.segments.push_back(domain::Segment{domain::Segment::Quadratic{{999999, -999999}, {1, 1}}});
  domain::Subpath nan_start = subpath(1);
  nan_start.start.x = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    std::vector<domain::Subpath> subpaths;
    float x;
    std::string name;
    bool passes;
  };
  // 64 subpaths of 16 segments make 1024, so the first row sits on both limits at once.
  const std::vector<Case> cases = {
      {"64 subpaths and 1024 segments", many(64, 16), 0, "Path", true},
      {"65 subpaths", many(65, 1), 0, "Path", false},
      {"no subpath", {}, 0, "Path", false},
      {"an empty subpath", {subpath(1), subpath(0)}, 0, "Path", false},
      {"1025 segments", {subpath(1024), subpath(1)}, 0, "Path", false},
      {"a control point at 1000000", {cubic_far}, 0, "Path", false},
      {"points just inside", {quadratic_near}, -999999, "Path", true},
      {"a NaN start", {nan_start}, 0, "Path", false},
      {"a position at 1000000", {subpath(1)}, 1000000, "Path", false},
      {"a name of 256 characters", {subpath(1)}, 0, std::string(256, 'n'), true},
      {"a name of 257 characters", {subpath(1)}, 0, std::string(257, 'n'), false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    // y is 0 in every row; the position is varied through x alone.
    EXPECT_EQ(path_request_in_bounds(each.subpaths, each.x, 0, each.name), each.passes);
  }
}

TEST(EditRules, CornerRadiiAndProportionalResizingPerSelection) {
  const domain::Node frame = draw::frame(10, 20);
  const domain::Node group = draw::group();
  // The zero width is the smaller side and fails the size test, although the height is 10.
  const domain::Node flat = draw::frame(0, 10);
  const domain::Node hugging = sized(domain::SizingMode::Hug, domain::SizingMode::Fixed);
  using Nodes = std::vector<const domain::Node*>;
  EXPECT_TRUE(corner_radius_supported(Nodes{&frame}));
  // One unsuitable node, or a null, is enough to refuse the whole selection.
  EXPECT_FALSE(corner_radius_supported(Nodes{&frame, &group}));
  EXPECT_FALSE(corner_radius_supported(Nodes{&frame, nullptr}));
  EXPECT_TRUE(proportional_resizing_supported(Nodes{&frame}));
  EXPECT_FALSE(proportional_resizing_supported(Nodes{&flat}));
  EXPECT_FALSE(proportional_resizing_supported(Nodes{&frame, &hugging}));
  EXPECT_FALSE(proportional_resizing_supported(Nodes{&group}));
  EXPECT_FALSE(proportional_resizing_supported(Nodes{nullptr}));
}

TEST(EditRules, DashCountsGrowWithOnesAndStopAtSixteen) {
  EXPECT_EQ(resized_dashes({4, 2}, 4), (std::vector<float>{4, 2, 1, 1}));
  EXPECT_EQ(resized_dashes({4, 2, 3, 5}, 1), (std::vector<float>{4}));
  // 16 is the last count accepted and 17 the first one refused.
  EXPECT_EQ(resized_dashes({4}, 16)->size(), 16U);
  EXPECT_EQ(resized_dashes({4, 2}, 17), std::nullopt);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::rules
