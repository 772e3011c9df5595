/*
 * Pins the entry layout that the arena's push methods write, by comparing single entries with
 * hand-worked values. Values that are copied unchanged are compared exactly, while converted
 * angles and colours get a tolerance. A change to the order or number of entries in a block shows
 * up here as a shifted index.
 */
#include "renderer/passes/paint_params/paint_arena.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::paint_params {
namespace FLORN_UNIT {

constexpr float tolerance = 1e-4F;

TEST(PaintArena, EmptyArenaUploadsOneZeroEntry) {
  const PaintArena arena;
  EXPECT_EQ(arena.gpu_bytes(), std::vector<std::uint8_t>(16, 0));
}

TEST(PaintArena, GradientBlockHoldsPlacementKindAndLinearStops) {
  domain::Gradient gradient;
  gradient.kind = domain::GradientKind::Radial;
  gradient.center = {0.5F, 0.25F};
  gradient.size = {1.0F, 2.0F};
  gradient.rotation = 90.0F;
  gradient.stops = {{{0.5F, 0.0F, 1.0F, 0.5F}, 0.0F}, {{1.0F, 1.0F, 1.0F, 1.0F}, 0.75F}};
  PaintArena arena;
  // The header takes entry 0, so the gradient must report offset 1; a block offset that was always
  // 0 would fail.
  arena.push_image_header(domain::ImageFit::Fit, 3.0F, 4.0F);
  EXPECT_EQ(arena.push_gradient(gradient), 1U);
  const auto entries = arena.entries();
  ASSERT_EQ(entries.size(), 1U + 2U + 4U);
  EXPECT_EQ(entries[0], (Entry{2.0F, 3.0F, 4.0F, 0.0F}));
  EXPECT_EQ(entries[1], (Entry{0.5F, 0.25F, 1.0F, 2.0F}));
  EXPECT_NEAR(entries[2][0], 1.5707963F, tolerance);
  EXPECT_EQ(entries[2][1], 1.0F);
  EXPECT_EQ(entries[2][2], 2.0F);
  EXPECT_NEAR(entries[3][0], 0.214F, 1e-3F);  // sRGB 0.5 linearised
  EXPECT_EQ(entries[3][2], 1.0F);
  EXPECT_EQ(entries[3][3], 0.5F);  // alpha unchanged
  // The second stop's position: 1 header entry, 2 gradient entries, 2 for the first stop and 1 for
  // this stop's colour come before it.
  EXPECT_EQ(entries[6], (Entry{0.75F, 0.0F, 0.0F, 0.0F}));
  EXPECT_EQ(arena.gpu_bytes().size(), 7U * 16U);
}

TEST(PaintArena, MeshBlockIsGridThenPositionAndColourPerPoint) {
  const std::vector<domain::MeshPoint> points{
      {{0.0F, 0.0F}, {1.0F, 0.0F, 0.0F, 1.0F}}, {{1.0F, 0.0F}, {0.0F, 1.0F, 0.0F, 1.0F}},
      {{0.0F, 1.0F}, {0.0F, 0.0F, 1.0F, 1.0F}}, {{1.0F, 1.0F}, {0.02F, 0.0F, 0.0F, 1.0F}}};
  PaintArena arena;
  EXPECT_EQ(arena.push_mesh(2, 2, points), 0U);
  ASSERT_EQ(arena.size(), 9U);
  EXPECT_EQ(arena.entries()[0], (Entry{2.0F, 2.0F, 0.0F, 0.0F}));
  EXPECT_EQ(arena.entries()[7], (Entry{1.0F, 1.0F, 0.0F, 0.0F}));
  // 0.02 lies on the straight part of the sRGB curve, where decoding is a division by 12.92,
  // giving about 0.00155.
  EXPECT_NEAR(arena.entries()[8][0], 0.02F / 12.92F, tolerance);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::paint_params
