/*
 * Checks the renderer through its output bytes and error texts, and the surface sampler directly
 * on a small grid. Most image tests build on `corner_mesh`, whose point positions match the
 * corners of the image, so expected colours can be worked out by hand.
 */
#include "application/mesh_gradient/rasterise.hpp"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace florn::application::mesh_gradient {
namespace FLORN_UNIT {

using domain::MeshPoint;
using domain::Paint;
using domain::Rgba;

// Takes columns first, while `MeshGradient` is initialised with rows first, hence the swap.
Paint mesh(std::uint8_t columns, std::uint8_t rows, std::vector<MeshPoint> points) {
  return Paint{Paint::MeshGradient{rows, columns, std::move(points), true}};
}

// The unit square's corners in row order, coloured black, red, green, blue.
Paint corner_mesh(float alpha = 1.0F) {
  return mesh(2, 2,
              {{{0, 0}, {0, 0, 0, alpha}},
               {{1, 0}, {1, 0, 0, alpha}},
               {{0, 1}, {0, 1, 0, alpha}},
               {{1, 1}, {0, 0, 1, alpha}}});
}

TEST(MeshGradientRasterise, RefusesWhatItCannotRender) {
  struct Case {
    Paint paint;
    std::uint32_t width;
    std::uint32_t height;
    const char* message;
  };
  // A 3 × 2 mesh needs six points, so five make it invalid.
  std::vector<MeshPoint> five(5, MeshPoint{{0.5F, 0.5F}, {1, 1, 1, 1}});
  const Case cases[] = {
      {corner_mesh(), 8193, 1,
       "export dimensions 8193x1 are invalid; each edge must be between 1 and 8192"},
      {corner_mesh(), 0, 4,
       "export dimensions 0x4 are invalid; each edge must be between 1 and 8192"},
      {Paint{Paint::Solid{{1, 0, 0, 1}, true}}, 4, 4,
       "export encoding failed: expected a mesh paint"},
      {mesh(3, 2, five), 4, 4, "export encoding failed: invalid mesh paint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto image = rasterise(c.paint, c.width, c.height);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(MeshGradientRasterise, AcceptsTheLongestEdge) {
  // A height of 1 reaches the edge limit while rendering only 8192 pixels.
  auto image = rasterise(corner_mesh(), 8192, 1);
  ASSERT_TRUE(image.has_value()) << image.error().message();
  EXPECT_EQ(image->width(), 8192U);
  EXPECT_EQ(image->rgba().size(), 8192U * 4U);
}

TEST(MeshGradientRasterise, CornerColoursReachTheirCornerPixels) {
  constexpr std::uint32_t n = 64;
  auto image = rasterise(corner_mesh(), n, n);
  ASSERT_TRUE(image.has_value()) << image.error().message();
  const auto px = image->rgba();
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t o = (static_cast<std::size_t>(y) * n + x) * 4;
    return std::array<int, 4>{px[o], px[o + 1], px[o + 2], px[o + 3]};
  };
  struct Corner {
    std::uint32_t x, y;
    std::array<int, 4> rgba;
  };
  const Corner corners[] = {{0, 0, {0, 0, 0, 255}},
                            {n - 1, 0, {255, 0, 0, 255}},
                            {0, n - 1, {0, 255, 0, 255}},
                            {n - 1, n - 1, {0, 0, 255, 255}}};
  // At pixel (0, 0) the red share is about 0.0078 in linear light, which sRGB encoding lifts to
  // about 21 of 255, so the tolerance has to be this wide.
  constexpr int tolerance = 24;  // a pixel centre sits half a pixel into the blend
  for (const Corner& c : corners) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const auto got = at(c.x, c.y);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_LE(std::abs(got[k] - c.rgba[k]), tolerance) << k;
  }
  // The middle is an even sRGB-space blend of the four linear corners.
  const auto mid = at(n / 2, n / 2);
  // Each channel is near 0.25 linear here, which encodes to about 137. Written without encoding it
  // would be about 64, so the bound of 100 also proves that the encoding took place.
  EXPECT_GT(mid[0], 100);
  EXPECT_GT(mid[1], 100);
  EXPECT_GT(mid[2], 100);
}

TEST(MeshGradientRasterise, AlphaIsStoredUnencodedAndRounded) {
  for (float alpha : {0.0F, 1.0F}) {
    auto image = rasterise(corner_mesh(alpha), 8, 8);
    ASSERT_TRUE(image.has_value());
    // Starting at 3 and stepping by 4 visits the alpha byte of each pixel.
    for (std::size_t i = 3; i < image->rgba().size(); i += 4) {
      ASSERT_EQ(image->rgba()[i], alpha == 0.0F ? 0 : 255);
    }
  }
  // 0.999 red everywhere encodes to just under 1 and still rounds to 255.
  std::vector<MeshPoint> flat;
  // y is the outer loop because points are stored row by row.
  for (float y : {0.0F, 1.0F}) {
    for (float x : {0.0F, 1.0F}) flat.push_back({{x, y}, {0.999F, 0, 0, 0.5F}});
  }
  auto image = rasterise(mesh(2, 2, flat), 2, 2);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->rgba()[0], 255);
  EXPECT_EQ(image->rgba()[3], 128);  // 127.5 rounds away from zero
}

TEST(MeshGradientSampleCatmullRom, PassesThroughGridPointsAndRepeatsBorders) {
  // Each sample holds its own column in the first component and its row in the second, so a result
  // reads as a grid position. Exact comparison works because the weights at a grid point are
  // exactly 0 and 1.
  const std::vector<Sample> grid = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0},
                                    {0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}};
  EXPECT_EQ(sample_catmull_rom(3, 2, grid, 0.0F, 0.0F)[0], 0.0F);
  // u = 0.5 over three columns gives gx = 1, the middle column.
  EXPECT_EQ(sample_catmull_rom(3, 2, grid, 0.5F, 0.0F)[0], 1.0F);
  EXPECT_EQ(sample_catmull_rom(3, 2, grid, 1.0F, 1.0F)[0], 2.0F);
  EXPECT_EQ(sample_catmull_rom(3, 2, grid, 2.0F, -1.0F)[1], 0.0F);  // clamped to the corner
}

}  // namespace
}  // namespace florn::application::mesh_gradient
