// The first frame's warm-up: how a frame's overlays are shared out among
// its threads, and threads that draw their shares on devices of their own,
// or stop unfed.

#include "renderer/gpu/first_frame_warm_up.hpp"

#include <gtest/gtest.h>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using Op = scene_draw::DrawOp;

std::vector<Op::Kind> kinds(const selection::RecordedOverlay& recorded) {
  std::vector<Op::Kind> out;
  for (const Op& op : recorded.list->ops) out.push_back(op.kind);
  return out;
}

// One recorded list in layer 3 holds every kind of op the shares tell apart, and layer 7 holds a
// loose quad and a loose text. The list's own tables stay empty, since the test looks at ops and
// never draws them.
selection::OverlayStack frame_stack() {
  scene_draw::DrawList list;
  list.ops = {{Op::PushClip, 0, 0}, {Op::Quads, 0, 1}, {Op::Texts, 0, 1}, {Op::Paths, 0, 1},
              {Op::Images, 0, 1},   {Op::PopClip, 0, 0}};
  selection::OverlayStack stack;
  stack.layers[3].recorded.push_back({base::Shared<scene_draw::DrawList>(std::move(list)), {}});
  stack.layers[7].quads.push_back(scene_draw::QuadDraw{});
  stack.layers[7].texts.push_back(scene_draw::TextDraw{});
  return stack;
}

TEST(FirstFrameWarmUp, EachShareKeepsTheClipsAndItsOwnDraws) {
  const selection::OverlayStack stack = frame_stack();
  struct Case {
    std::uint32_t part, parts;
    std::vector<Op::Kind> ops;
    bool quads, texts;
  };
  // Each row gives the share, the number of shares, the ops left in the recorded list in their
  // original order, and whether the loose quad and text are kept.
  const Case cases[] = {
      {0, 3, {Op::PushClip, Op::Quads, Op::PopClip}, true, false},
      {1, 3, {Op::PushClip, Op::Texts, Op::PopClip}, false, true},
      {2, 3, {Op::PushClip, Op::Paths, Op::Images, Op::PopClip}, false, false},
      // Two shares: the text's share takes everything else too.
      {1, 2, {Op::PushClip, Op::Texts, Op::Paths, Op::Images, Op::PopClip}, false, true},
      // One share draws the whole frame.
      {0, 1, {Op::PushClip, Op::Quads, Op::Texts, Op::Paths, Op::Images, Op::PopClip}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.part << " of " << c.parts);
    const selection::OverlayStack share = warm_up_share(stack, c.part, c.parts);
    // A share keeps a recorded overlay even when its draws belong elsewhere, so the count is 1 in
    // every case. ASSERT guards the index on the next line.
    ASSERT_EQ(share.layers[3].recorded.size(), 1U);
    EXPECT_EQ(kinds(share.layers[3].recorded[0]), c.ops);
    EXPECT_EQ(share.layers[7].quads.size(), c.quads ? 1U : 0U);
    EXPECT_EQ(share.layers[7].texts.size(), c.texts ? 1U : 0U);
  }
  // The frame's own lists are left as they were.
  EXPECT_EQ(stack.layers[3].recorded[0].list->ops.size(), 6U);
}

class FirstFrameWarmUpRun : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    // The warm-up uses this format and size for its offscreen target, so no window is needed here.
    configuration_.format = gpu::TextureFormat::rgba8unorm_srgb;
    configuration_.width = 64;
    configuration_.height = 48;
  }
  gpu::SurfaceConfiguration configuration_;
  GridStyle grid_{8.0F, 1.0F, {0x20, 0x30, 0x40}, {0xF0, 0xF0, 0xF0}};
};

// No pixels are compared: a thread that failed to end would block a join and hang the test instead
// of failing an expectation.
TEST_F(FirstFrameWarmUpRun, TheSharesAreDrawnBeforeRunReturnsAndUnfedThreadsStop) {
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene::new_with_root("Window surface", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  selection::OverlayStack stack;
  scene_draw::QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  quad.place = {4.0F, 4.0F, 16.0F, 16.0F};
  quad.color = {1.0F, 0.0F, 0.0F, 1.0F};
  // The quad is the frame's only overlay, so share 0 gets it, while shares 1 and 2 have no
  // overlays to draw and must still finish.
  stack.layers[3].quads.push_back(quad);
  // The camera fits the 64 by 48 configuration, with (32, 24) being its middle.
  const camera::Camera2d camera{{32.0F, 24.0F}, {64.0F, 48.0F}, 1.0F};
  {
    FirstFrameWarmUp warm_up(configuration_, grid_, 3);
    warm_up.run(document, scene, camera, stack, true);
  }
  {
    // Never fed: dropping it ends its threads.
    FirstFrameWarmUp unused(configuration_, grid_, 2);
  }
  // Reached once `run` has returned and both objects have joined their threads.
  SUCCEED();
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
