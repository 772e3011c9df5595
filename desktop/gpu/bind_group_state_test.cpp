// Bind groups are pass state: set before or after a pipeline, they reach
// the draws of every later pipeline whose layout has a set they fit, and
// are bound again when a pipeline's layout no longer keeps them.

#include <array>
#include <cstring>

#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace florn::gpu {
namespace FLORN_UNIT {

using testing::GpuTest;
using testing::must;

using Rgba = std::array<int, 4>;

class BindGroupStateTest : public GpuTest {
 protected:
  static constexpr std::uint32_t column = 4;
  static constexpr std::uint32_t height = 4;

  BindGroupLayout uniform_layout(ShaderStages visibility) {
    return must(device().create_bind_group_layout({"colour layout", {{0, visibility, BindingType::uniform_buffer}}}));
  }

  RenderPipeline pipeline(const char* fragment, std::vector<BindGroupLayout> sets) {
    RenderPipelineDescriptor d;
    d.label = fragment;
    d.layout = must(device().create_pipeline_layout({"colour pipeline layout", std::move(sets)}));
    d.vertex.module = must(device().create_shader_module({"vertex", &shaders::test_shaders, "fullscreen.vert"}));
    d.fragment = FragmentState{must(device().create_shader_module({fragment, &shaders::test_shaders, fragment})),
                               "main",
                               {{TextureFormat::rgba8unorm}}};
    return must(device().create_render_pipeline(d));
  }

  BindGroup colour_group(const BindGroupLayout& layout, std::array<float, 4> colour) {
    Buffer uniform = must(device().create_buffer({"colour", 16, BufferUsage::uniform, true}));
    std::memcpy(uniform.mapped_range().data(), colour.data(), 16);
    uniform.unmap();
    return must(device().create_bind_group({"colour group", layout, {{0, BufferBinding{uniform}}}}));
  }

  Texture target(std::uint32_t columns) {
    return must(device().create_texture({"target", {columns * column, height, 1}, 1, 1, TextureFormat::rgba8unorm,
                                         TextureUsage::render_attachment | TextureUsage::copy_src, {}}));
  }

  static RenderPassDescriptor pass_on(const Texture& texture) {
    RenderPassDescriptor d;
    d.label = "bind group order";
    d.color_attachments.push_back({must(texture.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
    return d;
  }

  static void draw_column(RenderPass& pass, std::uint32_t index) {
    pass.set_scissor_rect(index * column, 0, column, height);
    pass.draw(3);
  }

  // Every pixel of each column against its colour.
  static void expect_columns(const std::vector<std::uint8_t>& pixels, const std::vector<Rgba>& want) {
    const std::uint32_t width = static_cast<std::uint32_t>(want.size()) * column;
    ASSERT_EQ(pixels.size(), std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const Rgba& colour = want[x / column];
        for (int c = 0; c < 4; ++c) {
          ASSERT_NEAR(pixels[(std::size_t{y} * width + x) * 4 + c], colour[c], 2)
              << "pixel (" << x << ", " << y << ") channel " << c;
        }
      }
    }
  }
};

TEST_F(BindGroupStateTest, AGroupSetBeforeOrAfterThePipelineReachesTheDraw) {
  const BindGroupLayout layout = uniform_layout(ShaderStage::fragment);
  const RenderPipeline solid = pipeline("solid.frag", {layout});
  const BindGroup green = colour_group(layout, {0.0F, 1.0F, 0.0F, 1.0F});
  struct Case {
    const char* name;
    bool group_first;
  };
  for (const Case& c : {Case{"group, then pipeline", true}, Case{"pipeline, then group", false}}) {
    SCOPED_TRACE(c.name);
    const Texture texture = target(1);
    CommandEncoder encoder = device().create_command_encoder(c.name);
    RenderPass pass = encoder.begin_render_pass(pass_on(texture));
    if (c.group_first) pass.set_bind_group(0, green);
    pass.set_pipeline(solid);
    if (!c.group_first) pass.set_bind_group(0, green);
    pass.draw(3);
    pass.end();
    queue().submit({encoder.finish()});
    expect_columns(read_texture(texture), {{0, 255, 0, 255}});
  }
}

TEST_F(BindGroupStateTest, GroupsAreBoundAgainAsPipelineLayoutsChange) {
  const BindGroupLayout fragment = uniform_layout(ShaderStage::fragment);
  // Defined as `fragment` is: its sets serve pipelines made with either.
  const BindGroupLayout fragment_again = uniform_layout(ShaderStage::fragment);
  const BindGroupLayout both_stages = uniform_layout(ShaderStage::vertex | ShaderStage::fragment);
  const RenderPipeline one_set = pipeline("solid.frag", {fragment});
  const RenderPipeline two_sets = pipeline("two_colours.frag", {fragment_again, fragment});
  const RenderPipeline other_first_set = pipeline("two_colours.frag", {both_stages, fragment});
  const BindGroup red = colour_group(fragment, {1.0F, 0.0F, 0.0F, 1.0F});
  const BindGroup blue = colour_group(fragment, {0.0F, 0.0F, 1.0F, 0.0F});
  const BindGroup green = colour_group(both_stages, {0.0F, 1.0F, 0.0F, 1.0F});

  const Texture texture = target(5);
  CommandEncoder encoder = device().create_command_encoder("layouts change");
  RenderPass pass = encoder.begin_render_pass(pass_on(texture));
  // Set 1 is set while no pipeline, then a pipeline without a set 1, is
  // current; it waits for one that has it.
  pass.set_bind_group(1, blue);
  pass.set_bind_group(0, red);
  pass.set_pipeline(one_set);
  draw_column(pass, 0);
  pass.set_pipeline(two_sets);
  draw_column(pass, 1);
  // A first set defined differently: set 0 is replaced, and set 1, bound
  // for the old layout, must be bound again for the new one.
  pass.set_pipeline(other_first_set);
  pass.set_bind_group(0, green);
  draw_column(pass, 2);
  // A group that does not fit the current pipeline waits for one it fits.
  pass.set_bind_group(0, red);
  pass.set_pipeline(two_sets);
  draw_column(pass, 3);
  pass.set_pipeline(one_set);
  draw_column(pass, 4);
  pass.end();
  queue().submit({encoder.finish()});

  expect_columns(read_texture(texture),
                 {{255, 0, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 0, 0, 255}});
}

}  // namespace FLORN_UNIT
}  // namespace florn::gpu
