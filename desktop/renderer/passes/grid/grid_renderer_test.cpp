// The canvas grids drawn on lavapipe and read back: the dot lattice's fade
// with spacing on screen, the dot's edge, and the pixel grid's lines.

#include "renderer/passes/grid/grid_renderer.hpp"

#include <cmath>
#include <cstring>

#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

camera::Camera2d cam(float x, float y, float w, float h, float zoom) { return {{x, y}, {w, h}, zoom}; }

constexpr std::uint32_t kSize = 64;
const testing::Rgba kBackground{0x20, 0x30, 0x40, 255};
const testing::Rgba kDot{0xE0, 0xD0, 0xC0, 255};
const GridStyle kStyle{10.0f, 2.0f, {0x20, 0x30, 0x40}, {0xE0, 0xD0, 0xC0}};

std::string show(const testing::Rgba& p) { return fmt::format("({}, {}, {}, {})", p.r, p.g, p.b, p.a); }

class GridTest : public gpu::testing::GpuTest {
 protected:
  GridRenderer grid(const GridStyle& style, bool pixel) {
    auto made = GridRenderer::create(device(), gpu::TextureFormat::rgba8unorm, style, pixel);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  // Draws the dot grid, then the pixel grid when given, and reads back.
  std::vector<std::uint8_t> draw(const GridRenderer& dots, const camera::Camera2d& view, const GridRenderer* lines = nullptr) {
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("grid test");
    dots.draw(queue(), encoder, target.colour_view, std::nullopt, view);
    if (lines != nullptr) {
      queue().submit({encoder.finish()});
      encoder = device().create_command_encoder("grid test lines");
      lines->draw(queue(), encoder, target.colour_view, target.resolve_view, view);
    } else {
      // Resolve with a pass that only loads.
      gpu::RenderPassDescriptor d;
      d.label = "resolve";
      d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::load, gpu::StoreOp::store});
      encoder.begin_render_pass(d).end();
    }
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }
};

TEST_F(GridTest, TheUniformBlockHoldsEncodedColoursAndTheView) {
  GridRenderer dots = grid(kStyle, false);
  const auto block = dots.uniform_block(cam(3.0f, 4.0f, 640.0f, 480.0f, 1.5f));
  float f[16];
  std::memcpy(f, block.data(), sizeof f);
  EXPECT_EQ(f[0], 640.0f);
  EXPECT_EQ(f[1], 480.0f);
  EXPECT_EQ(f[2], 3.0f);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_EQ(f[4], 1.5f);
  EXPECT_EQ(f[5], 10.0f);
  EXPECT_EQ(f[6], 2.0f);
  EXPECT_EQ(f[7], 0.0f);
  EXPECT_NEAR(f[8], 0x20 / 255.0, 1e-6);
  EXPECT_EQ(f[11], 1.0f);
  EXPECT_EQ(f[15], 1.0f) << "the dot grid's dots are opaque";
  GridRenderer lines = grid({1.0f, 0.2765f, {0, 0, 0}, {64, 64, 64}}, true);
  std::memcpy(f, lines.uniform_block({}).data(), sizeof f);
  EXPECT_EQ(f[15], 0.2765f) << "the pixel grid's alpha is its opacity";
}

TEST_F(GridTest, DotsFadeInBetweenFourAndFourteenPixelsOfSpacing) {
  GridRenderer dots = grid(kStyle, false);
  // The lattice point (0, 0) lands on the centre of pixel (32, 32).
  struct Case {
    float zoom;
    bool full;
  };
  for (const Case c : {Case{0.4f, false}, Case{1.4f, true}, Case{2.0f, true}}) {
    SCOPED_TRACE(c.zoom);
    const auto pixels = draw(dots, cam(-0.5f / c.zoom, -0.5f / c.zoom, float(kSize), float(kSize), c.zoom));
    const testing::Rgba centre = testing::pixel_at(pixels, kSize, 32, 32);
    EXPECT_TRUE(testing::near(centre, c.full ? kDot : kBackground)) << show(centre);
  }
  // Halfway: neither the canvas colour nor the dot.
  const auto pixels = draw(dots, cam(-0.5f / 0.9f, -0.5f / 0.9f, float(kSize), float(kSize), 0.9f));
  const testing::Rgba centre = testing::pixel_at(pixels, kSize, 32, 32);
  EXPECT_FALSE(testing::near(centre, kDot, 10)) << show(centre);
  EXPECT_FALSE(testing::near(centre, kBackground, 10)) << show(centre);
}

