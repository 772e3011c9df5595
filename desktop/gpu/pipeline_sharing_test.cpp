// Render pipelines with equal recipes are one pipeline: made from separate
// shader modules and layouts, they share the driver's build, draw with
// either maker's bind groups, and are made anew once every holder let go.

#include <cstring>
#include <memory>

#include "gpu/internal/core.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace florn::gpu {
namespace FLORN_UNIT {

using testing::GpuTest;
using testing::must;

class PipelineSharingTest : public GpuTest {
 protected:
  // Everything made afresh, as two renderers of one kind each make theirs.
  struct Solid {
    BindGroupLayout layout;
    RenderPipeline pipeline;
  };
  Solid solid(const char* label, TextureFormat target, std::optional<BlendState> blend = std::nullopt) {
    Solid s;
    s.layout = must(device().create_bind_group_layout(
        {"solid layout", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
    PipelineLayout layout = must(device().create_pipeline_layout({"solid pipeline layout", {s.layout}}));
    RenderPipelineDescriptor d;
    d.label = label;
    d.layout = layout;
    d.vertex.module = must(device().create_shader_module({"vertex", &shaders::test_shaders, "fullscreen.vert"}));
    d.fragment = FragmentState{must(device().create_shader_module({"fragment", &shaders::test_shaders, "solid.frag"})),
                               "main",
                               {{target, blend}}};
    s.pipeline = must(device().create_render_pipeline(d));
    return s;
  }

  BindGroup colour_group(const BindGroupLayout& layout, std::array<float, 4> colour) {
    Buffer uniform = must(device().create_buffer({"solid colour", 16, BufferUsage::uniform, true}));
    std::memcpy(uniform.mapped_range().data(), colour.data(), 16);
    uniform.unmap();
    return must(device().create_bind_group({"solid group", layout, {{0, BufferBinding{uniform}}}}));
  }
};

TEST_F(PipelineSharingTest, EqualRecipesShareOnePipelineWhateverTheirLabels) {
  const Solid first = solid("first", TextureFormat::rgba8unorm);
  const Solid second = solid("second", TextureFormat::rgba8unorm);
  EXPECT_EQ(first.pipeline.shared_, second.pipeline.shared_);

  // Any difference in what the driver builds makes a pipeline of its own.
  const Solid other_format = solid("first", TextureFormat::bgra8unorm);
  const Solid blended = solid("first", TextureFormat::rgba8unorm, BlendState::alpha_blending());
  EXPECT_NE(other_format.pipeline.shared_, first.pipeline.shared_);
  EXPECT_NE(blended.pipeline.shared_, first.pipeline.shared_);
  EXPECT_NE(blended.pipeline.shared_, other_format.pipeline.shared_);
}

TEST_F(PipelineSharingTest, TheSharedPipelineDrawsWithTheSecondMakersBindGroup) {
  constexpr std::uint32_t size = 8;
  const Solid first = solid("first", TextureFormat::rgba8unorm);
  const Solid second = solid("second", TextureFormat::rgba8unorm);
  ASSERT_EQ(first.pipeline.shared_, second.pipeline.shared_);
  // The group is made on the second maker's layout; the pipeline carries
  // the first maker's, which is defined the same way.
  const BindGroup group = colour_group(second.layout, {0.0F, 1.0F, 0.0F, 1.0F});
  Texture target = must(device().create_texture({"target", {size, size, 1}, 1, 1, TextureFormat::rgba8unorm,
                                                  TextureUsage::render_attachment | TextureUsage::copy_src, {}}));
  CommandEncoder encoder = device().create_command_encoder("shared pipeline");
  RenderPassDescriptor d;
  d.label = "solid";
  d.color_attachments.push_back({must(target.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
  RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(second.pipeline);
  pass.set_bind_group(0, group);
  pass.draw(3);
  pass.end();
  queue().submit({encoder.finish()});
  const std::vector<std::uint8_t> pixels = read_texture(target);
  ASSERT_EQ(pixels.size(), std::size_t{size} * size * 4);
  for (std::uint32_t i = 0; i < size * size; ++i) {
    ASSERT_EQ(pixels[i * 4 + 0], 0) << i;
    ASSERT_EQ(pixels[i * 4 + 1], 255) << i;
    ASSERT_EQ(pixels[i * 4 + 2], 0) << i;
    ASSERT_EQ(pixels[i * 4 + 3], 255) << i;
  }
}

TEST_F(PipelineSharingTest, APipelineNoOneHoldsIsMadeAnew) {
  std::weak_ptr<internal::RenderPipelineShared> gone;
  {
    const Solid held = solid("held", TextureFormat::rgba8unorm);
    gone = held.pipeline.shared_;
  }
  EXPECT_TRUE(gone.expired());
  const Solid again = solid("again", TextureFormat::rgba8unorm);
  EXPECT_TRUE(again.pipeline.shared_ != nullptr);
  EXPECT_TRUE(gone.expired());
}

// A thread with time to spare builds what no pass has bound yet, those
// drawing into the format it names first, and stops when told; a pipeline
// that is built already, or that no one holds any more, is left alone.
TEST_F(PipelineSharingTest, PipelinesNoPassBoundAreBuiltAheadThoseIntoTheGivenFormatFirst) {
  const Solid other = solid("other", TextureFormat::rgba8unorm);
  const Solid wanted = solid("wanted", TextureFormat::bgra8unorm);
  {
    const Solid gone = solid("gone", TextureFormat::bgra8unorm, BlendState::alpha_blending());
  }
  ASSERT_EQ(other.pipeline.shared_->built(), nullptr);
  ASSERT_EQ(wanted.pipeline.shared_->built(), nullptr);

  int asked = 0;
  EXPECT_EQ(device().build_pipelines_ahead(TextureFormat::bgra8unorm, [&] { return asked++ == 0; }), 1u);
  EXPECT_NE(wanted.pipeline.shared_->built(), nullptr) << "the given format's pipeline comes first";
  EXPECT_EQ(other.pipeline.shared_->built(), nullptr) << "told to stop, nothing more is built";

  EXPECT_EQ(device().build_pipelines_ahead(TextureFormat::bgra8unorm, [] { return true; }), 1u);
  EXPECT_NE(other.pipeline.shared_->built(), nullptr);
  EXPECT_EQ(device().build_pipelines_ahead(TextureFormat::bgra8unorm, [] { return true; }), 0u)
      << "everything held is built";
}

}  // namespace FLORN_UNIT
}  // namespace florn::gpu
