/*
 * Checks snapping with small boxes whose expected positions can be worked out by hand. The first
 * two tests call resolve alone; the others go through snap_box, which adds gaps, container edges
 * and rounding. Boxes are written as minimum x, minimum y, maximum x, maximum y. Candidates are
 * often placed far away on one axis, so that only the other axis can match.
 */
#include "renderer/interaction/selection/snap.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace florn::renderer::selection::snap {
namespace FLORN_UNIT {

TEST(Snap, ResolvesEachAxisToTheNearestFeature) {
  // Its features are 0, 5 and 10 on both axes, and the distances in the cases are counted from
  // these.
  const domain::Bounds moving{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::vector<domain::Bounds> candidates;
    float threshold;
    domain::Bounds snapped;
    std::optional<SnapGuide> x_guide;
    std::optional<SnapGuide> y_guide;
  };
  // In the first case 16 − 10 = 6 just meets the threshold, while 16.5 misses it by half a unit.
  // In the tie, 13 − 10 and −3 − 0 are both 3 units, so list order decides.
  const Case cases[] = {
      {"one threshold away snaps", {{16, 100, 30, 120}}, 6, {6, 0, 16, 10}, SnapGuide{16, 2, 0}, std::nullopt},
      {"beyond the threshold", {{16.5F, 100, 30, 120}}, 6, {0, 0, 10, 10}, std::nullopt, std::nullopt},
      {"the earlier candidate wins a tie",
       {{13, 50, 20, 60}, {-5, 70, -3, 80}},
       6,
       {3, 0, 13, 10},
       SnapGuide{13, 2, 0},
       std::nullopt},
      // The moving minimum edge to the candidate's (d = −4) ties with the
      // moving maximum edge to the candidate's centre (d = 4): the minimum
      // edge is tried first.
      {"the minimum edge beats later features", {{-4, 50, 32, 60}}, 6, {-4, 0, 6, 10}, SnapGuide{-4, 0, 0},
       std::nullopt},
      {"each axis has its own guide",
       {{40, 12, 50, 20}},
       3,
       {0, 2, 10, 12},
       std::nullopt,
       SnapGuide{12, 2, 0}},
      {"a zero threshold snaps exact matches only", {{10, 10.5F, 20, 30}}, 0, {0, 0, 10, 10}, SnapGuide{10, 2, 0},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SnapResult result = resolve(moving, c.candidates, c.threshold);
    EXPECT_EQ(result.snapped, c.snapped);
    ASSERT_TRUE(result.guides);
    EXPECT_EQ(result.guides->first, c.x_guide);
    EXPECT_EQ(result.guides->second, c.y_guide);
    // resolve leaves both spacing entries empty; only snap_box fills them.
    EXPECT_FALSE(result.spacing[0]);
    EXPECT_FALSE(result.spacing[1]);
  }
}

TEST(Snap, NoCandidatesOrABadThresholdLeaveTheBox) {
  const domain::Bounds moving{1, 2, 3, 4};
  // The candidate equals the box, so a wrongly accepted match would shift it by 0 and show up only
  // in the guides.
  const std::vector<domain::Bounds> one{{1, 2, 3, 4}};
  for (const auto& result : {resolve(moving, {}, 6), resolve(moving, one, -1),
                             resolve(moving, one, std::numeric_limits<float>::infinity())}) {
    EXPECT_EQ(result.snapped, moving);
    ASSERT_TRUE(result.guides);
    EXPECT_FALSE(result.guides->first);
    EXPECT_FALSE(result.guides->second);
  }
}

TEST(SnapBox, RepeatsAGapBetweenSiblings) {
  // Siblings 0–10 and 30–40 (gap 20) on the box's rows; the box 10 wide at
  // 61 goes to 60, one gap after the second.
  Targets two{{{0, 0, 10, 10}, {30, 0, 40, 10}}, std::nullopt};
  // The distance to the second sibling is 61 − 40 = 21, one more than the gap of 20, so the move
  // of 1 is within the threshold of 2.
  const SnapResult placed = snap_box({61, 0, 71, 10}, two, 2, false);
  EXPECT_EQ(placed.snapped, (domain::Bounds{60, 0, 70, 10}));
  ASSERT_TRUE(placed.spacing[0]);
  EXPECT_EQ(placed.spacing[0]->kind, 0);
  EXPECT_EQ(placed.spacing[0]->value, 20);
  EXPECT_EQ(placed.spacing[0]->segments[1], (std::pair{base::Vec2{10, 5}, base::Vec2{30, 5}}));
  EXPECT_EQ(placed.spacing[0]->segments[2], (std::pair{base::Vec2{40, 5}, base::Vec2{60, 5}}));
  EXPECT_FALSE(placed.guides->first) << "the spacing replaces the guide on its axis";
  // Along y a sibling would have to overlap the box in x, and neither reaches 61–71.
  EXPECT_FALSE(placed.spacing[1]);

  // A third sibling at 90: the box sits between two equal gaps.
  Targets three = two;
  three.candidates.push_back({90, 0, 100, 10});
  // The new sibling also creates a gap of 50. Repeated after the first sibling it would give 60
  // too, but 30–40 lies in between, so the mark keeps the value 20.
  const SnapResult between = snap_box({61, 0, 71, 10}, three, 2, false);
  EXPECT_EQ(between.snapped, (domain::Bounds{60, 0, 70, 10}));
  ASSERT_TRUE(between.spacing[0]);
  EXPECT_EQ(between.spacing[0]->kind, 1);
  EXPECT_EQ(between.spacing[0]->segments[0], (std::pair{base::Vec2{70, 5}, base::Vec2{90, 5}}));

  // Siblings on other rows take no part; a point never gets spacing.
  Targets apart{{{0, 50, 10, 60}, {30, 50, 40, 60}}, std::nullopt};
  EXPECT_FALSE(snap_box({61, 0, 71, 10}, apart, 2, false).spacing[0]);
  // This box has no width and no height, and snap_box tries spacing only when both are positive.
  EXPECT_FALSE(snap_box({61, 5, 61, 5}, two, 2, false).spacing[0]);
  // Beyond the threshold nothing moves.
  EXPECT_EQ(snap_box({64, 0, 74, 10}, two, 2, false).snapped, (domain::Bounds{64, 0, 74, 10}));
}

TEST(SnapBox, AlignsWithTheContainersEdgesButNotItsCentre) {
  const Targets frame{{}, domain::Bounds{0, 0, 200, 100}};
  struct Case {
    const char* what;
    domain::Bounds box;
    float x0;
    std::optional<SnapGuide> x_guide;
  };
  // The moves are −3, 3 and 2. In the last case the box's centre, 99, is only 1 from the
  // container's centre at 100, yet nothing snaps.
  const Case cases[] = {
      {"start on the left edge", {3, 40, 23, 60}, 0, SnapGuide{0, 0, 0}},
      {"end on the right edge", {175, 40, 197, 60}, 178, SnapGuide{200, 2, 2}},
      {"centre on the right edge", {185, 40, 211, 60}, 187, SnapGuide{200, 1, 2}},
      {"the centre line is no target", {88, 40, 110, 60}, 88, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SnapResult r = snap_box(c.box, frame, 4, false);
    EXPECT_EQ(r.snapped.min_x, c.x0);
    EXPECT_EQ(r.guides->first, c.x_guide);
  }
  // A sibling that moves the box less keeps its guide; one that moves it
  // farther gives way to the container.
  Targets both = frame;
  both.candidates.push_back({4, 200, 50, 300});
  // The sibling's edge at 4 is 1 away and the container's at 0 is 3 away.
  EXPECT_EQ(snap_box({3, 40, 23, 60}, both, 4, false).guides->first, (SnapGuide{4, 0, 0}));
  both.candidates = {{0.5F, 200, 50, 300}};
  const SnapResult nearer = snap_box({1, 40, 21, 60}, both, 4, false);
  EXPECT_EQ(nearer.guides->first, (SnapGuide{0.5F, 0, 0}));
  // The sibling's best match is not its edge, 4 away, but its centre: 23.5 − 21 = 2.5. The
  // container's edge needs a move of only 1.
  both.candidates = {{-3, 200, 50, 300}};
  EXPECT_EQ(snap_box({1, 40, 21, 60}, both, 4, false).guides->first, (SnapGuide{0, 0, 0}));
}

TEST(SnapBox, PixelRoundingDropsWhatTheRoundedBoxMisses) {
  const Targets sibling{{{10.4F, 100, 30, 120}}, std::nullopt};
  // The minimum edge first snaps by −1.6 to 10.4, giving 10.4–21. Rounding then yields origin 10
  // and width 10.6 → 11, hence a far edge of 21.
  const SnapResult r = snap_box({12, 0, 22.6F, 10}, sibling, 6, true);
  EXPECT_EQ(r.snapped, (domain::Bounds{10, 0, 21, 10}));
  EXPECT_FALSE(r.guides->first) << "10.4 rounds to 10, off the guide";
  // A bad threshold still rounds.
  EXPECT_EQ(snap_box({0.6F, 0.4F, 10.2F, 10.4F}, sibling, -1, true).snapped, (domain::Bounds{1, 0, 11, 10}));
  // Halves round away from zero, so −0.5 goes to −1, and the size of 1.5 becomes 2 on both axes.
  EXPECT_EQ(unsnapped({-0.5F, 0.5F, 1, 2}, true).snapped, (domain::Bounds{-1, 1, 1, 3}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::selection::snap