TEST_F(GridTest, ADotOfRadiusTwoCoversFullyWithinOnePointFourPixels) {
  GridStyle style = kStyle;
  style.size = 100.0f;
  GridRenderer dots = grid(style, false);
  const auto pixels = draw(dots, cam(-0.5f, -0.5f, float(kSize), float(kSize), 1.0f));
  // Pixel offsets from the lattice point, with their distance in pixels.
  struct Case {
    int dx, dy;
    bool full, none;
  };
  for (const Case c : {Case{0, 0, true, false}, Case{1, 0, true, false}, Case{0, -1, true, false},
                       Case{3, 0, false, true}, Case{2, 2, false, true}, Case{0, 3, false, true}}) {
    SCOPED_TRACE(fmt::format("{}, {}", c.dx, c.dy));
    const testing::Rgba p = testing::pixel_at(pixels, kSize, 32 + c.dx, 32 + c.dy);
    if (c.full) {
      EXPECT_TRUE(testing::near(p, kDot)) << show(p);
    }
    if (c.none) {
      EXPECT_TRUE(testing::near(p, kBackground)) << show(p);
    }
  }
  // At distance 2 the edge is half covered.
  const testing::Rgba edge = testing::pixel_at(pixels, kSize, 34, 32);
  EXPECT_FALSE(testing::near(edge, kDot, 10)) << show(edge);
  EXPECT_FALSE(testing::near(edge, kBackground, 10)) << show(edge);
  // The whole viewport is painted opaquely.
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, 0, 63), kBackground));
}

TEST_F(GridTest, ASizeOfZeroDrawsWithTheSmallestSpacing) {
  GridStyle style = kStyle;
  style.size = 0.0f;
  GridRenderer dots = grid(style, false);
  // Spacing 0.001 at zoom 1 crowds far below 4 pixels: no dots at all.
  const auto pixels = draw(dots, cam(0.0f, 0.0f, float(kSize), float(kSize), 1.0f));
  for (std::uint32_t x : {0u, 17u, 32u, 63u}) EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, x, 5), kBackground));
}

TEST_F(GridTest, ThePixelGridDrawsOnePixelLinesEveryZoomPixels) {
  const GridStyle black{100.0f, 0.0f, {0, 0, 0}, {0, 0, 0}};
  GridRenderer dots = grid(black, false);
  GridRenderer lines = grid({1.0f, 0.2765f, {0, 0, 0}, {64, 64, 64}}, true);
  const auto pixels = draw(dots, cam(0.0f, 0.0f, float(kSize), float(kSize), 4.0f), &lines);
  // (64, 64, 64) at opacity 0.2765 over black, blended as encoded.
  const int line = static_cast<int>(std::lround(64 * 0.2765));
  const testing::Rgba on{line, line, line, 255};
  const testing::Rgba off{0, 0, 0, 255};
  for (std::uint32_t x = 0; x < 16; ++x) {
    SCOPED_TRACE(x);
    // Row 1 has no horizontal line: only the vertical ones show.
    EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, x, 1), x % 4 == 0 ? on : off))
        << show(testing::pixel_at(pixels, kSize, x, 1));
  }
  // Row 8 is a horizontal line across.
  for (std::uint32_t x : {1u, 2u, 3u, 5u}) EXPECT_TRUE(testing::near(testing::pixel_at(pixels, kSize, x, 8), on));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
