/*
 * Checks how palettes become environments and how MeshFrame bakes, batches and rejects meshes. The
 * helpers supply a box with 24 vertices and 36 indices, and the expected offsets are multiples of
 * those two numbers. The skip test also captures the log, because a rejected mesh shows up only as
 * a warning and as missing geometry.
 */
#include "renderer/passes/mesh_pass/mesh_frame.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "base/math/srgb.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

std::shared_ptr<const mesh::MeshGeometry> box() {
  return std::make_shared<const mesh::MeshGeometry>(mesh::tessellate({domain::MeshSource::Box{{2, 2, 2}}}, false));
}

MeshDraw draw_of(std::shared_ptr<const mesh::MeshGeometry> g, std::optional<domain::SceneId> scene = std::nullopt) {
  MeshDraw d;
  d.geometry = std::move(g);
  d.base_color = {1, 0, 0, 1};
  // Metallic and roughness lie outside 0 to 1 on purpose, so that the baked vertices show the
  // clamping to 1 and 0.
  d.metallic = 2.0F;
  d.roughness = -1.0F;
  d.texture_scene = scene;
  return d;
}

TEST(Environment, TheBrighterColourIsTheZenithWithLuminanceOne) {
  const Environment e = Environment::from_palette({20, 20, 20}, {255, 255, 255});
  EXPECT_NEAR(e.zenith[0], 1.0F, 1e-5F);
  // White has luminance 1, so the scale factor is 1 and the ground is just the decoded background.
  EXPECT_NEAR(e.ground[0], base::decode_srgb(20.0F / 255.0F), 1e-6F);
  const Environment tie = Environment::from_palette({255, 0, 0}, {255, 0, 0});
  EXPECT_NEAR(0.2126F * tie.zenith[0], 1.0F, 1e-5F);
}

TEST(MeshFrame, BakesMeshesIntoWorldSpaceAndBatchesByTexture) {
  MeshFrame frame(Environment::from_palette({0, 0, 0}, {255, 255, 255}));
  const domain::SceneId a = domain::SceneId::fresh();
  const domain::SceneId b = domain::SceneId::fresh();
  MeshDraw moved = draw_of(box());
  // Doubles x and then moves it by 10. The box's first corner (1, -1, 1) lands on (12, -1, 1), and
  // its normal comes out of the matrix as (0.5, 0, 0) before it is made unit length.
  moved.model = base::Mat4::from_columns({2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1});
  const std::vector<MeshDraw> draws{moved, draw_of(box()), draw_of(box(), b), draw_of(box(), a), draw_of(box(), b)};
  frame.prepare({}, draws);
  ASSERT_EQ(frame.vertices().size(), 5U * 24U);
  EXPECT_EQ(frame.vertices()[0].position, (std::array<float, 3>{12, -1, 1}));
  EXPECT_EQ(frame.vertices()[0].normal, (std::array<float, 3>{1, 0, 0})) << "normals renormalised";
  EXPECT_EQ(frame.vertices()[0].material, (std::array<float, 2>{1, 0})) << "clamped";
  // Index 36 is the first one of the second box.
  EXPECT_EQ(frame.indices()[36], 24U) << "indices shifted by the base";
  ASSERT_EQ(frame.batches().size(), 4U);
  EXPECT_EQ(frame.batches()[0], (MeshBatch{0, 72, std::nullopt}));
  // The first two boxes share a batch of 72 indices. The last draw uses b again but follows a, so
  // it gets its own range from 4 * 36 = 144 to 180.
  EXPECT_EQ(frame.batches()[3], (MeshBatch{144, 180, b}));
  std::vector<domain::SceneId> expected{a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(frame.bound_scenes(), expected);
  EXPECT_TRUE(frame.geometry_changed());
  EXPECT_EQ(frame.uniform().eye[3], 1.0F);
}

TEST(MeshFrame, SkipsMeshesThatDoNotFitTheirVertices) {
  testing::LogCapture log;
  mesh::MeshGeometry missing_normal = *box();
  missing_normal.normals.pop_back();
  mesh::MeshGeometry past_end = *box();
  // The box has vertices 0 to 23, so 24 is the smallest index that must be refused.
  past_end.indices[5] = 24;
  MeshFrame frame(Environment{});
  const std::vector<MeshDraw> draws{draw_of(std::make_shared<const mesh::MeshGeometry>(missing_normal)),
                                    draw_of(std::make_shared<const mesh::MeshGeometry>(past_end)), draw_of(box())};
  frame.prepare({}, draws);
  // Only the third box is left, which shows that a rejected mesh does not stop the ones after it.
  EXPECT_EQ(frame.vertices().size(), 24U);
  EXPECT_EQ(frame.batches().size(), 1U);
  EXPECT_EQ(log.count("skipped a mesh whose normals do not match its positions positions=24 normals=23"), 1);
  EXPECT_EQ(log.count("skipped a mesh with an index past the end of its vertices index=24 vertices=24"), 1);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
