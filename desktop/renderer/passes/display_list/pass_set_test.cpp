// Pass sets on lavapipe: a list prepared and drawn through the belt, image
// placeholders, the child view of offscreen renders, and the mid-frame flush.

#include "renderer/passes/display_list/pass_set.hpp"

#include <cmath>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::DrawOp;

constexpr std::uint32_t kSize = 32;

// Identity axes keep the quad upright and unscaled, so `x`, `y`, `w` and `h` are its exact bounds.
// Clips are quads too, so the tests build them with this as well.
scene_draw::QuadDraw quad(float x, float y, float w, float h, std::array<float, 4> color) {
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, w, h};
  q.color = color;
  return q;
}

// Supplies the one renderer a pass set cannot do without; tests that need clips or instances
// create their own. The belt lives in the fixture because a pass set only points to it.
class PassSetTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // `flush` asks for the watcher, so it is disabled before a test can get that far.
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    quads.emplace(std::move(*made));
  }

  std::optional<QuadRenderer> quads;
  Staging staging;
};

TEST(ChildView, FitsTheRectangleOrFallsBackToZoomOne) {
  struct Case {
    scene_draw::Rect rect;
    std::uint32_t width, height;
    float zoom;
  };
  // The tighter side sets the zoom: 200 / 100 = 2 wins over 200 / 50 = 4. A rectangle with no
  // width or no height gives 1. A target of 0 × 0 counts as 1 × 1, hence 1 / 10 = 0.1. The tiny
  // rectangle would give about 6.4e31, which a float can hold, yet it falls back to 1 as well.
  for (const Case& c : {Case{{0, 0, 100, 50}, 200, 200, 2.0f}, Case{{5, 5, 5, 5}, 64, 64, 1.0f},
                        Case{{0, 0, 0, 30}, 64, 64, 1.0f}, Case{{0, 0, 10, 10}, 0, 0, 0.1f},
                        Case{{0, 0, 1e-30f, 1e-30f}, 64, 64, 1.0f}}) {
    SCOPED_TRACE(fmt::format("{} {} {} {}", c.rect.min_x, c.rect.min_y, c.rect.max_x, c.rect.max_y));
    const camera::Camera2d view = child_view(c.rect, c.width, c.height);
    EXPECT_EQ(view.zoom, c.zoom);
    EXPECT_EQ(view.viewport, (base::Vec2{float(std::max(c.width, 1u)), float(std::max(c.height, 1u))}));
    EXPECT_EQ(view.center, (base::Vec2{(c.rect.min_x + c.rect.max_x) / 2, (c.rect.min_y + c.rect.max_y) / 2}));
  }
}

TEST(Placeholders, EachImageGetsAGreyQuadAfterTheListsQuads) {
  DrawList list;
  list.quads.push_back(quad(0, 0, 1, 1, {1, 0, 0, 1}));
  scene_draw::ImageDraw image;
  image.transform = base::Affine2{2, 0, 0, 3, 10, 20};
  image.size = {4, 5};
  image.opacity = 0.5f;
  image.radius = {1, 2, 3, 4};
  list.images.push_back(image);
  const auto quads = quads_with_placeholders(list);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], list.quads[0]);
  EXPECT_EQ(quads[1].axes, (std::array<float, 4>{2, 0, 0, 3}));
  // The size stays 4 × 5 rather than 8 × 15, because the scale by 2 and 3 is already in the axes.
  EXPECT_EQ(quads[1].place, (std::array<float, 4>{10, 20, 4, 5}));
  EXPECT_EQ(quads[1].color, (std::array<float, 4>{0.9163f, 0.9163f, 0.9163f, 0.5f}));
  EXPECT_EQ(quads[1].radius, image.radius);
}

