// The 3D mesh pass on lavapipe: a whole 3D frame (shadow, ground, meshes)
// read back, material textures from the scene texture cache, and an empty
// frame that draws no meshes.

#include "renderer/passes/mesh_pass/mesh_pass.hpp"

#include <numbers>

#include "renderer/testing/scene3d_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using testing::near;
using testing::pixel_at;
using testing::Rgba;

class MeshPassTest : public testing::Scene3dFixture {};

TEST_F(MeshPassTest, FrameShowsShadowOnTheFloorHidesWhatIsBelowItAndKeepsTheSky) {
  // Looking from −x, −z: the light comes from +x, +z, so the box's shadow
  // falls towards the camera.
  const camera::Camera3d camera = camera_at(-3.0F * std::numbers::pi_v<float> / 4.0F, 0.3F, 12.0F);
  const std::vector<MeshDraw> draws{mesh_at(box({2, 2, 2}), {0, 1, 0}, {0.05F, 0.1F, 0.9F, 1}),
                                    mesh_at(box({1, 1, 1}), {2, -2, -3}, {0.9F, 0, 0, 1})};
  const std::vector<std::uint8_t> pixels = render(camera, draws, std::array<base::Vec3, 2>{{{-1, -2.5F, -3.5F}, {2.5F, 2, 1}}});

  const auto at = [&](base::Vec3 p) {
    const auto xy = pixel_of(camera, p);
    EXPECT_TRUE(xy.has_value()) << p.x << "," << p.y << "," << p.z;
    return xy ? pixel_at(pixels, kSize, (*xy)[0], (*xy)[1]) : Rgba{};
  };
  const Rgba shadowed = at({-1.5F, 0, -2.0F});
  EXPECT_LT(shadowed.r, background().r - 25) << "the floor darkens under the box's shadow";
  EXPECT_NEAR(shadowed.r, shadowed.b, 2) << "a grey tint";
  EXPECT_TRUE(near(at({1.8F, 0, -2.0F}), background())) << "lit floor between or on background-coloured lines";
  const Rgba box_face = at({0, 1, -1});
  EXPECT_GT(box_face.b, box_face.r + 60) << "the blue box in front";
  const Rgba below = at({2, -1.5F, -3});
  EXPECT_LT(below.r - below.g, 10) << "the red box under the floor is hidden";
  EXPECT_TRUE(near(pixel_at(pixels, kSize, kSize / 2, 1), background())) << "sky above the horizon";
  EXPECT_EQ(mesh_->index_count(), 72U);

  // Without the floor's depth the same box shows there.
  const std::vector<std::uint8_t> bare =
      render(camera, draws, std::array<base::Vec3, 2>{{{-1, -2.5F, -3.5F}, {2.5F, 2, 1}}}, false);
  const auto xy = pixel_of(camera, {2, -1.5F, -3});
  const Rgba red = pixel_at(bare, kSize, (*xy)[0], (*xy)[1]);
  EXPECT_GT(red.r, red.g + 60);
}

TEST_F(MeshPassTest, BatchesSampleTheirMaterialTargetOrWhite) {
  const domain::SceneId held = domain::SceneId::fresh();
  const domain::SceneId missing = domain::SceneId::fresh();
  // A material target that was never drawn into: transparent black texels.
  cache_->ensure_protecting(device(), TargetKey::scene(held, TargetPurpose::Material, 0), 4, 4, TargetKind::Plain, {});
  const camera::Camera3d camera = camera_at(0, 0.2F, 8.0F, {0, 1, 0});
  const std::vector<MeshDraw> draws{mesh_at(box({1.5F, 1.5F, 1.5F}), {-1.2F, 1, 0}, {1, 1, 1, 1}, held),
                                    mesh_at(box({1.5F, 1.5F, 1.5F}), {1.2F, 1, 0}, {1, 1, 1, 1}, missing)};
  const std::vector<std::uint8_t> pixels = render(camera, draws, std::nullopt);
  ASSERT_EQ(mesh_->frame().batches().size(), 2U);
  const auto front = [&](float x) {
    const auto xy = pixel_of(camera, {x, 1, 0.75F});
    return pixel_at(pixels, kSize, (*xy)[0], (*xy)[1]);
  };
  EXPECT_LT(front(-1.2F).g, 120) << "black texels times a white base colour";
  EXPECT_GT(front(1.2F).g, 200) << "no target: the white texel keeps the base colour";
}

TEST_F(MeshPassTest, EmptyFrameDrawsNoMeshesAndCastsNoShadow) {
  const camera::Camera3d camera = camera_at(0.5F, 0.4F, 10.0F);
  const std::vector<std::uint8_t> pixels = render(camera, {}, std::nullopt);
  EXPECT_FALSE(mesh_->ensure_buffers(device()));
  // Lines drawn in the background colour and nothing in shadow: the floor
  // changes no pixel.
  for (std::uint32_t y = 0; y < kSize; y += 7) {
    for (std::uint32_t x = 0; x < kSize; x += 7) {
      ASSERT_TRUE(near(pixel_at(pixels, kSize, x, y), background())) << x << "," << y;
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
