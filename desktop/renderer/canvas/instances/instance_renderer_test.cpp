// The scene instance pass on lavapipe: which records a draw list gives for
// the cache's targets, what counts as missing, ranges, and the straight
// colour restored from a target.

#include "renderer/canvas/instances/instance_renderer.hpp"

#include <cstddef>
#include <vector>

#include "base/text/format.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/instance_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// Checks which records the renderer makes from a draw list, which absent textures it counts as
// missing, and what colour finally reaches a target. Each case fills the shared cache by hand,
// with nothing painted unless the test does it, then passes a list through preparation. The layout
// and counting cases stop at the CPU records. The colour case goes on through upload, drawing and
// readback, in that order, because a draw reads what the last upload wrote.
constexpr std::uint32_t kSize = 16;

class InstanceRendererTest : public testing::InstanceFixture {
 protected:
  // Makes a target the cache takes as drawable, though nothing is painted into it. The 4 by 4 size
  // is only texels: the quad's place comes from the item or from the region. The region is set
  // last, on the entry that now exists, and is left empty unless a test gives one.
  void rendered(const TargetKey& key, std::optional<scene_draw::Rect> region = std::nullopt) {
    cache_->ensure_protecting(device(), key, 4, 4, TargetKind::Plain, {});
    cache_->mark_rendered(key, {});
    cache_->current(key)->region = region;
  }
};

// The 10 by 20 size and the half opacity come back in the record's place and tint, so they differ
// from the target's own 4 by 4 size.
scene_draw::InstanceDraw instance_of(domain::SceneId scene) {
  scene_draw::InstanceDraw item;
  item.scene = scene;
  item.size = {10, 20};
  item.opacity = 0.5F;
  return item;
}

TEST_F(InstanceRendererTest, UnrenderedTargetsCountAsMissingUnlessDiscarded) {
  const domain::SceneId scene = domain::SceneId::fresh();
  const TargetKey key = TargetKey::scene(scene, TargetPurpose::Instance, 0);
  // The entry exists but was never marked as rendered, so it must count just like an absent one.
  cache_->ensure_protecting(device(), key, 4, 4, TargetKind::StencilClip, {});
  scene_draw::DrawList list;
  list.push_instance(instance_of(scene));
  EXPECT_EQ(instances_->prepare_list(list, *cache_), 1U);
  EXPECT_EQ(instances_->record_count(), 0U);
  EXPECT_EQ(cache_->misses(), 1U);
  // A discard says the absence is intended, so the same list that counted one miss above now
  // counts none.
  cache_->discard(key);
  EXPECT_EQ(instances_->prepare_list(list, *cache_), 0U);

  // Re-created at a new size and not yet rendered: drawn from the previous one.
  rendered(key);
  // Asking for another size moves the rendered 4 by 4 texture aside and leaves the 8 by 8 one
  // unrendered. The record below must still appear, with its place unchanged by the texture's
  // size.
  cache_->ensure_protecting(device(), key, 8, 8, TargetKind::Plain, {});
  EXPECT_EQ(instances_->prepare_list(list, *cache_), 0U);
  ASSERT_EQ(instances_->record_count(), 1U);
  EXPECT_EQ(instances_->record(0).place, (std::array<float, 4>{0, 0, 10, 20}));
  EXPECT_EQ(instances_->record(0).tint, (std::array<float, 4>{1, 1, 1, 0.5F}));
}

TEST_F(InstanceRendererTest, LayersByRegionAndShadowsBySlot) {
  scene_draw::DrawList list;
  scene_draw::LayerDraw layer;
  layer.id = {1};
  layer.rect = {0, 0, 5, 5};
  layer.opacity = 0.25F;
  list.push_layer(layer);
  scene_draw::LayerDraw unnamed = layer;
  unnamed.id = {2};
  list.layers.push_back(unnamed);  // no op names it
  scene_draw::ShadowDraw shadow;
  shadow.id = {3};
  shadow.transform = base::Affine2::from_axes({2, 0}, {0, 2}, {0, 0});
  scene_draw::EffectRecord inner;
  inner.kind = scene_draw::EffectRecord::InnerShadow;
  scene_draw::EffectRecord drop;
  drop.offset_x = 1;
  drop.offset_y = 2;
  drop.color = {1, 0.5F, 0, 0.5F};
  shadow.shadows = {inner, drop};
  list.push_shadow(shadow);
  rendered(TargetKey::layer({1}), scene_draw::Rect{10, 20, 5, 30});
  // Slot 1 is the drop shadow's position in the shadows vector. The inner shadow before it takes
  // slot 0 but gives neither a record nor a miss.
  rendered({TargetKey::ShadowMask{{3}, 1}}, scene_draw::Rect{1, 1, 3, 4});

  EXPECT_EQ(instances_->prepare_composited(list, *cache_), 0U) << "the unnamed layer is not counted";
  EXPECT_EQ(instances_->prepare_list(list, *cache_), 1U);
  ASSERT_EQ(instances_->record_count(), 2U);
  // The region acts as two corners: 30 - 20 gives height 10, while 5 - 10 is negative and ends up
  // as width 0. The layer's own rect plays no part.
  EXPECT_EQ(instances_->record(0).place, (std::array<float, 4>{10, 20, 0, 10})) << "placed by the region";
  // The offset (1, 2) goes through the doubling axes to (2, 4), then the region's corner (1, 1) is
  // added. The extent, 3 - 1 by 4 - 1, is not scaled.
  EXPECT_EQ(instances_->record(1).place, (std::array<float, 4>{3, 5, 2, 3})) << "offset by the affine";
  EXPECT_EQ(instances_->record(1).tint, (std::array<float, 4>{0.5F, 0.25F, 0, 0.5F}))
      << "the stored sRGB colour, premultiplied";
  // One range per item, layers before shadows. The unnamed layer has no texture and keeps an empty
  // range, so later items can still be found by their index.
  EXPECT_EQ(instances_->ranges(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}, {1, 1}, {1, 2}}));

  // A rendered mask without a region is missing.
  cache_->current({TargetKey::ShadowMask{{3}, 1}})->region.reset();
  EXPECT_EQ(instances_->prepare_composited(list, *cache_), 1U);
}

