// The batch flush step on lavapipe: empty batches draw nothing, and layer
// composites pick their pipeline by blend mode.

#include "renderer/passes/display_list/draw_batch.hpp"

#include "base/text/format.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/instance_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

constexpr std::uint32_t kSize = 16;

class DrawBatchTest : public testing::InstanceFixture {
 protected:
  void SetUp() override {
    InstanceFixture::SetUp();
    // One opaque layer texture of grey 0.5, covering the whole view.
    const TargetKey key = TargetKey::layer({7});
    cache_->ensure_protecting(device(), key, 4, 4, TargetKind::Plain, {});
    cache_->mark_rendered(key, {});
    cache_->current(key)->region = scene_draw::Rect{0, 0, kSize, kSize};
    const InstanceTarget* target = cache_->current(key);
    gpu::CommandEncoder encoder = device().create_command_encoder("fill layer");
    gpu::RenderPassDescriptor d;
    d.label = "fill layer";
    d.color_attachments.push_back(
        {target->colour.view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, {0.5, 0.5, 0.5, 1}});
    encoder.begin_render_pass(d).end();
    queue().submit({encoder.finish()});
  }

  // The centre pixel after flushing `batch` over a grey 0.5 backdrop.
  testing::Rgba flushed(const DrawBatch& batch) {
    scene_draw::DrawList list;
    scene_draw::LayerDraw layer;
    layer.id = {7};
    list.push_layer(layer);
    instances_->prepare_list(list, *cache_);
    const camera::Camera2d view{{kSize / 2.0F, kSize / 2.0F}, {kSize, kSize}, 1.0F};
    instances_->upload_into(device(), UploadTarget(queue()), view);
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("batch test");
    gpu::RenderPassDescriptor d;
    d.label = "batch test";
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear,
                                   gpu::StoreOp::store, {0.5, 0.5, 0.5, 1}});
    gpu::RenderPassDepthStencilAttachment stencil{target.stencil_view};
    stencil.depth_load_op = gpu::LoadOp::load;
    stencil.stencil_load_op = gpu::LoadOp::clear;
    d.depth_stencil_attachment = stencil;
    {
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      PreparedRenderers renderers;
      renderers.instances = &*instances_;
      renderers.textures = &*cache_;
      flush_batch(pass, renderers, batch);
      pass.end();
    }
    queue().submit({encoder.finish()});
    const auto pixels = must(read_back_texture(device(), queue(), target.resolve));
    return testing::pixel_at(pixels, kSize, 8, 8);
  }

};

std::string rgba_text(const testing::Rgba& c) { return fmt::format("{} {} {} {}", c.r, c.g, c.b, c.a); }

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST_F(DrawBatchTest, EmptyBatchesDrawNothing) {
  // Grey 0.5 is 128; a drawn layer would show as something else only under
  // a blend, so check against a layer drawn with screen.
  const auto code = static_cast<std::uint8_t>(domain::BlendMode::Screen);
  const testing::Rgba backdrop{128, 128, 128, 255};
  for (const DrawBatch& batch : {DrawBatch{DrawBatch::None, code, 0, 1, 0}, DrawBatch{DrawBatch::Instances, code, 0, 0, 0},
                                 DrawBatch{DrawBatch::Paths, code, 0, 1, 0}, DrawBatch{DrawBatch::Text, code, 0, 1, 0}}) {
    SCOPED_TRACE(static_cast<int>(batch.kind));
    const testing::Rgba got = flushed(batch);
    EXPECT_TRUE(near(got, backdrop)) << rgba_text(got);
  }
}

TEST_F(DrawBatchTest, LayerCompositesPickTheirPipelineByBlendMode) {
  const auto mode = [](domain::BlendMode m) { return static_cast<std::uint8_t>(m); };
  // Normal over the backdrop: the layer's 0.5 (128). Darken has no
  // pipeline of its own and draws like normal. Screen: 1 − 0.5 · 0.5 = 0.75,
  // 191.
  const testing::Rgba normal = flushed({DrawBatch::Instances, mode(domain::BlendMode::Normal), 0, 1, 0});
  const testing::Rgba darken = flushed({DrawBatch::Instances, mode(domain::BlendMode::Darken), 0, 1, 0});
  const testing::Rgba screen = flushed({DrawBatch::Instances, mode(domain::BlendMode::Screen), 0, 1, 0});
  EXPECT_TRUE(near(normal, {128, 128, 128, 255})) << rgba_text(normal);
  EXPECT_TRUE(near(darken, normal)) << rgba_text(darken);
  EXPECT_TRUE(near(screen, {191, 191, 191, 255})) << rgba_text(screen);
}

}  // namespace
}  // namespace florn::renderer
