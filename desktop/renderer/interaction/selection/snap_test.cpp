#include "renderer/interaction/selection/snap.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace florn::renderer::selection::snap {
namespace FLORN_UNIT {

TEST(Snap, ResolvesEachAxisToTheNearestFeature) {
  const domain::Bounds moving{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::vector<domain::Bounds> candidates;
    float threshold;
    domain::Bounds snapped;
    std::optional<SnapGuide> x_guide;
    std::optional<SnapGuide> y_guide;
  };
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
    EXPECT_FALSE(result.spacing[0]);
    EXPECT_FALSE(result.spacing[1]);
  }
}

TEST(Snap, NoCandidatesOrABadThresholdLeaveTheBox) {
  const domain::Bounds moving{1, 2, 3, 4};
  const std::vector<domain::Bounds> one{{1, 2, 3, 4}};
  for (const auto& result : {resolve(moving, {}, 6), resolve(moving, one, -1),
                             resolve(moving, one, std::numeric_limits<float>::infinity())}) {
    EXPECT_EQ(result.snapped, moving);
    ASSERT_TRUE(result.guides);
    EXPECT_FALSE(result.guides->first);
    EXPECT_FALSE(result.guides->second);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::selection::snap
