/*
 * Drives the four appearance setters against a `SetterScene`, which holds nodes of several kinds
 * to aim at. Accepted edits are checked by their answer, the value they replaced, and in places by
 * the payload they leave. Refused edits go through `expect_refused`, which gets a copy of the
 * scene taken before the call, the scene after it, the answer and the exact message. Several cases
 * break two rules at once, so the expected message also fixes the order in which the rules are
 * checked.
 */
#include "domain/scene/appearance_setters.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::expect_refused;
using internal::testing::SetterScene;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Rgba kRed{1.0F, 0.0F, 0.0F, 1.0F};

// A frame and a path both take this stroke as it stands, so when a test changes a field the
// refusal can be put down to that change.
Stroke plain(float width = 1.0F) { return Stroke::solid(kRed, width); }

Paint image_paint() { return Paint{Paint::Image{}}; }

TEST(AppearanceSetters, FillOnlyOnFramesAndPaths) {
  SetterScene s;
  const std::vector<Paint> red = Paint::one(kRed);
  // The answer is the replaced fill: the frame starts out white, the path below with no fill at
  // all.
  EXPECT_EQ(set_fill(s.scene, s.frame, red), Paint::one(Rgba{1.0F, 1.0F, 1.0F, 1.0F}));
  EXPECT_EQ(set_fill(s.scene, s.path, red), std::vector<Paint>{});
  EXPECT_EQ(s.payload<Path>(s.path).fill, red);

  // Taken after the accepted edits, so the refusals are compared with the scene those edits left.
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_fill(s.scene, s.text, red), "a text node does not store a fill");
  // An empty list has no paint to judge, so this refusal comes from the node's kind alone.
  expect_refused(before, s.scene, set_fill(s.scene, s.image, {}), "a image node does not store a fill");
  // The paints are judged first, whatever the node.
  expect_refused(before, s.scene, set_fill(s.scene, s.text, Paint::one(Rgba{2.0F, 0.0F, 0.0F, 1.0F})),
                 "a colour is not a number a document may hold");
}

