// A frame whose canvas is one clear colour under covering content, as the
// welcome screen's: the overlays land on the cleared canvas, and a later
// ordinary frame draws as a fresh renderer's would.

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/gpu/testing/window_surface_fixture.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 64;

class CoveredBackdropFrame : public testing::WindowSurfaceTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    WindowSurfaceTest::SetUp();
    out_ = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  }

  Gpu make_gpu() {
    auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight,
                             GridStyle{8.0F, 1.5F, {0x20, 0x30, 0x40}, {0xF0, 0xF0, 0xF0}});
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  // A red square in the panels' slot.
  static selection::OverlayStack overlays() {
    selection::OverlayStack stack;
    scene_draw::QuadDraw q;
    q.axes = {1, 0, 0, 1};
    q.place = {20.0F, 16.0F, 24.0F, 24.0F};
    q.color = {1.0F, 0.0F, 0.0F, 1.0F};
    stack.layers[3].quads.push_back(q);
    return stack;
  }

  std::vector<std::uint8_t> frame(Gpu& gpu, bool covered) {
    gpu.set_backdrop_covered(covered);
    auto stats = gpu.render(document_, scene_, camera_, overlays(), meshes_, out_);
    gpu.set_backdrop_covered(false);
    EXPECT_TRUE(stats.has_value());
    auto pixels = read_back_texture(device(), queue(), out_);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  }

  gpu::Texture out_;
};

TEST_F(CoveredBackdropFrame, TheOverlaysLandOnTheClearedCanvasAndTheNextFrameDrawsAsAFreshOne) {
  Gpu gpu = make_gpu();
  const std::vector<std::uint8_t> covered = frame(gpu, true);
  // Everywhere the canvas's background, the square where it was drawn.
  const testing::Rgba background{0x20, 0x30, 0x40, 255};
  for (const auto& [x, y] : {std::pair{0U, 0U}, {kWidth - 1, kHeight - 1}, {60U, 30U}, {4U, 50U}}) {
    EXPECT_TRUE(testing::near(testing::pixel_at(covered, kWidth, x, y), background)) << x << ", " << y;
  }
  EXPECT_TRUE(testing::near(testing::pixel_at(covered, kWidth, 30, 26), testing::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(frame(gpu, true), covered);

  // The dot grid comes back, as a renderer that never drew a covered
  // frame draws it.
  const std::vector<std::uint8_t> ordinary = frame(gpu, false);
  EXPECT_NE(ordinary, covered);
  Gpu fresh = make_gpu();
  EXPECT_EQ(frame(fresh, false), ordinary);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