TEST_F(PassSetTest, AListDrawsItsQuadsAndTheImagesPlaceholders) {
  PassSet set(device(), queue(), staging, {&*quads});
  DrawList list;
  list.quads.push_back(quad(0, 0, 16, 16, {1, 0, 0, 1}));
  list.quads.push_back(quad(0, 16, 16, 16, {0, 0, 1, 1}));
  scene_draw::ImageDraw image;
  image.transform = base::Affine2{1, 0, 0, 1, 16, 0};
  image.size = {16, 32};
  list.images.push_back(image);
  list.ops = {{DrawOp::Quads, 0, 1}, {DrawOp::Quads, 1, 2}, {DrawOp::Images, 0, 1}};
  // Image 0 is then drawn as quad 2, right after the two listed quads. Left at 0, the base would
  // draw the red quad a second time in place of the placeholder.
  set.placeholder_quad_base = list.quads.size();

  testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
  // Centred on (16, 16) at zoom 1 in a 32 × 32 viewport, list coordinates equal pixels, so the
  // probes below can be read straight off the quads.
  set.prepare_list(list, {{16, 16}, {kSize, kSize}, 1.0f});
  set.draw_display_list(target.colour_view, target.stencil_view, list, std::nullopt, target.resolve_view);
  submit_with_staging(queue(), staging, std::move(set.encoder()));
  auto pixels = read_back_texture(device(), queue(), target.resolve);
  ASSERT_TRUE(pixels.has_value());
  const int grey = static_cast<int>(std::lround(0.9163 * 255));
  struct Probe {
    std::uint32_t x, y;
    testing::Rgba want;
  };
  for (const Probe& p : {Probe{4, 4, {255, 0, 0, 255}}, Probe{4, 28, {0, 0, 255, 255}},
                         Probe{24, 8, {grey, grey, grey, 255}}, Probe{24, 28, {grey, grey, grey, 255}}}) {
    const testing::Rgba got = testing::pixel_at(*pixels, kSize, p.x, p.y);
    EXPECT_TRUE(testing::near(got, p.want)) << p.x << ", " << p.y << ": " << got.r << " " << got.g << " " << got.b;
  }
}

TEST_F(PassSetTest, NestedClipsCutTheirContentAndLeaveTheStencilAtZero) {
  auto clips = ClipRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4);
  ASSERT_TRUE(clips.has_value()) << clips.error().message();
  PassSet set(device(), queue(), staging, {&*quads, &*clips});
  const camera::Camera2d view{{16, 16}, {kSize, kSize}, 1.0f};
  testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);

  // The left half (rounded: a stencil level) clips an image without its
  // texture; the top half inside it (a whole-pixel rectangle: a scissor)
  // clips a red square over everything.
  DrawList clipped;
  clipped.clips.push_back(quad(0, 0, 16, 32, {1, 1, 1, 1}));
  clipped.clips.back().radius = {2, 2, 2, 2};
  clipped.clips.push_back(quad(0, 0, 32, 16, {1, 1, 1, 1}));
  clipped.quads.push_back(quad(0, 0, 32, 32, {1, 0, 0, 1}));
  scene_draw::ImageDraw image;
  image.size = {32, 32};
  clipped.images.push_back(image);
  // Each pop names the clip of its push, in reverse order. The image is drawn between the two
  // pushes, so only the left half cuts it; the red square is cut by both clips.
  clipped.ops = {{DrawOp::PushClip, 0, 0}, {DrawOp::Images, 0, 1}, {DrawOp::PushClip, 1, 0},
                 {DrawOp::Quads, 0, 1},    {DrawOp::PopClip, 1, 0}, {DrawOp::PopClip, 0, 0}};
  set.placeholder_quad_base = clipped.quads.size();
  set.prepare_list(clipped, view);
  set.draw_display_list(target.colour_view, target.stencil_view, clipped, std::nullopt, target.resolve_view);
  submit_with_staging(queue(), staging, std::move(set.encoder()));
  auto first = read_back_texture(device(), queue(), target.resolve);
  ASSERT_TRUE(first.has_value());
  const int grey = static_cast<int>(std::lround(0.9163 * 255));
  struct Probe {
    std::uint32_t x, y;
    testing::Rgba want;
  };
  // One probe per quadrant: top left is inside both clips and red, bottom left is inside the first
  // only and keeps the grey placeholder. The right half is outside the first clip, so it stays
  // transparent even at the top, where the second clip alone would let red through.
  for (const Probe& p : {Probe{4, 4, {255, 0, 0, 255}}, Probe{4, 28, {grey, grey, grey, 255}},
                         Probe{28, 4, {0, 0, 0, 0}}, Probe{28, 28, {0, 0, 0, 0}}}) {
    const testing::Rgba got = testing::pixel_at(*first, kSize, p.x, p.y);
    EXPECT_TRUE(testing::near(got, p.want)) << p.x << ", " << p.y << ": " << got.r << " " << got.g << " " << got.a;
  }

  // A second list on the same stencil: content at depth 0 covers everything,
  // so every pixel the clips raised came back to 0.
  DrawList after;
  after.quads.push_back(quad(0, 0, 32, 32, {0, 1, 0, 1}));
  after.ops = {{DrawOp::Quads, 0, 1}};
  // The submit above moved the encoder out. The new one must be in place before `prepare_list`,
  // which stages its uploads onto the current encoder.
  set.encoder() = device().create_command_encoder("second list");
  set.placeholder_quad_base = after.quads.size();
  set.prepare_list(after, view);
  set.draw_display_list(target.colour_view, target.stencil_view, after, std::nullopt, target.resolve_view);
  submit_with_staging(queue(), staging, std::move(set.encoder()));
  auto second = read_back_texture(device(), queue(), target.resolve);
  ASSERT_TRUE(second.has_value());
  // Every third pixel from 0 to 30 makes 121 probes, spread over all four quadrants. A stencil
  // level left behind in one of them would keep the green out there.
  for (std::uint32_t y = 0; y < kSize; y += 3) {
    for (std::uint32_t x = 0; x < kSize; x += 3) {
      const testing::Rgba got = testing::pixel_at(*second, kSize, x, y);
      ASSERT_TRUE(testing::near(got, {0, 255, 0, 255})) << x << ", " << y << ": " << got.r << " " << got.g;
    }
  }
}