// The cases aim at an id that is not in the scene, so a message about the value shows that values
// are judged before the lookup.
TEST(AppearanceSetters, StrokeValuesAreCheckedBeforeTheNode) {
  SetterScene s;
  const NodeId missing = NodeId::fresh();
  Stroke dashed = plain();
  // Runs of 1 each, so it is their number that is refused, not a length.
  dashed.dashes = std::vector<float>(17, 1.0F);
  Stroke zero_dashes = plain();
  // The runs add up to nothing; a pattern needs a run with a length.
  zero_dashes.dashes = {0.0F, 0.0F};
  Stroke loose_offset = plain();
  loose_offset.dashes = {2.0F};
  // The single run is valid; a bad offset alone is reported as a bad dash pattern.
  loose_offset.dash_offset = kNaN;
  Stroke low_mitre = plain();
  low_mitre.miter_limit = 0.5F;
  Stroke bad_paint = plain();
  bad_paint.paints = Paint::one(Rgba{0.0F, -1.0F, 0.0F, 1.0F});
  struct Case {
    std::string name;
    std::vector<Stroke> strokes;
    std::string message;
  };
  // In the case `width` the bad stroke comes second, so a check of the first stroke alone would
  // not pass.
  const std::vector<Case> cases{
      {"nine", std::vector<Stroke>(9, plain()),
       fmt::format("node {} was given 9 strokes and a node may stack at most 8", missing)},
      {"width", {plain(), plain(-1.0F)}, "a stroke width is not a number a document may hold"},
      {"width NaN", {plain(kNaN)}, "a stroke width is not a number a document may hold"},
      {"paint", {bad_paint}, "a colour is not a number a document may hold"},
      {"mitre", {low_mitre}, "a mitre limit is not a number a document may hold"},
      {"17 runs", {dashed}, "a dash pattern is not a number a document may hold"},
      {"no run with a length", {zero_dashes}, "a dash pattern is not a number a document may hold"},
      {"offset", {loose_offset}, "a dash pattern is not a number a document may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_strokes(s.scene, missing, c.strokes), c.message);
  }
  const Scene before = s.scene;
  // Eight valid strokes pass the value checks, so the lookup finally answers. With the refused
  // nine above, this pins the limit from both sides.
  expect_refused(before, s.scene, set_strokes(s.scene, missing, std::vector<Stroke>(8, plain())),
                 fmt::format("node {} is not in this scene", missing.debug()));
}

TEST(AppearanceSetters, RingStrokesMustBePlain) {
  SetterScene s;
  Stroke round_cap = plain();
  round_cap.cap = StrokeCap::Round;
  Stroke round_join = plain();
  round_join.join = StrokeJoin::Round;
  Stroke mitre_10 = plain();
  mitre_10.miter_limit = 10.0F;
  Stroke dashed_bevel = plain();
  dashed_bevel.dashes = {4.0F, 2.0F};
  // Two ring rules are broken at once; the expected message names the dash pattern, so dashes are
  // checked before joins.
  dashed_bevel.join = StrokeJoin::Bevel;
  Stroke offset_only = plain();
  // There are no dashes to shift here, yet the offset alone counts as a dash pattern.
  offset_only.dash_offset = 1.0F;
  Stroke image_second = plain();
  // The solid paint stays at index 0, so the image is paint 1, the index the message must name.
  image_second.paints.push_back(image_paint());
  const auto ring = [](std::string_view kind, std::string_view detail) {
    return fmt::format(
        "a {} node draws its stroke as an analytic ring, which cannot draw {} and permanently will not: a closed "
        "rounded box has no contour end for a cap to sit on, and no corner a join could change. Only a path node "
        "carries stroke detail, so draw this shape as a closed path instead, which does draw all of it",
        kind, detail);
  };
  struct Case {
    std::string name;
    NodeId node;
    std::vector<Stroke> strokes;
    std::string message;
  };
  // The two group cases differ in what they reach: a round cap is stopped by the ring rules, while
  // an empty list has no stroke for them to reject and so arrives at the kind rule.
  const std::vector<Case> cases{
      {"round cap", s.frame, {plain(), round_cap}, ring("frame", "a cap style")},
      {"round join", s.image, {round_join}, ring("image", "a join style")},
      {"own mitre", s.instance, {mitre_10}, ring("scene instance", "a mitre limit of its own")},
      {"dashes before join", s.frame, {dashed_bevel}, ring("frame", "a dash pattern")},
      {"dash offset", s.frame, {offset_only}, ring("frame", "a dash pattern")},
      {"image paint", s.frame, {image_second},
       "paint 1 is an Image paint, which a frame node cannot draw as a stroke"},
      // The ring rules answer before the kind rule.
      {"group round cap", s.group, {round_cap}, ring("group", "a cap style")},
      {"group", s.group, {}, "a group node does not store a stroke"},
      {"text", s.text, {plain()}, "a text node does not store a stroke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_strokes(s.scene, c.node, c.strokes), c.message);
  }
  EXPECT_TRUE(set_strokes(s.scene, s.frame, std::vector<Stroke>(8, plain())).has_value());
  // Needs the eight strokes set by the line above: the empty list clears them, and they come back
  // as the previous value.
  EXPECT_EQ(set_strokes(s.scene, s.frame, {}), std::vector<Stroke>(8, plain()));
}

TEST(AppearanceSetters, PathStrokesNeedCentredDashesAndClosedContours) {
  SetterScene s;
  // A single line from (0, 0) to (5, 5) that is not closed. The fixture's own path cannot stand
  // in, as it accepts an inside stroke below.
  const NodeId open_path = internal::testing::add(
      s.scene, internal::testing::node_with(NodeData{internal::testing::path_over(
                   {Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {5, 5}}, false)})}));
  Stroke inside = plain();
  inside.alignment = StrokeAlignment::Inside;
  Stroke dashed_outside = plain();
  dashed_outside.alignment = StrokeAlignment::Outside;
  // Breaks two rules on the open path, dashes off centre and an outside stroke on an open contour;
  // the dash rule is expected to answer first.
  dashed_outside.dashes = {3.0F};
  Stroke round_cap = plain();
  round_cap.cap = StrokeCap::Round;
  round_cap.paints = {image_paint()};

  const Scene before = s.scene;
  expect_refused(before, s.scene, set_strokes(s.scene, open_path, {dashed_outside}),
                 fmt::format("a dashed stroke is cut from the contour and stroked down its middle, so it needs "
                             "the center alignment; node {} asked for Outside",
                             open_path));
  // The centred stroke in front is fine on an open contour, so it is the second stroke that gets
  // the list refused.
  expect_refused(before, s.scene, set_strokes(s.scene, open_path, {plain(), inside}),
                 fmt::format("a Inside stroke needs every contour closed, and subpath 0 of node {} is open; "
                             "close it, or use a center-aligned stroke",
                             open_path));
  // A path draws caps, joins and image paints; closed contours take inside strokes.
  EXPECT_TRUE(set_strokes(s.scene, open_path, {round_cap}).has_value());
  EXPECT_TRUE(set_strokes(s.scene, s.path, {inside}).has_value());
  EXPECT_EQ(s.payload<Path>(s.path).strokes, std::vector<Stroke>{inside});
}

TEST(AppearanceSetters, CornerRadiusIsFiniteAndNotNegative) {
  SetterScene s;
  // Minus zero compares equal to zero, so it is not below zero, and a million shows that no upper
  // bound applies.
  EXPECT_EQ(set_corner_radius(s.scene, s.frame, {0, 0, 1000000, -0.0F}), CornerRadius{});
  EXPECT_EQ(set_corner_radius(s.scene, s.image, {1, 2, 3, 4}), CornerRadius{});
  EXPECT_EQ(s.payload<Image>(s.image).corner_radius, (CornerRadius{1, 2, 3, 4}));
  // NaN compares false with everything, so a test for values below zero would miss it; the rule
  // that a radius is finite catches it.
  for (const float refused : {-1.0F, kNaN}) {
    SCOPED_TRACE(refused);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_corner_radius(s.scene, s.frame, {0, refused, 0, 0}),
                   "a corner radius is not a number a document may hold");
  }
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_corner_radius(s.scene, s.path, {}), "a path node does not store a corner radius");
}

TEST(AppearanceSetters, ContentClippingOnlyOnFrames) {
  SetterScene s;
  // The `true` is the previous value, since the frame starts out clipping; it does not stand for
  // success.
  EXPECT_EQ(set_clips_content(s.scene, s.frame, false), true);
  EXPECT_FALSE(s.payload<Frame>(s.frame).clips_content);
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_clips_content(s.scene, s.group, true),
                 "a group node does not store content clipping");
}

}  // namespace
}  // namespace florn::domain