TEST_F(InstanceRendererTest, RestoresTheStraightColourOfATarget) {
  const TargetKey key = TargetKey::layer({9});
  rendered(key, scene_draw::Rect{0, 0, kSize, kSize});
  {
    const InstanceTarget* target = cache_->current(key);
    gpu::CommandEncoder encoder = device().create_command_encoder("fill target");
    gpu::RenderPassDescriptor d;
    d.label = "fill target";
    d.color_attachments.push_back(
        {target->colour.view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, {0.25, 0.25, 0.25, 0.5}});
    encoder.begin_render_pass(d).end();
    // Submitted ahead of the drawing commands, so the target holds its colour by the time it is
    // sampled.
    queue().submit({encoder.finish()});
  }
  scene_draw::DrawList list;
  scene_draw::LayerDraw layer;
  layer.id = {9};
  list.push_layer(layer);
  instances_->prepare_list(list, *cache_);
  const camera::Camera2d view{{kSize / 2.0F, kSize / 2.0F}, {kSize, kSize}, 1.0F};
  instances_->upload_into(device(), UploadTarget(queue()), view);
  testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
  gpu::CommandEncoder encoder = device().create_command_encoder("instance test");
  gpu::RenderPassDescriptor d;
  d.label = "instance test";
  d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
  {
    gpu::RenderPass pass = encoder.begin_render_pass(d);
    instances_->draw_range(pass, *cache_, 0, 1, instances_->plain());
    // An empty range must draw nothing. A second blend of the same quad would raise alpha from 0.5
    // to 0.75, about 191 instead of 128, and fail the check below.
    instances_->draw_range(pass, *cache_, 1, 1, instances_->plain());
    pass.end();
  }
  queue().submit({encoder.finish()});
  const auto pixels = must(read_back_texture(device(), queue(), target.resolve));
  // (0.5, 0.5, 0.5, 0.5) out of the shader, blended over transparent black:
  // colour 0.25 stored as 64, alpha 128.
  const testing::Rgba got = testing::pixel_at(pixels, kSize, 8, 8);
  EXPECT_TRUE(near(got, {64, 64, 64, 128})) << fmt::format("{} {} {} {}", got.r, got.g, got.b, got.a);
}

// The record the vertex stage reads per instance: three vectors of four
// floats, 48 bytes apart.
TEST(InstanceRecordLayout, AxesPlaceAndTintIn48Bytes) {
  struct Field {
    const char* name;
    std::size_t offset;
    std::size_t expected;
  };
  // The stride is listed like one more offset, so that a single loop checks it along with the
  // members.
  const std::vector<Field> fields{{"axes", offsetof(InstanceRecord, axes), 0},
                                  {"place", offsetof(InstanceRecord, place), 16},
                                  {"tint", offsetof(InstanceRecord, tint), 32},
                                  {"stride", sizeof(InstanceRecord), 48}};
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST_F(InstanceRendererTest, UploadGrowsToTheNextPowerOfTwo) {
  scene_draw::DrawList list;
  const domain::SceneId scene = domain::SceneId::fresh();
  rendered(TargetKey::scene(scene, TargetPurpose::Instance, 0));
  // One more than the initial capacity of 256, so the buffer has to grow. All the items share one
  // texture.
  for (int i = 0; i < 257; ++i) list.push_instance(instance_of(scene));
  instances_->prepare_list(list, *cache_);
  instances_->upload_into(device(), UploadTarget(queue()), {{0, 0}, {16, 16}, 1});
  EXPECT_EQ(instances_->capacity(), 512U);
  EXPECT_EQ(instances_->capacity() * sizeof(InstanceRecord), 24576U);
  // No shadow drawn around its fill: the holes keep their one empty entry.
  EXPECT_EQ(instances_->hole_capacity(), 1U);
  // Index 256 is the last of the 257 records.
  EXPECT_FALSE(instances_->holed(256));
  // Index 4 is the last of the five composite pipelines.
  EXPECT_EQ(InstanceRenderer::composite_index(domain::BlendMode::Exclusion), 4U);
  EXPECT_EQ(InstanceRenderer::composite_index(domain::BlendMode::Overlay), 0U);
}

}  // namespace
}  // namespace florn::renderer
