/*
 * Tests the paint rules from the inside out: a gradient alone, then one paint of each kind, then
 * whole lists, then the conversion to plain colours and equality. The builders below return paints
 * that are valid unless their arguments say otherwise, and most tests spoil one value of such a
 * paint and expect the matching answer. The list cases run through both `check_paint_list` and
 * `paints_are_drawable`, so a change to one that the other does not follow shows up here.
 */
#include "domain/paint/paint.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/paint/gradient.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr Rgba opaque_red{1.0F, 0.0F, 0.0F, 1.0F};

// Placement and colours are fixed at valid values, so the positions alone decide the result until
// a test alters another member.
Gradient gradient_with_stops(const std::vector<float>& positions) {
  Gradient gradient{.kind = GradientKind::Linear,
                    .center = {0.5F, 0.5F},
                    .size = {1.0F, 1.0F},
                    .rotation = 0.0F,
                    .stops = {}};
  for (const float position : positions) {
    gradient.stops.push_back(GradientStop{.color = opaque_red, .position = position});
  }
  return gradient;
}

// Yields i / count, so 1 is not reached: 33 positions end at 32/33, still rising and in range,
// which leaves the number of stops as the one reason for that gradient to fail.
std::vector<float> evenly_spaced(std::size_t count) {
  std::vector<float> positions;
  for (std::size_t i = 0; i < count; ++i) {
    positions.push_back(static_cast<float>(i) / static_cast<float>(count));
  }
  return positions;
}

// Takes the number of points apart from the extents so that a case can make them disagree. The
// points all sit at the centre, which is fine because the rule does not ask for distinct
// positions.
Paint mesh(std::uint8_t columns, std::uint8_t rows, std::size_t points) {
  Paint::MeshGradient mesh{.rows = rows, .columns = columns, .points = {}, .enabled = true};
  for (std::size_t i = 0; i < points; ++i) {
    mesh.points.push_back(MeshPoint{.position = {0.5F, 0.5F}, .color = opaque_red});
  }
  return Paint{mesh};
}

// No asset is set and `enabled` keeps its default of true; only the opacity matters to
// `Paint::is_valid`.
Paint image(float opacity) {
  return Paint{Paint::Image{.asset = std::nullopt, .fit = ImageFit::Fill, .opacity = opacity}};
}

Paint solid(Rgba color) { return Paint{Paint::Solid{.color = color, .enabled = true}}; }

TEST(Gradient, IsValidChecksStopsAndPlacement) {
  struct Case {
    std::string name;
    Gradient gradient;
    bool valid;
  };
  Gradient nan_rotation = gradient_with_stops({0.0F, 1.0F});
  nan_rotation.rotation = nan;
  Gradient infinite_size = gradient_with_stops({0.0F, 1.0F});
  infinite_size.size.x = inf;
  Gradient nan_center = gradient_with_stops({0.0F, 1.0F});
  nan_center.center.y = nan;
  // The position rows sit on both sides of each bound: -0.0 passes because it is not less than 0,
  // while -0.1 and 1.001 fail. A single stop is enough, wherever it lies in the range.
  const std::vector<Case> cases = {
      {"no stops", gradient_with_stops({}), false},
      {"one stop", gradient_with_stops({0.3F}), true},
      {"32 stops", gradient_with_stops(evenly_spaced(32)), true},
      {"33 stops", gradient_with_stops(evenly_spaced(33)), false},
      {"equal positions", gradient_with_stops({0.0F, 0.5F, 0.5F, 1.0F}), true},
      {"out of order", gradient_with_stops({0.0F, 0.6F, 0.4F}), false},
      {"negative zero", gradient_with_stops({-0.0F, 1.0F}), true},
      {"below zero", gradient_with_stops({-0.1F, 1.0F}), false},
      {"above one", gradient_with_stops({0.0F, 1.001F}), false},
      {"NaN position", gradient_with_stops({0.0F, nan}), false},
      {"NaN rotation", nan_rotation, false},
      {"infinite size", infinite_size, false},
      {"NaN centre", nan_center, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.gradient.is_valid(), c.valid);
    // Wrapped in a paint, the gradient must get the same answer, since `Paint::is_valid` hands
    // over to `Gradient::is_valid`.
    EXPECT_EQ((Paint{Paint::Gradient{.gradient = c.gradient, .enabled = true}}.is_valid()), c.valid);
  }
}

