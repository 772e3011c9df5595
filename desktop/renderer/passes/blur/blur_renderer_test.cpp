// Effect target placement, and the blur passes and effect composites run on
// lavapipe over small rgba8 targets and read back.

#include "renderer/passes/blur/blur_renderer.hpp"

#include <cmath>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/passes/blur/effect_targets.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using effect_targets::EffectTarget;

TEST(EffectTargets, ShadowScaleStepsByRootTwoAndDropsForWideBlurs) {
  // 2·log2(1.5) is about 1.17, rounded up to 2 and halved to 1, giving 2. For 1.1 the value 0.275
  // rounds up to 1, giving 2^0.5, while 1.0 is already a step and stays.
  EXPECT_FLOAT_EQ(effect_targets::stepped_scale(1.5F), 2.0F);
  EXPECT_FLOAT_EQ(effect_targets::stepped_scale(1.0F), 1.0F);
  EXPECT_NEAR(effect_targets::stepped_scale(1.1F), 1.41421F, 1e-4F);
  const camera::Camera2d view{{0, 0}, {800, 600}, 4.0F};
  const auto wide = effect_targets::shadow_mask({0, 0}, {100, 100}, view, 10.0F, 0.0F, {0, 0}, 0.0F);
  ASSERT_TRUE(wide);
  // Zoom 4 alone would give scale 4, but a blur of 10 lowers it to 2 / 10 = 0.2 texels per scene
  // unit.
  EXPECT_FLOAT_EQ(wide->scale, 0.2F);
  EXPECT_FALSE(effect_targets::shadow_mask({0, 0}, {1, 1}, {{0, 0}, {8, 8}, 0.0F}, 1, 0, {0, 0}, 0));
}

TEST(EffectTargets, HugeShadowsAreClippedToTheViewAndShrunk) {
  const camera::Camera2d view{{0, 0}, {1000, 1000}, 1.0F};
  const auto clipped = effect_targets::shadow_mask({-1e6F, -10}, {1e6F, 10}, view, 0.0F, 0.0F, {50, 0}, 0.0F);
  ASSERT_TRUE(clipped);
  EXPECT_LE(clipped->size[0], effect_targets::max_side);
  // The view's left edge is -500. Taking off the shadow offset of 50 and the padding of 2 puts the
  // origin at -552, inside the bounds checked here.
  EXPECT_LT(clipped->origin.x, -550.0F + 1.0F);
  EXPECT_GT(clipped->origin.x, -560.0F);
  EXPECT_FALSE(effect_targets::shadow_mask({5e6F, 5e6F}, {6e6F, 6e6F}, view, 0, 0, {0, 0}, 0)) << "out of view";
  // Here the view is wide enough to keep the whole box, so clipping cannot help: 80004 texels at
  // scale 1 must come down to 2048, a scale of about 0.0256.
  const camera::Camera2d tight{{0, 0}, {100000, 100}, 1.0F};
  const auto shrunk = effect_targets::shadow_mask({-40000, -10}, {40000, 10}, tight, 0, 0, {0, 0}, 0);
  ASSERT_TRUE(shrunk);
  EXPECT_LE(shrunk->size[0], effect_targets::max_side);
  EXPECT_LT(shrunk->scale, 1.0F);
}

TEST(EffectTargets, ContentLayersRoundUpToMultiplesOf32) {
  const camera::Camera2d view{{0, 0}, {4096, 4096}, 1.0F};
  struct Case {
    float w, h;
    std::array<std::uint32_t, 2> size;
  };
  // 100 becomes (100 + 31) / 32 * 32 = 128 in integer division, and 37 becomes 64. 2040 lands
  // exactly on the limit of 2048, so it still takes the pixel-aligned path with an unchanged
  // scale.
  for (const Case c : {Case{100, 37, {128, 64}}, Case{2040, 10, {2048, 32}}}) {
    SCOPED_TRACE(c.w);
    const auto target = effect_targets::content_layer({0, 0}, {c.w, c.h}, view, 0.0F);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->size, c.size);
    EXPECT_EQ(target->scale, 1.0F);
    EXPECT_EQ(target->origin.x, 0.0F);
  }
  // 6000 pixels exceed the limit, so this case goes through the shrinking path, where the scale
  // drops below the zoom.
  const auto big = effect_targets::content_layer({-3000, 0}, {3000, 10}, {{0, 0}, {8192, 100}, 1.0F}, 0.0F);
  ASSERT_TRUE(big);
  EXPECT_LE(big->size[0], effect_targets::max_side);
  EXPECT_FALSE(effect_targets::content_layer({1e5F, 0}, {2e5F, 1}, view, 0));
}

