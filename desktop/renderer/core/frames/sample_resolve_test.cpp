// The frame's final resolve draws the mean of each pixel's samples: the
// picture it gives is the driver's own resolve of the same samples, edges
// and sRGB encoding included, and it leaves the samples as they were. Into
// rectangles it gives the same pixels there and touches no other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/gpu/testing/window_surface_fixture.hpp"
#include "renderer/core/frames/sample_resolve.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 64;

class FrameResolve : public testing::WindowSurfaceTest<kWidth, kHeight> {
 protected:

  std::vector<std::uint8_t> read(const gpu::Texture& texture) {
    auto pixels = read_back_texture(device(), queue(), texture);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  }

  // The driver's resolve of `samples` into a fresh texture, read back.
  std::vector<std::uint8_t> driver_resolve(const gpu::Texture& samples) {
    const gpu::Texture out = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
    auto from = samples.create_view();
    auto to = out.create_view();
    EXPECT_TRUE(from.has_value() && to.has_value());
    gpu::CommandEncoder encoder = device().create_command_encoder("driver resolve");
    gpu::RenderPassDescriptor pass;
    pass.label = "driver resolve";
    pass.color_attachments.push_back({*from, *to, gpu::LoadOp::load, gpu::StoreOp::store, {}});
    encoder.begin_render_pass(pass).end();
    queue().submit({encoder.finish()});
    return read(out);
  }

  // The frame's renderer over a dot grid.
  auto grid_gpu() {
    return headless_gpu(adapter(), device(), queue(), kWidth, kHeight,
                        GridStyle{8.0F, 1.5F, {0x20, 0x30, 0x40}, {0xF0, 0xF0, 0xF0}});
  }

  // A red square turned by 30 degrees: its hard edges cover some samples of
  // a pixel and not others.
  static selection::OverlayStack turned_square() {
    selection::OverlayStack stack;
    scene_draw::QuadDraw q;
    const float c = std::cos(0.5236F);
    const float s = std::sin(0.5236F);
    q.axes = {c, s, -s, c};
    q.place = {40.0F, 8.0F, 30.0F, 30.0F};
    q.color = {1.0F, 0.0F, 0.0F, 1.0F};
    stack.layers[3].quads.push_back(q);
    return stack;
  }
};

TEST_F(FrameResolve, TheFrameIsTheDriversResolveOfItsSamplesAndTheSamplesStay) {
  auto made = grid_gpu();
  ASSERT_TRUE(made.has_value()) << made.error().message();
  Gpu& gpu = *made;
  const gpu::Texture out = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  ASSERT_TRUE(gpu.render(document_, scene_, camera_, turned_square(), meshes_, out).has_value());
  const std::vector<std::uint8_t> frame = read(out);
  const std::vector<std::uint8_t> driver = driver_resolve(gpu.targets().msaa_colour);
  ASSERT_EQ(frame.size(), driver.size());
  ASSERT_EQ(frame.size(), std::size_t{kWidth} * kHeight * 4);

  std::size_t mixed = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const testing::Rgba ours = testing::pixel_at(frame, kWidth, x, y);
      const testing::Rgba theirs = testing::pixel_at(driver, kWidth, x, y);
      ASSERT_TRUE(testing::near(ours, theirs, 1)) << x << ", " << y << ": " << ours.r << " " << ours.g << " "
                                                  << ours.b << " against " << theirs.r << " " << theirs.g << " "
                                                  << theirs.b;
      // Between the square's red and the background's: an edge pixel.
      if (ours.r > 0x40 && ours.r < 0xE0 && ours.b < 0x40) ++mixed;
    }
  }
  EXPECT_GT(mixed, 10U) << "the square's edges mix samples";
}

TEST_F(FrameResolve, AResolveIntoRectanglesResolvesThemAloneEachPassItsOwn) {
  auto made = grid_gpu();
  ASSERT_TRUE(made.has_value()) << made.error().message();
  Gpu& gpu = *made;
  // The rectangles cross pixels of the square's edges, whose samples differ.
  const gpu::Texture whole = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  ASSERT_TRUE(gpu.render(document_, scene_, camera_, turned_square(), meshes_, whole).has_value());
  const std::vector<std::uint8_t> resolved = read(whole);
  const gpu::Texture& samples = gpu.targets().msaa_colour;

  auto resolver = SampleResolve::create(device());
  ASSERT_TRUE(resolver.has_value()) << resolver.error().message();
  const gpu::Texture out = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  auto view = out.create_view();
  ASSERT_TRUE(view.has_value());
  // Two resolves on one encoder, each with rectangles of its own: one a
  // pixel wide, one cut by the target's edge, one empty, one over the
  // square's edges.
  const std::vector<ScissorRect> first{{0, 0, 1, kHeight}, {kWidth - 5, 60, 20, 20}, {30, 30, 0, 9}};
  const std::vector<ScissorRect> second{{36, 4, 41, 3}, {50, 20, 9, 30}};
  Staging staging;
  gpu::CommandEncoder encoder = device().create_command_encoder("resolve within");
  gpu::RenderPassDescriptor clear;
  clear.label = "clear";
  clear.color_attachments.push_back({*view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store,
                                     gpu::Color{0.0, 1.0, 0.0, 1.0}});
  encoder.begin_render_pass(clear).end();
  const UploadTarget upload(queue(), device(), encoder, staging);
  resolver->resolve_within(device(), upload, encoder, samples, *view, first);
  resolver->resolve_within(device(), upload, encoder, samples, *view, second);
  submit_with_staging(queue(), staging, std::move(encoder));
  const std::vector<std::uint8_t> within = read(out);
  ASSERT_EQ(within.size(), resolved.size());

  const auto inside = [&](std::uint32_t x, std::uint32_t y) {
    const auto holds = [&](const ScissorRect& r) {
      return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };
    return std::ranges::any_of(first, holds) || std::ranges::any_of(second, holds);
  };
  std::size_t wrong_inside = 0;
  std::size_t wrong_outside = 0;
  std::size_t mixed_inside = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const testing::Rgba got = testing::pixel_at(within, kWidth, x, y);
      const testing::Rgba want = testing::pixel_at(resolved, kWidth, x, y);
      if (inside(x, y)) {
        wrong_inside += got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a ? 0 : 1;
        if (want.r > 0x40 && want.r < 0xE0 && want.b < 0x40) ++mixed_inside;
      } else {
        wrong_outside += got.r == 0 && got.g == 0xFF && got.b == 0 && got.a == 0xFF ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(wrong_inside, 0U);
  EXPECT_EQ(wrong_outside, 0U);
  EXPECT_GT(mixed_inside, 3U) << "the rectangles cross the square's edges";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
