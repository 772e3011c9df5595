// The ground grid on lavapipe: lines on the floor at power-of-two spacings,
// nothing when the view looks away from the floor, and the view scale.

#include "renderer/passes/ground/ground_pass.hpp"

#include <limits>
#include <numbers>

#include "renderer/testing/scene3d_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using testing::near;
using testing::pixel_at;

TEST(GroundPass, ViewScaleIsTheLargerOfDistanceAndEyeHeight) {
  struct Case {
    float distance, pitch, target_y, scale;
  };
  const float half_pi = std::numbers::pi_v<float> / 2;
  const Case cases[] = {
      {10, std::asin(0.4F), 0, 10},                           // eye 4 above the floor
      {2, half_pi, 3, 5},                                     // a raised target: eye at 5
      {std::numeric_limits<float>::quiet_NaN(), 0, -6, 6},    // NaN distance: the height alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    camera::Camera3d camera;
    camera.distance = c.distance;
    camera.pitch = c.pitch;
    camera.target = {0, c.target_y, 0};
    EXPECT_NEAR(GroundPass::view_scale(camera), c.scale, 1e-4F);
  }
}

class GroundPassTest : public testing::Scene3dFixture {
 protected:
  GroundPassTest() { line_color_ = {255, 255, 255}; }
};

TEST_F(GroundPassTest, LinesLieOnWholeUnitsOfTheFloor) {
  // Nearly straight down from 10 units: spacings 1 and 2 are drawn.
  const camera::Camera3d camera = camera_at(0, 1.45F, 10.0F);
  const std::vector<std::uint8_t> pixels = render(camera, {}, std::nullopt);
  const auto at = [&](base::Vec3 p) {
    const auto xy = pixel_of(camera, p);
    return pixel_at(pixels, kSize, (*xy)[0], (*xy)[1]);
  };
  EXPECT_GT(at({0, 0, 0.5F}).r, 150) << "the line x = 0";
  EXPECT_GT(at({2, 0, -1.5F}).r, 150) << "the line x = 2";
  EXPECT_TRUE(near(at({0.5F, 0, 0.5F}), background())) << "a cell's middle";
  EXPECT_TRUE(near(at({-1.5F, 0, 2.5F}), background()));
  EXPECT_EQ(ground_->uniform().eye[3], 10.0F);
}

TEST_F(GroundPassTest, AViewAwayFromTheFloorLeavesTheTargetUntouched) {
  // The eye below its target, every ray rising.
  const camera::Camera3d camera = camera_at(0.3F, -0.6F, 10.0F, {0, 100, 0});
  const std::vector<std::uint8_t> pixels = render(camera, {}, std::nullopt);
  for (std::uint32_t y = 0; y < kSize; y += 5) {
    for (std::uint32_t x = 0; x < kSize; x += 5) {
      ASSERT_TRUE(near(pixel_at(pixels, kSize, x, y), background())) << x << "," << y;
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