constexpr std::uint32_t kSide = 8;

class BlurTest : public gpu::testing::GpuTest {
 protected:
  // Unwraps a result or throws its message, which fails the running test. GoogleTest's fatal
  // assertions cannot be used in a function that returns a value.
  template <typename T>
  static T must(std::expected<T, gpu::GpuError> value) {
    if (!value) throw std::runtime_error(value.error().message());
    return std::move(*value);
  }

  void SetUp() override {
    GpuTest::SetUp();
    layout_ = must(device().create_bind_group_layout(
        {"layer layout",
         {{0, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
          {1, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}}));
    gpu::SamplerDescriptor s;
    s.mag_filter = gpu::FilterMode::linear;
    s.min_filter = gpu::FilterMode::linear;
    sampler_ = must(device().create_sampler(s));
    // The renderer is built with the same `layout_` that `target` uses for its bind groups, which
    // makes those groups fit the texture slots of its pipelines. It sits in an optional because it
    // can be made only once a device exists.
    blur_.emplace(must(BlurRenderer::create(device(), gpu::TextureFormat::rgba8unorm, layout_)));
  }

  // One texture with its view for rendering into and its bind group for sampling, so that the same
  // type serves as source or output.
  struct Target {
    gpu::Texture texture;
    gpu::TextureView view;
    gpu::BindGroup group;
  };

  // Empty `texels` skip the upload, which is how the tests make output targets. Otherwise the
  // vector must hold 8 × 8 × 4 = 256 bytes, in rows of 32. `copy_src` is there for the readback in
  // `run`.
  Target target(const std::vector<std::uint8_t>& texels) {
    Target t;
    t.texture = must(device().create_texture({"layer", {kSide, kSide, 1}, 1, 1, gpu::TextureFormat::rgba8unorm,
                                              gpu::TextureUsage::render_attachment |
                                                  gpu::TextureUsage::texture_binding | gpu::TextureUsage::copy_src |
                                                  gpu::TextureUsage::copy_dst,
                                              {}}));
    if (!texels.empty() &&
        !queue().write_texture({t.texture}, std::as_bytes(std::span(texels)), {0, kSide * 4, kSide}, {kSide, kSide, 1})) {
      throw std::runtime_error("texture write refused");
    }
    t.view = must(t.texture.create_view());
    t.group = must(device().create_bind_group({"layer", layout_, {{0, t.view}, {1, sampler_}}}));
    return t;
  }

  static std::vector<std::uint8_t> uniform_texels(std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) out.insert(out.end(), c.begin(), c.end());
    return out;
  }

  // `record` only fills the encoder; the passes run after the submit, and the texels are read back
  // from `out` once that has been queued. The sources `record` refers to must stay alive until
  // then.
  std::vector<std::uint8_t> run(const std::function<void(gpu::CommandEncoder&)>& record, const Target& out) {
    gpu::CommandEncoder encoder = device().create_command_encoder("blur test");
    record(encoder);
    queue().submit({encoder.finish()});
    return must(read_back_texture(device(), queue(), out.texture));
  }

  gpu::BindGroupLayout layout_;
  gpu::Sampler sampler_;
  std::optional<BlurRenderer> blur_;
};

TEST_F(BlurTest, SigmaZeroCopiesExactly) {
  std::vector<std::uint8_t> texels(kSide * kSide * 4);
  // 37 is odd, so over the 256 bytes each value from 0 to 255 occurs exactly once. A shifted texel
  // or swapped channel would therefore show up in the comparison.
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
  const Target source = target(texels);
  const Target out = target({});
  // `sigma` keeps its default of 0, the case in which the blur must hand texels through unchanged.
  BlurUniform block;
  block.resolution = {kSide, kSide};
  const auto pixels = run([&](gpu::CommandEncoder& e) {
    blur_->blur_axis(device(), queue(), e, source.group, out.view, block, blur_->blur(), gpu::LoadOp::clear);
  }, out);
  EXPECT_EQ(pixels, texels);
}

TEST_F(BlurTest, NegativeSpreadErodesAndPositiveDilates) {
  // An opaque 4-texel-wide column in the middle of the target.
  std::vector<std::uint8_t> texels(kSide * kSide * 4, 0);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 2; x < 6; ++x) texels[(y * kSide + x) * 4 + 3] = 255;
  }
  const Target source = target(texels);
  for (const float spread : {-1.0F, 1.0F}) {
    SCOPED_TRACE(spread);
    const Target out = target({});
    BlurUniform block;
    block.resolution = {kSide, kSide};
    block.direction = {1, 0};
    block.spread = spread;
    const auto pixels = run([&](gpu::CommandEncoder& e) {
      blur_->blur_axis(device(), queue(), e, source.group, out.view, block, blur_->shadow_spread(), gpu::LoadOp::clear);
    }, out);
    int covered = 0;
    // Counts the texels of row 3 whose alpha is above one half. The column covers x = 2 to 5:
    // eroding by one texel on each side leaves 3 and 4, dilating gives 1 to 6.
    for (std::uint32_t x = 0; x < kSide; ++x) covered += pixels[(3 * kSide + x) * 4 + 3] > 127 ? 1 : 0;
    EXPECT_EQ(covered, spread < 0 ? 2 : 6);
  }
}