TEST_F(PassSetTest, OffscreenListsWithCompositesNotReadyAreNotDrawnAndGoStale) {
  auto cache = SceneTextureCache::create(device(), gpu::TextureFormat::rgba8unorm, 4);
  ASSERT_TRUE(cache.has_value()) << cache.error().message();
  auto instances =
      InstanceRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4, cache->texture_layout());
  ASSERT_TRUE(instances.has_value()) << instances.error().message();
  PassSet set(device(), queue(), staging, {&*quads, nullptr, nullptr, nullptr, &*instances, &*cache});
  cache->tick();

  // A list compositing one layer whose texture does not exist yet.
  DrawList list;
  list.quads.push_back(quad(0, 0, 10, 10, {1, 0, 0, 1}));
  scene_draw::LayerDraw layer;
  layer.id = {7};
  layer.rect = {0, 0, 10, 10};
  layer.content = base::Shared<DrawList>(DrawList{});
  list.layers.push_back(std::move(layer));
  list.ops = {{DrawOp::Quads, 0, 1}, {DrawOp::Layer, 0, 0}};
  const TargetKey key = TargetKey::layer({1});
  const TargetKey layer_key = TargetKey::layer({7});

  frame_counters() = {};
  const RenderStamp stamp{1, 2, 3, 4};
  ASSERT_TRUE(cache->ensure_protecting(device(), key, 16, 16, TargetKind::StencilClip, {}));
  // Both stamps are set first, so that the checks below can see the failed render clear them.
  cache->mark_rendered(key, stamp);
  cache->current(key)->layer_stamp = stamp;
  EXPECT_EQ(set.render_list_into_target(list, {0, 0, 10, 10}, key, 16, 16, {}), 0u);
  EXPECT_FALSE(cache->current(key)->stamp.has_value()) << "an incomplete picture is not kept as complete";
  EXPECT_FALSE(cache->current(key)->layer_stamp.has_value());
  EXPECT_EQ(frame_counters().passes_total, 0u) << "nothing was drawn";
  EXPECT_EQ(frame_counters().offscreen_list_renders, 1u);
  // The key is noted although nothing was drawn.
  EXPECT_EQ(set.used_keys(), std::vector<TargetKey>{key});

  // Once the layer's texture is there, the list is drawn.
  ASSERT_TRUE(cache->ensure_protecting(device(), layer_key, 16, 16, TargetKind::StencilClip, {}));
  cache->mark_rendered(layer_key, stamp);
  // The failed render cleared this stamp, so it is set again to show that a successful one leaves
  // it alone.
  cache->mark_rendered(key, stamp);
  // An empty rectangle still gets its pass: the view falls back to zoom 1, as in the `ChildView`
  // cases.
  EXPECT_EQ(set.render_list_into_target(list, {0, 0, 0, 0}, key, 16, 16, {}), 0u);
  EXPECT_EQ(cache->current(key)->stamp, stamp);
  EXPECT_EQ(frame_counters().passes_total, 1u);
  EXPECT_EQ(frame_counters().passes_since_flush, 1u);
  submit_with_staging(queue(), staging, std::move(set.encoder()));
  wait_idle();
}

TEST_F(PassSetTest, TwoFlushesLeaveOneSubmissionInFlight) {
  PassSet set(device(), queue(), staging, {&*quads});
  frame_counters() = {};
  // Pretends that eight passes were recorded, the lowest count at which a flush is due.
  frame_counters().passes_since_flush = 8;
  set.flush_if_due();
  EXPECT_EQ(staging.in_flight_submissions().size(), 1u);
  EXPECT_EQ(frame_counters().flushes, 1u);
  EXPECT_EQ(frame_counters().passes_since_flush, 0u);
  set.flush_if_due();
  EXPECT_EQ(frame_counters().flushes, 1u) << "nothing due";
  // Unconditional, so it submits even with no passes counted. Two submissions are then in flight,
  // and the older is waited for.
  set.flush();
  EXPECT_EQ(staging.in_flight_submissions().size(), 1u);
  EXPECT_EQ(frame_counters().waits, 1u) << "the second flush waited for the first";
  // The one left is the newest, so the wait took the older submission and not the one just made.
  EXPECT_EQ(staging.in_flight_submissions().back(), device().last_submission());
  wait_idle();
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
