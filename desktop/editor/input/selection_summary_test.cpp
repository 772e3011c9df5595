// The selection summary of the "sel" event for rotated, mixed and single
// entries.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "editor/input/selection_summary.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fx = scene_draw::testing;

// An entry for `node`: a 100 × 50 rectangle at (x, 0) rotated by `degrees`.
SelectionEntry rotated(const domain::NodeId& node, float x, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0F;
  // The order is a, b, c, d and then the translation. At 30 degrees a is about 0.866 and b is 0.5,
  // from which the summary reads 30 back.
  const base::Affine2 transform{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, 0.0F};
  return SelectionEntry{SelectionEntry::Flat{hit::Hit{transform, node, hit::LocalBounds{0, 0, 100, 50}}}};
}

TEST(SelectionSummary, RotationsWithinAThousandthOfADegreeAreKeptAndOthersGiveZero) {
  fx::SceneFixture fixture;
  const domain::NodeId a = fixture.add(fx::frame(100, 50));
  const domain::NodeId b = fixture.add(fx::frame(100, 50));
  const domain::NodeId c = fixture.add(fx::frame(100, 50));
  struct Case {
    float third;
    float rotation;
  };
  // The third entry is off by 0.0005 degrees, inside the limit of 0.001, and then by a whole
  // degree, outside it.
  for (const Case& k : {Case{30.0005F, 30.0F}, Case{31.0F, 0.0F}}) {
    SCOPED_TRACE(k.third);
    // The first two entries agree, so the outcome hangs on the comparison reaching the last one.
    const auto summary =
        selection_summary(fixture.scene, {rotated(a, 0, 30), rotated(b, 200, 30), rotated(c, 400, k.third)});
    ASSERT_TRUE(summary.has_value());
    EXPECT_NEAR(summary->rotation, k.rotation, 1e-3F);
    EXPECT_EQ(summary->name, "3 selected");
    EXPECT_EQ(summary->kind, "frame");
    EXPECT_EQ(summary->count, 3U);
  }
}

TEST(SelectionSummary, ATextAndAFrameReadMixedAndOneNodeReadsItsOwnBox) {
  fx::SceneFixture fixture;
  const domain::NodeId frame = fixture.add(fx::frame(100, 50));
  const domain::NodeId text = fixture.add(fx::text("Hi", 12));
  // The helper gives both nodes the same 100 × 50 bounds whatever they contain, so the text's own
  // size plays no part.
  const auto both = selection_summary(fixture.scene, {rotated(text, 0, 0), rotated(frame, 200, 0)});
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->kind, "mixed");
  EXPECT_EQ(both->name, "2 selected");
  EXPECT_EQ(both->count, 2U);
  // The boxes span 0 to 100 and 200 to 300; the gap between them belongs to the shared box, which
  // makes 300.
  EXPECT_FLOAT_EQ(both->width, 300.0F);

  // Scaled by 2 across: the box follows the transform.
  SelectionEntry one{SelectionEntry::Flat{
      hit::Hit{base::Affine2{2, 0, 0, 1, 10, 20}, frame, hit::LocalBounds{0, 0, 100, 50}}}};
  // The corner (0, 0) lands on (10, 20). The width is 100 × 2 and the height 50 × 1.
  const auto single = selection_summary(fixture.scene, {one});
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->name, "Frame");
  EXPECT_EQ(single->kind, "frame");
  EXPECT_FLOAT_EQ(single->x, 10.0F);
  EXPECT_FLOAT_EQ(single->y, 20.0F);
  EXPECT_FLOAT_EQ(single->width, 200.0F);
  EXPECT_FLOAT_EQ(single->height, 50.0F);
  EXPECT_FALSE(selection_summary(fixture.scene, {}).has_value());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