TEST_F(BlurTest, CompositesFollowTheirFormulas) {
  // Colours are premultiplied by alpha, so the red of 0.2 at alpha 0.4 stands for half-intensity
  // red.
  const std::array<std::uint8_t, 4> current{51, 0, 0, 102};     // (0.2, 0, 0, 0.4)
  const std::array<std::uint8_t, 4> effect{0, 0, 0, 204};       // alpha 0.8
  const std::array<std::uint8_t, 4> mask{0, 51, 0, 51};         // (0, 0.2, 0, 0.2)
  const std::array<float, 4> colour{0, 0, 1, 0.5F};
  const Target c = target(uniform_texels(current));
  const Target e = target(uniform_texels(effect));
  const Target m = target(uniform_texels(mask));
  struct Case {
    CompositeRequest::Kind kind;
    std::array<float, 4> expected;
  };
  // The effect's alpha times the colour's alpha gives a = 0.4. For the inner shadow it is scaled
  // by mask alpha over layer alpha, 0.2 / 0.4 = 0.5, capped at 1, which makes 0.2.
  const float a = 0.8F * 0.5F;
  const float inside = a * std::min(0.2F / 0.4F, 1.0F);
  // Worked out, the drop case expects (0.12, 0.08, 0.32, 0.64), the inner case (0.16, 0, 0.08,
  // 0.4) with the layer's alpha unchanged, and the background case (0.2, 0, 0, 0.496).
  const std::vector<Case> cases{
      {CompositeRequest::Drop,
       {0.2F * (1 - a), 0.2F * a, a * (1 - 0.2F), 0.4F * (1 - a) + 0.2F * a + a * (1 - 0.2F)}},
      {CompositeRequest::Inner, {0.2F * (1 - inside), 0, inside * 0.4F, 0.4F}},
      {CompositeRequest::Background, {0.2F, 0, 0, 0.4F + 0.8F * 0.2F * 0.6F}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.kind));
    const Target out = target({});
    const auto pixels = run([&](gpu::CommandEncoder& enc) {
      blur_->composite(device(), queue(), enc, {c.group, e.group, m.group, out.view, {kSide, kSide}, colour, k.kind});
    }, out);
    for (int ch = 0; ch < 4; ++ch) {
      // Texel 9 is x = 1, y = 1; the inputs are uniform, so one texel stands for the whole target.
      // The tolerance of 2 steps out of 255 absorbs rounding in the 8-bit inputs and output.
      EXPECT_NEAR(pixels[4 * 9 + ch], std::lround(k.expected[ch] * 255), 2) << "channel " << ch;
    }
  }
}

TEST_F(BlurTest, AFreshParameterBufferAfter256Blocks) {
  // Keeps a handle to the first buffer, because the member is replaced when the slots run out.
  const gpu::Buffer first = blur_->parameter_buffer();
  for (std::uint32_t i = 0; i < 256; ++i) blur_->write_params(device(), queue(), {});
  // Filling the last slot does not yet switch buffers; the next write does, and starts again at
  // offset 0.
  EXPECT_EQ(blur_->next_slot(), 256U);
  const auto [group, offset] = blur_->write_params(device(), queue(), {});
  EXPECT_EQ(offset, 0U);
  EXPECT_FALSE(blur_->parameter_buffer() == first);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