TEST(Paint, IsValidFollowsTheKindsRule) {
  struct Case {
    std::string name;
    Paint paint;
    bool valid;
  };
  // `std::get` is copied from here, so each of these four starts as its own valid 2 by 2 mesh and
  // has one point spoiled.
  Paint::MeshGradient outside_point = std::get<Paint::MeshGradient>(mesh(2, 2, 4).kind);
  // An x of 1 lies on the edge and is allowed; the y of 1.5 is what fails.
  outside_point.points[3].position = {1.0F, 1.5F};
  Paint::MeshGradient negative_point = std::get<Paint::MeshGradient>(mesh(2, 2, 4).kind);
  negative_point.points[0].position = {-0.25F, 0.5F};
  Paint::MeshGradient nan_point = std::get<Paint::MeshGradient>(mesh(2, 2, 4).kind);
  nan_point.points[1].position = {nan, 0.5F};
  Paint::MeshGradient bright_point = std::get<Paint::MeshGradient>(mesh(2, 2, 4).kind);
  bright_point.points[2].color.green = 1.5F;
  // The meshes of 5 columns and of 1 row carry the matching 10 and 2 points, so the extent is at
  // fault and not the count. The mesh of 2x3 with 5 points is the reverse: good extents, one point
  // short.
  const std::vector<Case> cases = {
      // A solid paint's colour is the list checks' business.
      {"solid out of range", solid({1.5F, 0.0F, 0.0F, 1.0F}), true},
      {"mesh 2x3 with 6 points", mesh(2, 3, 6), true},
      {"mesh 2x3 with 5 points", mesh(2, 3, 5), false},
      {"mesh 4x4", mesh(4, 4, 16), true},
      {"mesh of 5 columns", mesh(5, 2, 10), false},
      {"mesh of 1 row", mesh(2, 1, 2), false},
      {"mesh point outside", Paint{outside_point}, false},
      {"mesh point negative", Paint{negative_point}, false},
      {"mesh point NaN", Paint{nan_point}, false},
      {"mesh colour too bright", Paint{bright_point}, false},
      {"image opacity 1", image(1.0F), true},
      {"image opacity 0", image(0.0F), true},
      {"image opacity 1.0001", image(1.0001F), false},
      {"image opacity NaN", image(nan), false},
      {"image opacity negative", image(-0.5F), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.paint.is_valid(), c.valid);
  }
}

TEST(Paint, OneIsASingleEnabledSolid) {
  const std::vector<Paint> paints = Paint::one(opaque_red);
  // Ends the test on a wrong size, before `paints[0]` is read from a list that may be empty.
  ASSERT_EQ(paints.size(), 1U);
  EXPECT_EQ(paints[0], solid(opaque_red));
  EXPECT_TRUE(paints[0].enabled());
}

