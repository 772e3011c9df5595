// The first window's device made ahead of it: taken once, and the warm-up
// frame drawn on it leaves a later renderer on the same device drawing the
// welcome screen exactly as a renderer on a fresh device does.

#include "editor/lifecycle/early_gpu.hpp"

#include <gtest/gtest.h>

#include <set>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

constexpr std::uint32_t kWidth = 360;
constexpr std::uint32_t kHeight = 240;
constexpr float kScale = 0.5F;

class EarlyGpu : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
  }

  // The welcome screen drawn by a renderer of its own on `device`.
  static std::vector<std::uint8_t> welcome_pixels(const gpu::Adapter& adapter, const gpu::Device& device) {
    auto made = headless_gpu(adapter, device, device.queue(), kWidth, kHeight,
                             GridStyle{30.0F, 1.1F, {240, 240, 240}, {212, 212, 212}});
    EXPECT_TRUE(made.has_value());
    if (!made) return {};
    const gpu::Texture out = renderer::testing::OffscreenTarget::create(device, kWidth, kHeight).resolve;
    EXPECT_TRUE(draw_welcome_screen(*made, *lay_out_first_welcome(), out, kScale).has_value());
    auto pixels = read_back_texture(device, device.queue(), out);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  }
};

TEST_F(EarlyGpu, TheDeviceIsTakenOnceAndOnlyAfterTheStart) {
  EXPECT_FALSE(take_early_gpu().has_value()) << "nothing was started";
  start_early_gpu();
  start_early_gpu();
  std::optional<PreparedDevice> first = take_early_gpu();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->device.adapter_info().name, first->adapter.info().name);
  EXPECT_FALSE(take_early_gpu().has_value()) << "a second window makes its own";
  release_early_gpu();
  join_early_gpu();
}

TEST_F(EarlyGpu, AfterTheWarmUpFrameARendererOnTheDeviceDrawsTheWelcomeScreenAsAFreshOne) {
  // The warm-up renderer is kept while the next one makes its pipelines,
  // which are then the ones it built.
  std::unique_ptr<Gpu> warm = warm_welcome_frame(adapter(), device(), gpu::TextureFormat::rgba8unorm_srgb, kScale,
                                                       *lay_out_first_welcome());
  ASSERT_NE(warm, nullptr);
  const std::vector<std::uint8_t> warmed = welcome_pixels(adapter(), device());
  warm.reset();
  wait_idle();

  auto instance = gpu::Instance::create();
  ASSERT_TRUE(instance.has_value());
  auto adapter = instance->request_adapter();
  ASSERT_TRUE(adapter.has_value());
  auto device = adapter->request_device({"fresh device", {}});
  ASSERT_TRUE(device.has_value());
  const std::vector<std::uint8_t> fresh = welcome_pixels(*adapter, *device);
  ASSERT_EQ(warmed.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_EQ(warmed, fresh);
  // Not one colour: the screen's texts and controls were drawn.
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < fresh.size(); i += 4) {
    colours.insert(std::uint32_t{fresh[i]} | std::uint32_t{fresh[i + 1]} << 8 | std::uint32_t{fresh[i + 2]} << 16);
  }
  EXPECT_GT(colours.size(), 16U);
}

// The canvas warm-up draws each kind of work a page's first frame has: a
// shadow blurred into its mask, a layer rendered for a blurred picture,
// texts, pictures and icons, with nothing missing; and the frames after it
// keep the picture under the overlays, as the window's do.
TEST_F(EarlyGpu, TheCanvasWarmUpDrawsEveryKindOfWorkOfAPagesFirstFrame) {
  const std::optional<WarmCanvas> warmed =
      warm_canvas_frame(adapter(), device(), gpu::TextureFormat::rgba8unorm_srgb);
  ASSERT_TRUE(warmed.has_value());
  const FrameStats& first = warmed->first;
  EXPECT_EQ(first.redrawn, 1U);
  EXPECT_GE(first.shadow_masks_rendered, 1U);
  EXPECT_GE(first.blur_passes, 4U) << "the shadow's and the picture's blurs, two passes each";
  EXPECT_GE(first.layer_textures_completed, 2U) << "the blurred picture's and the blurred icon's";
  EXPECT_GT(first.glyphs, 10U);
  EXPECT_GT(first.path_tris, 0U) << "the icons on the canvas";
  EXPECT_EQ(first.missing_textures, 0U);
  EXPECT_GE(first.visited, 9U) << "the card, its four children, the picture and the two icons beside it";
  EXPECT_EQ(first.culled, 0U);
  EXPECT_GE(warmed->kept_frames, 6U) << "at each zoom, the three frames after the first keep the picture";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