// Each case runs through both list checks, which must agree on what passes.
TEST(PaintList, ChecksColoursThenStructure) {
  const Rgba too_bright{1.5F, 0.0F, 0.0F, 1.0F};
  Gradient bright_stop = gradient_with_stops({0.0F, 1.0F});
  bright_stop.stops[1].color.alpha = 2.0F;
  // A stop colour out of range in a gradient that is also out of order: the
  // colour is reported first.
  Gradient bright_and_unordered = gradient_with_stops({0.7F, 0.2F});
  bright_and_unordered.stops[0].color.blue = nan;
  Paint::MeshGradient bright_mesh = std::get<Paint::MeshGradient>(mesh(2, 2, 4).kind);
  // This mesh fails `Paint::is_valid` as well, so expecting the colour message for it pins the
  // order of the two checks.
  bright_mesh.points[0].color.red = -0.1F;

  const std::string colour = "a colour is not a number a document may hold";
  // The index counts from 0. The wording speaks of a gradient whatever the kind, so an image of
  // opacity 2 in second place is expected to give "paint 1 is a gradient ...".
  const auto unresolvable = [](int index) {
    return "paint " + std::to_string(index) +
           " is a gradient this build cannot resolve: it needs finite placement and 1..=32 "
           "stops at non-decreasing positions in 0..=1";
  };
  struct Case {
    std::string name;
    std::vector<Paint> paints;
    std::string message;  // empty: accepted
  };
  // Colour goes before structure within one paint, not across the list: a 2 by 2 mesh with 3
  // points at index 0 is reported although the paint after it has a channel of 1.5.
  const std::vector<Case> cases = {
      {"empty list", {}, ""},
      {"valid paints", {solid(opaque_red), image(0.5F), mesh(3, 2, 6)}, ""},
      {"solid channel of 1.5", {solid(too_bright)}, colour},
      {"valid solid then image of opacity 2", {solid(opaque_red), image(2.0F)}, unresolvable(1)},
      {"stop colour", {Paint{Paint::Gradient{.gradient = bright_stop, .enabled = true}}}, colour},
      {"colour before structure",
       {Paint{Paint::Gradient{.gradient = bright_and_unordered, .enabled = true}}},
       colour},
      {"mesh point colour", {solid(opaque_red), Paint{bright_mesh}}, colour},
      {"first failing paint decides", {mesh(2, 2, 3), solid(too_bright)}, unresolvable(0)},
      {"unordered stops at 2",
       {solid(opaque_red), image(1.0F),
        Paint{Paint::Gradient{.gradient = gradient_with_stops({0.5F, 0.1F}), .enabled = true}}},
       unresolvable(2)},
      {"disabled paints are checked too",
       {Paint{Paint::Solid{.color = too_bright, .enabled = false}}},
       colour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_paint_list(c.paints);
    // An empty message stands for acceptance, so the same column gives the expected answer of the
    // check that returns only true or false.
    EXPECT_EQ(paints_are_drawable(c.paints), c.message.empty());
    if (c.message.empty()) {
      EXPECT_TRUE(checked.has_value());
      continue;
    }
    // Leaves the test when the list was accepted after all, because `error()` may be read only
    // when there is no value.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message(), c.message);
  }
}

TEST(PaintList, UnresolvableCarriesIndexAndStopLimit) {
  const std::vector<Paint> paints = {solid(opaque_red), image(2.0F)};
  const auto checked = check_paint_list(paints);
  ASSERT_FALSE(checked.has_value());
  // Compares the payload and not the text: 1 is the image's place in the list, and 32 is
  // `Gradient::max_stops`, which is passed along even though an image has no stops.
  EXPECT_EQ(checked.error(), SceneError(SceneError::UnresolvableGradient{1, 32}));
}

// The stored forms keep a list of enabled solid paints as plain colours.
TEST(SolidPaintColors, AnswersColoursOnlyForEnabledSolidPaints) {
  const Rgba blue{0.0F, 0.0F, 1.0F, 0.5F};
  struct Case {
    std::string name;
    std::vector<Paint> paints;
    std::optional<std::vector<Rgba>> colors;
  };
  // An empty list gives an empty vector, which differs from `std::nullopt`; the latter means that
  // some paint cannot be kept as a plain colour.
  const std::vector<Case> cases = {
      {"empty", {}, std::vector<Rgba>{}},
      {"enabled solids", {solid(opaque_red), solid(blue)}, std::vector<Rgba>{opaque_red, blue}},
      {"one disabled",
       {solid(opaque_red), Paint{Paint::Solid{.color = blue, .enabled = false}}},
       std::nullopt},
      {"a gradient among them",
       {Paint{Paint::Gradient{.gradient = gradient_with_stops({0.0F}), .enabled = true}},
        solid(opaque_red)},
       std::nullopt},
      {"an image", {image(1.0F)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(solid_paint_colors(c.paints), c.colors);
    if (c.colors) {
      // Going back must restore the same paints. This holds because colours are given only when
      // every paint is solid and enabled, and `solid_paints` makes just such paints.
      EXPECT_EQ(solid_paints(*c.colors), c.paints);
    }
  }
}

// Paints, paint lists and strokes compare member by member with IEEE
// floats: no tolerance, no normalisation, order kept.
TEST(PaintEquality, ComparesEveryMemberByValueInOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Paint red = Paint::one({1, 0, 0, 1}).front();
  const Paint blue = Paint::one({0, 0, 1, 1}).front();
  const Paint holding_nan = Paint::one({nan, 0, 0, 1}).front();
  const Paint plus_zero = Paint::one({0.0F, 0, 0, 1}).front();
  const Paint minus_zero = Paint::one({-0.0F, 0, 0, 1}).front();
  const Paint no_asset{Paint::Image{}};
  // A default `AssetId` still fills the optional, so this image differs from one with no asset at
  // all.
  const Paint with_asset{Paint::Image{AssetId{}, ImageFit::Stretch, 1.0F, true}};
  Stroke dashed = Stroke::solid({0, 0, 0, 1}, 1);
  dashed.dashes = {4, 2};
  Stroke other_dash = dashed;
  other_dash.dashes = {4, 3};

  EXPECT_FALSE(holding_nan == holding_nan);  // a NaN never equals itself
  EXPECT_EQ(plus_zero, minus_zero);
  // The same two paints in swapped places, so position alone makes the lists differ.
  EXPECT_NE((std::vector<Paint>{red, blue}), (std::vector<Paint>{blue, red}));
  EXPECT_NE(no_asset, with_asset);
  EXPECT_EQ(no_asset, Paint{Paint::Image{}});
  EXPECT_NE(dashed, other_dash);
  EXPECT_EQ(dashed, Stroke(dashed));
}

}  // namespace
}  // namespace florn::domain
