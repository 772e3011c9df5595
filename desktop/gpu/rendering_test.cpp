// Rendering on lavapipe: multisampled stencil clipping with a resolve, the
// stencil test left out where the caller says it cannot fail, passes that
// feed each other without caller barriers, zero contents of new and
// discarded textures, textures released while still in use, and passes
// that clear, draw and resolve only inside their render area.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace florn::gpu {
namespace FLORN_UNIT {

using testing::GpuTest;
using testing::must;

// Applies the sRGB transfer curve, then clamps and rounds to a byte, giving the value an sRGB
// target stores for a linear colour: 0.5 becomes about 0.735 and so 188, and 0.2 becomes 124.
std::uint8_t srgb_byte(double linear) {
  const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
}

// Expects tightly packed rows of four bytes per pixel: pixel (4, 59) at width 64 starts at byte
// (59 * 64 + 4) * 4 = 15120. The tolerance of 2 absorbs rounding. A failed bounds check leaves
// only this helper, so the calling test goes on.
void expect_pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                  std::array<int, 4> want) {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  ASSERT_LT(at + 3, pixels.size());
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(pixels[at + c], want[c], 2) << "pixel (" << x << ", " << y << ") channel " << c;
  }
}

class RenderingTest : public GpuTest {
 protected:
  ShaderModule shader(const char* name) {
    return must(device().create_shader_module({name, &shaders::test_shaders, name}));
  }

  // The buffer is created mapped, so the bytes are written directly without a queue write. It has
  // to be unmapped before it is returned, because a submission that uses a mapped buffer is
  // refused. The size is rounded up to a multiple of 4, while only the given bytes are copied.
  Buffer buffer_with(std::span<const std::byte> bytes, BufferUsages usage, const char* label) {
    Buffer buffer = must(device().create_buffer({label, (bytes.size() + 3) / 4 * 4, usage, true}));
    std::memcpy(buffer.mapped_range().data(), bytes.data(), bytes.size());
    buffer.unmap();
    return buffer;
  }

  // Makes a square texture with one layer and one mip level. The empty list at the end declares no
  // further view formats; the sRGB view test needs one and so creates its texture itself.
  Texture texture(const char* label, std::uint32_t size, TextureFormat format, std::uint32_t samples,
                  TextureUsages usage) {
    return must(device().create_texture({label, {size, size, 1}, 1, samples, format, usage, {}}));
  }

  // A pipeline drawing one full-target triangle that samples binding 0/1.
  struct Sampling {
    // Returned with the pipeline because each test builds its own bind group against it, with the
    // texture it wants sampled.
    BindGroupLayout layout;
    RenderPipeline pipeline;
    Sampler sampler;
  };
  // The target format has to match the colour attachment of the pass the pipeline is used in. No
  // vertex buffer is described, so a test only binds its group and draws three vertices.
  Sampling sampling_pipeline(TextureFormat target) {
    Sampling s;
    s.layout = must(device().create_bind_group_layout(
        {"sample layout",
         {{0, ShaderStage::fragment, BindingType::float_texture}, {1, ShaderStage::fragment, BindingType::filtering_sampler}}}));
    PipelineLayout layout = must(device().create_pipeline_layout({"sample pipeline layout", {s.layout}}));
    RenderPipelineDescriptor d;
    d.label = "sample pipeline";
    d.layout = layout;
    d.vertex.module = shader("fullscreen.vert");
    d.fragment = FragmentState{shader("sample.frag"), "main", {{target}}};
    s.pipeline = must(device().create_render_pipeline(d));
    s.sampler = must(device().create_sampler({"nearest"}));
    return s;
  }

  // A full-target triangle in a colour from a uniform buffer.
  struct Solid {
    RenderPipeline pipeline;
    BindGroup group;
  };
  // The colour is fixed when the pipeline is made: it is written to a uniform buffer of four
  // floats, 16 bytes, and bound in the group that is returned. Drawing therefore takes just the
  // pipeline, group 0 and three vertices.
  Solid solid_pipeline(TextureFormat target, std::array<float, 4> colour) {
    BindGroupLayout bgl = must(device().create_bind_group_layout(
        {"solid layout", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
    PipelineLayout layout = must(device().create_pipeline_layout({"solid pipeline layout", {bgl}}));
    RenderPipelineDescriptor d;
    d.label = "solid pipeline";
    d.layout = layout;
    d.vertex.module = shader("fullscreen.vert");
    d.fragment = FragmentState{shader("solid.frag"), "main", {{target}}};
    Solid s;
    s.pipeline = must(device().create_render_pipeline(d));
    Buffer uniform = buffer_with(std::as_bytes(std::span(colour)), BufferUsage::uniform, "solid colour");
    s.group = must(device().create_bind_group({"solid group", bgl, {{0, BufferBinding{uniform}}}}));
    return s;
  }
  // A 64 × 64 multisampled target with a stencil, the pipeline that
  // raises the stencil inside a clip triangle where it holds the reference
  // (the lower-left half of the target), and content over the whole target
  // that only tests the stencil, in colours of its own.
  struct StencilRig {
    static constexpr std::uint32_t size = 64;
    // Usable only as an attachment, so its samples can be checked solely through the resolve into
    // the single-sampled texture.
    Texture msaa;
    Texture stencil;
    Texture resolved;
    RenderPipeline clip;
    BindGroup clip_group;
    Buffer triangle;
    RenderPipeline content;
    BindGroupLayout paint_layout;
  };
  // Builds two pipelines that share the stencil format and sample count but differ in what they
  // touch: clip writes the stencil and no colour, content writes colour and no stencil. Their
  // sample count of 4 must match the multisampled textures they are drawn into.
  StencilRig stencil_rig() {
    StencilRig r;
    constexpr std::uint32_t size = StencilRig::size;
    r.msaa = texture("msaa colour", size, TextureFormat::rgba8unorm_srgb, 4, TextureUsage::render_attachment);
    r.stencil = texture("clip stencil", size, TextureFormat::stencil8, 4, TextureUsage::render_attachment);
    r.resolved = texture("resolved", size, TextureFormat::rgba8unorm_srgb, 1,
                         TextureUsage::render_attachment | TextureUsage::copy_src);
    RenderPipelineDescriptor clip;
    clip.label = "clip push";
    // One vertex is two floats, hence the stride of 8 bytes.
    clip.vertex = {shader("position.vert"), "main", {{8, VertexStepMode::vertex, {{VertexFormat::float32x2, 0, 0}}}}};
    clip.fragment = FragmentState{shader("solid.frag"), "main", {{TextureFormat::rgba8unorm_srgb, std::nullopt, 0}}};
    DepthStencilState push;
    push.format = TextureFormat::stencil8;
    // A sample is raised only where it equals the reference. With reference 0 a sample goes from 0
    // to 1 and no longer matches, so a second triangle over it at reference 0 would not raise it
    // again.
    push.stencil_front = {CompareFunction::equal, StencilOperation::keep, StencilOperation::keep,
                          StencilOperation::increment_clamp};
    push.stencil_back = push.stencil_front;
    clip.depth_stencil = push;
    clip.multisample = {4, 0xFFFFFFFF, true};
    // solid.frag needs its uniform even with colour writes off.
    BindGroupLayout solid_bgl = must(device().create_bind_group_layout(
        {"clip solid layout", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
    clip.layout = must(device().create_pipeline_layout({"clip layout", {solid_bgl}}));
    r.clip = must(device().create_render_pipeline(clip));
    // The alpha must be 1: the clip pipeline turns alpha into sample coverage, and a lower value
    // could drop samples inside the triangle, leaving their stencil unraised.
    const std::array<float, 4> opaque{0, 0, 0, 1};
    Buffer clip_uniform = buffer_with(std::as_bytes(std::span(opaque)), BufferUsage::uniform, "clip alpha");
    r.clip_group = must(device().create_bind_group({"clip group", solid_bgl, {{0, BufferBinding{clip_uniform}}}}));
    // The lower-left half of the target, in clip space with y up.
    const std::array<float, 6> triangle{-1, -1, 1, -1, -1, 1};
    r.triangle = buffer_with(std::as_bytes(std::span(triangle)), BufferUsage::vertex, "clip triangle");

    r.paint_layout = must(device().create_bind_group_layout(
        {"paint layout", {{0, ShaderStage::fragment, BindingType::read_only_storage_buffer}}}));
    RenderPipelineDescriptor content;
    content.label = "clipped content";
    content.layout = must(device().create_pipeline_layout({"content layout", {r.paint_layout}}));
    content.vertex.module = shader("fullscreen.vert");
    content.fragment = FragmentState{shader("storage_colour.frag"), "main", {{TextureFormat::rgba8unorm_srgb}}};
    DepthStencilState test;
    test.format = TextureFormat::stencil8;
    test.stencil_front = {CompareFunction::equal, StencilOperation::keep, StencilOperation::keep, StencilOperation::keep};
    test.stencil_back = test.stencil_front;
    // The keep operations already leave the stencil as it is; the zero write mask says so a second
    // time. This makes content a pipeline that only tests, which is the kind the settled state
    // applies to.
    test.stencil_write_mask = 0;
    content.depth_stencil = test;
    content.multisample = {4};
    r.content = must(device().create_render_pipeline(content));
    return r;
  }
  // Each call makes a new buffer and group, so several colours can be used in one pass without
  // overwriting each other. The group is built for the content pipeline's layout and does not fit
  // the clip pipeline, whose binding is a uniform buffer.
  BindGroup paint(const StencilRig& r, std::array<float, 4> colour) {
    Buffer buffer = buffer_with(std::as_bytes(std::span(colour)), BufferUsage::storage, "paint");
    return must(device().create_bind_group({"paint group", r.paint_layout, {{0, BufferBinding{buffer}}}}));
  }
  // The rig's canvas pass, cleared to 0.2 grey, resolved when it ends.
  RenderPass stencil_pass(CommandEncoder& encoder, const StencilRig& r) {
    RenderPassDescriptor d;
    d.label = "canvas";
    // The multisampled colour is discarded since the resolve has already kept the result. Anything
    // a test reads back comes from the resolved texture.
    d.color_attachments.push_back({must(r.msaa.create_view()), must(r.resolved.create_view()), LoadOp::clear,
                                   StoreOp::discard, {0.2, 0.2, 0.2, 1.0}});
    // The load operation stays at its default, which starts each pass with a stencil of 0;
    // push_clip with reference 0 relies on that.
    d.depth_stencil_attachment = RenderPassDepthStencilAttachment{must(r.stencil.create_view())};
    return encoder.begin_render_pass(d);
  }
  // Raises the stencil inside the triangle from reference to reference + 1, so content meant for
  // the inside is filled with a reference one higher than the one passed here. Samples holding
  // another value stay as they are.
  void push_clip(RenderPass& pass, const StencilRig& r, std::uint32_t reference) {
    pass.set_pipeline(r.clip);
    pass.set_bind_group(0, r.clip_group);
    pass.set_vertex_buffer(0, r.triangle);
    pass.set_stencil_reference(reference);
    pass.draw(3);
  }
  // Covers the whole target with the colour, but only where the stencil equals the reference,
  // unless the pass has been told that the stencil is settled. It sets the pipeline, group and
  // reference afresh, so it can follow push_clip directly.
  void fill(RenderPass& pass, const StencilRig& r, const BindGroup& colour, std::uint32_t reference) {
    pass.set_pipeline(r.content);
    pass.set_bind_group(0, colour);
    pass.set_stencil_reference(reference);
    pass.draw(3);
  }
};

TEST_F(RenderingTest, StencilClipWithAlphaToCoverageResolvesTheContentInsideTheClip) {
  StencilRig rig = stencil_rig();
  constexpr std::uint32_t size = StencilRig::size;
  const BindGroup colour = paint(rig, {0.5f, 0.25f, 1.0f, 1.0f});
  CommandEncoder encoder = device().create_command_encoder("clip frame");
  {
    RenderPass pass = stencil_pass(encoder, rig);
    // The triangle takes its samples from 0 to 1, then the fill at reference 1 passes on those
    // alone. Everything outside still holds 0 and keeps the clear colour.
    push_clip(pass, rig, 0);
    fill(pass, rig, colour, 1);
    pass.end();
  }
  queue().submit({encoder.finish()});
  const std::vector<std::uint8_t> pixels = read_texture(rig.resolved);
  ASSERT_EQ(pixels.size(), size * size * 4);

  // The clear value is linear and the target is sRGB, so 0.2 is stored as 124 rather than 51.
  const int clear = srgb_byte(0.2);
  // Inside the clip: the lower-left corner (rows grow downwards in memory).
  expect_pixel(pixels, size, 4, size - 5, {srgb_byte(0.5), srgb_byte(0.25), 255, 255});
  // Rows grow downwards, so a pixel lies inside the triangle when x is less than y: (20, 50) is
  // inside and (50, 20) is outside. The points checked stay clear of the diagonal, where pixels
  // are only partly covered.
  expect_pixel(pixels, size, 20, 50, {srgb_byte(0.5), srgb_byte(0.25), 255, 255});
  // Outside: the upper-right corner keeps the clear colour.
  expect_pixel(pixels, size, size - 5, 4, {clear, clear, clear, 255});
  expect_pixel(pixels, size, 50, 20, {clear, clear, clear, 255});
}

// The caller says the stencil holds the reference wherever it draws: a
// pipeline that only tests the stencil then draws without the test (here
// where the stencil in fact differs, to see it), one that writes the
// stencil still tests and writes it, and the test is back once the caller
// says no more. Each pass first raises the lower-left half to 1.
TEST_F(RenderingTest, ASettledStencilSkipsTheTestOnlyOfPipelinesThatKeepTheStencil) {
  StencilRig rig = stencil_rig();
  constexpr std::uint32_t size = StencilRig::size;
  const BindGroup blue = paint(rig, {0.0f, 0.0f, 1.0f, 1.0f});
  const BindGroup green = paint(rig, {0.0f, 1.0f, 0.0f, 1.0f});
  const BindGroup red = paint(rig, {1.0f, 0.0f, 0.0f, 1.0f});
  // Each case is drawn in an encoder and pass of its own, so neither stencil values nor the
  // settled flag carry over from one case to the next.
  const auto drawn = [&](const std::function<void(RenderPass&)>& after_clip) {
    CommandEncoder encoder = device().create_command_encoder("settled frame");
    {
      RenderPass pass = stencil_pass(encoder, rig);
      push_clip(pass, rig, 0);
      after_clip(pass);
      pass.end();
    }
    queue().submit({encoder.finish()});
    return read_texture(rig.resolved);
  };
  struct Case {
    const char* name;
    std::function<void(RenderPass&)> draw;
    std::array<int, 4> lower_left;
  };
  const std::vector<Case> cases{
      {"content settled at 0 covers the raised half too",
       [&](RenderPass& pass) {
         // The lower-left half holds 1, so a tested fill at reference 0 would miss it. Green
         // landing there shows that the test was left out.
         pass.set_stencil_settled(true);
         fill(pass, rig, green, 0);
         // With the test back, blue at reference 0 replaces green only in the upper right. Were
         // the test still skipped, blue would cover the lower left as well and the case would
         // fail.
         pass.set_stencil_settled(false);
         fill(pass, rig, blue, 0);
       },
       {0, 255, 0, 255}},
      {"a clip drawn while settled still raises only where the stencil holds its reference",
       [&](RenderPass& pass) {
         pass.set_stencil_settled(true);
         // The first triangle takes the half from 1 to 2; the second finds no sample at 0 inside
         // the triangle and changes nothing. If the test were skipped both would raise it, to 3,
         // and if the write were dropped it would stay at 1. Either way the red fill at reference
         // 2 would miss.
         push_clip(pass, rig, 1);
         push_clip(pass, rig, 0);
         pass.set_stencil_settled(false);
         fill(pass, rig, red, 2);
         fill(pass, rig, blue, 0);
       },
       {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> pixels = drawn(c.draw);
    ASSERT_EQ(pixels.size(), size * size * 4);
    // The case colours use only 0 and 1 in each channel, which the sRGB curve leaves unchanged, so
    // the expected bytes need no conversion.
    expect_pixel(pixels, size, 4, size - 5, c.lower_left);
    expect_pixel(pixels, size, 20, 50, c.lower_left);
    // The upper right holds 0 throughout: the last content, tested, covers it.
    expect_pixel(pixels, size, size - 5, 4, {0, 0, 255, 255});
    expect_pixel(pixels, size, 50, 20, {0, 0, 255, 255});
  }
}

TEST_F(RenderingTest, ATextureRenderedInOnePassIsSampledInTheNextWithoutCallerBarriers) {
  constexpr std::uint32_t size = 16;
  Texture layer = texture("layer", size, TextureFormat::rgba8unorm, 1,
                          TextureUsage::render_attachment | TextureUsage::texture_binding);
  Texture target = texture("target", size, TextureFormat::rgba8unorm, 1,
                           TextureUsage::render_attachment | TextureUsage::copy_src);
  Solid solid = solid_pipeline(TextureFormat::rgba8unorm, {1.0f, 0.5f, 0.0f, 1.0f});
  Sampling sampling = sampling_pipeline(TextureFormat::rgba8unorm);
  // One group serves all four repetitions, so the same view is sampled again after its texture has
  // gone back to being an attachment. The change of state has to come from the tracking at use,
  // not from making the group.
  BindGroup group = must(device().create_bind_group(
      {"layer group", sampling.layout, {{0, must(layer.create_view())}, {1, sampling.sampler}}}));

  // Twice in one encoder and once more in a second submission, so the
  // tracker meets the texture both inside an encoder and across submissions.
  for (int round = 0; round < 2; ++round) {
    CommandEncoder encoder = device().create_command_encoder("layer frame");
    for (int i = 0; i < 2; ++i) {
      RenderPassDescriptor first;
      first.label = "layer";
      first.color_attachments.push_back({must(layer.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
      RenderPass pass = encoder.begin_render_pass(first);
      pass.set_pipeline(solid.pipeline);
      pass.set_bind_group(0, solid.group);
      pass.draw(3);
      pass.end();
      RenderPassDescriptor second;
      second.label = "composite";
      second.color_attachments.push_back({must(target.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
      // This pass is not ended by hand: it goes out of scope at the end of the loop body, before
      // the next pass begins or the encoder is finished.
      RenderPass composite = encoder.begin_render_pass(second);
      composite.set_pipeline(sampling.pipeline);
      composite.set_bind_group(0, group);
      composite.draw(3);
    }
    queue().submit({encoder.finish()});
  }
  const std::vector<std::uint8_t> pixels = read_texture(target);
  // Checks the whole target, since a missing transition could spoil only part of it. Both textures
  // are plain unorm, so 0.5 is stored as about 128 with no sRGB encoding.
  for (std::uint32_t i = 0; i < size * size; ++i) {
    ASSERT_NEAR(pixels[i * 4 + 0], 255, 2);
    ASSERT_NEAR(pixels[i * 4 + 1], 128, 2);
    ASSERT_NEAR(pixels[i * 4 + 2], 0, 2);
    ASSERT_NEAR(pixels[i * 4 + 3], 255, 2);
  }
}

TEST_F(RenderingTest, NewTexturesAndDiscardedAttachmentsReadAsZero) {
  constexpr std::uint32_t size = 8;
  // A fresh texture sampled into a target cleared to white.
  Texture fresh = texture("fresh", size, TextureFormat::rgba8unorm, 1, TextureUsage::texture_binding);
  Texture target = texture("target", size, TextureFormat::rgba8unorm, 1,
                           TextureUsage::render_attachment | TextureUsage::copy_src);
  Sampling sampling = sampling_pipeline(TextureFormat::rgba8unorm);
  BindGroup group = must(device().create_bind_group(
      {"fresh group", sampling.layout, {{0, must(fresh.create_view())}, {1, sampling.sampler}}}));
  CommandEncoder encoder = device().create_command_encoder("sample fresh");
  {
    RenderPassDescriptor d;
    // White makes the zeros meaningful: if the draw did nothing, the target would read 255
    // everywhere.
    d.color_attachments.push_back({must(target.create_view()), std::nullopt, LoadOp::clear, StoreOp::store, {1, 1, 1, 1}});
    RenderPass pass = encoder.begin_render_pass(d);
    pass.set_pipeline(sampling.pipeline);
    pass.set_bind_group(0, group);
    pass.draw(3);
  }
  queue().submit({encoder.finish()});
  // Compared exactly, alpha included, because a zeroed texture sampled into a unorm target
  // involves no rounding.
  EXPECT_EQ(read_texture(target), std::vector<std::uint8_t>(size * size * 4, 0));

  // An attachment cleared to red and stored with discard, then copied out,
  // both within the encoder that discarded it and in a later one.
  Texture discarded = texture("discarded", size, TextureFormat::rgba8unorm, 1,
                              TextureUsage::render_attachment | TextureUsage::copy_src);
  // Rows of 8 * 4 = 32 bytes are placed 256 bytes apart in the copy, so eight rows take 2048
  // bytes.
  auto readback = must(device().create_buffer({"discard readback", 256 * size, BufferUsage::copy_dst | BufferUsage::copy_src}));
  CommandEncoder discard = device().create_command_encoder("discard");
  {
    RenderPassDescriptor d;
    d.color_attachments.push_back({must(discarded.create_view()), std::nullopt, LoadOp::clear, StoreOp::discard, {1, 0, 0, 1}});
    discard.begin_render_pass(d).end();
  }
  // The copy follows the discard inside one encoder. A submission's prologue runs before the whole
  // encoder, so it cannot supply these zeros; they have to come from commands recorded between the
  // pass and the copy.
  ASSERT_TRUE(discard.copy_texture_to_buffer({discarded}, {readback, {0, 256, size}}, {size, size, 1}).has_value());
  queue().submit({discard.finish()});
  // The comparison also covers the 224 bytes after each row, which the copy does not write, so it
  // checks that a new buffer starts out zeroed as well.
  EXPECT_EQ(read_buffer(readback), std::vector<std::uint8_t>(256 * size, 0));
  EXPECT_EQ(read_texture(discarded), std::vector<std::uint8_t>(size * size * 4, 0));

  // A fresh depth-stencil attachment loaded rather than cleared holds zeros.
  Texture stencil = texture("fresh stencil", size, TextureFormat::stencil8, 1,
                            TextureUsage::render_attachment | TextureUsage::copy_src);
  CommandEncoder load = device().create_command_encoder("load stencil");
  {
    RenderPassDescriptor d;
    RenderPassDepthStencilAttachment a{must(stencil.create_view())};
    // Loading makes the pass depend on content that was never written, so the texture must be
    // zeroed before the encoder runs.
    a.stencil_load_op = LoadOp::load;
    d.depth_stencil_attachment = a;
    load.begin_render_pass(d).end();
  }
  queue().submit({load.finish()});
  // A stencil texel is one byte, so the 8 × 8 texture reads back as 64 bytes.
  EXPECT_EQ(read_texture(stencil), std::vector<std::uint8_t>(size * size, 0));
}

TEST_F(RenderingTest, TexturesDroppedWhileFramesAreInFlightLiveUntilTheFramesComplete) {
  constexpr std::uint32_t size = 8;
  Texture target = texture("target", size, TextureFormat::rgba8unorm, 1,
                           TextureUsage::render_attachment | TextureUsage::copy_src);
  Solid solid = solid_pipeline(TextureFormat::rgba8unorm, {0.0f, 1.0f, 0.0f, 1.0f});
  Sampling sampling = sampling_pipeline(TextureFormat::rgba8unorm);
  std::vector<std::weak_ptr<internal::TextureShared>> evicted;
  for (int frame = 0; frame < 200; ++frame) {
    // A layer texture made, drawn, sampled and dropped in the same frame.
    Texture layer = texture("evicted layer", size, TextureFormat::rgba8unorm, 1,
                            TextureUsage::render_attachment | TextureUsage::texture_binding);
    // A weak pointer watches the texture without prolonging its life. The handle, view and group
    // go at the end of each iteration, after which only the submission should hold the texture.
    evicted.push_back(layer.shared_);
    BindGroup group = must(device().create_bind_group(
        {"evicted group", sampling.layout, {{0, must(layer.create_view())}, {1, sampling.sampler}}}));
    CommandEncoder encoder = device().create_command_encoder("frame");
    {
      RenderPassDescriptor d;
      d.color_attachments.push_back({must(layer.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
      RenderPass pass = encoder.begin_render_pass(d);
      pass.set_pipeline(solid.pipeline);
      pass.set_bind_group(0, solid.group);
      pass.draw(3);
    }
    {
      RenderPassDescriptor d;
      d.color_attachments.push_back({must(target.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
      RenderPass pass = encoder.begin_render_pass(d);
      pass.set_pipeline(sampling.pipeline);
      pass.set_bind_group(0, group);
      pass.draw(3);
    }
    queue().submit({encoder.finish()});
    // Polls on frames 0, 16, 32 and so on up to 192. In between, submit itself retires what has
    // finished, so textures are released while later frames are still being recorded.
    if (frame % 16 == 0) {
      ASSERT_TRUE(device().poll().has_value());
    }
  }
  // All frames must have completed before the next check, as a texture used by a running
  // submission is rightly still alive.
  wait_idle();
  for (const auto& weak : evicted) EXPECT_TRUE(weak.expired());
  const std::vector<std::uint8_t> pixels = read_texture(target);
  // Green arrives here only through the last layer texture, so it shows that the layer still held
  // its content when it was sampled, although its handle was about to be dropped.
  expect_pixel(pixels, size, 3, 3, {0, 255, 0, 255});
}

TEST_F(RenderingTest, ADepthTextureIsSampledThroughAComparisonSampler) {
  constexpr std::uint32_t size = 8;
  Texture depth = texture("shadow map", size, TextureFormat::depth32float, 1,
                          TextureUsage::render_attachment | TextureUsage::texture_binding);
  Texture target = texture("lit", size, TextureFormat::rgba8unorm, 1,
                           TextureUsage::render_attachment | TextureUsage::copy_src);
  BindGroupLayout bgl = must(device().create_bind_group_layout(
      {"shadow layout",
       {{0, ShaderStage::fragment, BindingType::depth_texture},
        {1, ShaderStage::fragment, BindingType::comparison_sampler},
        {2, ShaderStage::fragment, BindingType::uniform_buffer}}}));
  RenderPipelineDescriptor d;
  d.label = "shadow test";
  d.layout = must(device().create_pipeline_layout({"shadow pipeline layout", {bgl}}));
  d.vertex.module = shader("fullscreen.vert");
  d.fragment = FragmentState{shader("shadow.frag"), "main", {{TextureFormat::rgba8unorm}}};
  RenderPipeline pipeline = must(device().create_render_pipeline(d));
  SamplerDescriptor compare;
  compare.label = "shadow comparison";
  // The comparison passes when the reference is less than or equal to the stored depth: 0.25 <=
  // 0.5 gives 1 and 0.75 <= 0.5 gives 0.
  compare.compare = CompareFunction::less_equal;
  Sampler sampler = must(device().create_sampler(compare));

  // The map holds 0.5 everywhere; a reference of 0.25 passes, 0.75 fails.
  for (const auto& [reference, want] : {std::pair{0.25f, 255}, std::pair{0.75f, 0}}) {
    // Four floats are sent though only the first carries the reference; the rest pad the uniform
    // to 16 bytes.
    const std::array<float, 4> value{reference, 0, 0, 0};
    Buffer uniform = buffer_with(std::as_bytes(std::span(value)), BufferUsage::uniform, "reference");
    BindGroup group = must(device().create_bind_group(
        {"shadow group", bgl, {{0, must(depth.create_view())}, {1, sampler}, {2, BufferBinding{uniform}}}}));
    CommandEncoder encoder = device().create_command_encoder("shadow frame");
    {
      RenderPassDescriptor map;
      map.label = "shadow map";
      RenderPassDepthStencilAttachment a{must(depth.create_view())};
      // The clear alone fills the map, so no depth pipeline is needed. The second round clears the
      // same texture again after it was sampled, which takes it from shader reads back to
      // attachment writes.
      a.depth_clear_value = 0.5f;
      map.depth_stencil_attachment = a;
      encoder.begin_render_pass(map).end();
    }
    {
      RenderPassDescriptor lit;
      lit.color_attachments.push_back({must(target.create_view()), std::nullopt, LoadOp::clear, StoreOp::store});
      RenderPass pass = encoder.begin_render_pass(lit);
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      pass.draw(3);
    }
    queue().submit({encoder.finish()});
    expect_pixel(read_texture(target), size, 4, 4, {want, want, want, 255});
  }
}

TEST_F(RenderingTest, ALinearViewOfAnSrgbTextureWritesUnencodedValues) {
  constexpr std::uint32_t size = 4;
  // The linear format has to be listed here at creation; a view in a format other than the
  // texture's own depends on it.
  Texture colour = must(device().create_texture({"msaa colour twin", {size, size, 1}, 1, 1,
                                                 TextureFormat::rgba8unorm_srgb,
                                                 TextureUsage::render_attachment | TextureUsage::copy_src,
                                                 {TextureFormat::rgba8unorm}}));
  // The same clear value of 0.5 goes through both views: the sRGB view encodes it to 188, the
  // linear view stores 128. Reading back gives the stored bytes, so the difference shows which
  // view did the write.
  for (const auto& [view_format, want] : {std::pair{TextureFormat::rgba8unorm_srgb, int{srgb_byte(0.5)}},
                                          std::pair{TextureFormat::rgba8unorm, 128}}) {
    TextureViewDescriptor vd;
    vd.format = view_format;
    CommandEncoder encoder = device().create_command_encoder("twin views");
    {
      RenderPassDescriptor d;
      d.color_attachments.push_back({must(colour.create_view(vd)), std::nullopt, LoadOp::clear, StoreOp::store,
                                     {0.5, 0.5, 0.5, 1.0}});
      encoder.begin_render_pass(d).end();
    }
    queue().submit({encoder.finish()});
    expect_pixel(read_texture(colour), size, 1, 1, {want, want, want, 255});
  }
  TextureViewDescriptor other;
  other.format = TextureFormat::bgra8unorm;
  // The format is neither the texture's own nor in its list, so the view must be refused with an
  // error.
  EXPECT_FALSE(colour.create_view(other).has_value());
}

TEST_F(RenderingTest, APassClearsDrawsAndResolvesOnlyInsideItsRenderArea) {
  constexpr std::uint32_t size = 16;
  Texture samples = texture("samples", size, TextureFormat::rgba8unorm, 4, TextureUsage::render_attachment);
  Texture resolved = texture("resolved", size, TextureFormat::rgba8unorm, 1,
                             TextureUsage::render_attachment | TextureUsage::copy_src);
  BindGroupLayout bgl = must(device().create_bind_group_layout(
      {"solid layout", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
  RenderPipelineDescriptor p;
  p.label = "solid 4x";
  p.layout = must(device().create_pipeline_layout({"solid pipeline layout", {bgl}}));
  p.vertex.module = shader("fullscreen.vert");
  p.multisample.count = 4;
  p.fragment = FragmentState{shader("solid.frag"), "main", {{TextureFormat::rgba8unorm}}};
  RenderPipeline green = must(device().create_render_pipeline(p));
  const std::array<float, 4> colour{0, 1, 0, 1};
  Buffer uniform = buffer_with(std::as_bytes(std::span(colour)), BufferUsage::uniform, "solid colour");
  BindGroup group = must(device().create_bind_group({"solid group", bgl, {{0, BufferBinding{uniform}}}}));

  CommandEncoder encoder = device().create_command_encoder("render area");
  {
    // Everything red, resolved whole.
    RenderPassDescriptor d;
    // Red fills both textures first, giving the second pass a known colour that must survive
    // outside its area.
    d.color_attachments.push_back(
        {must(samples.create_view()), must(resolved.create_view()), LoadOp::clear, StoreOp::store, {1, 0, 0, 1}});
    encoder.begin_render_pass(d).end();
  }
  {
    // Blue cleared and green drawn over the whole target, resolved: all
    // only inside (4, 2) 6 × 5.
    RenderPassDescriptor d;
    d.color_attachments.push_back(
        {must(samples.create_view()), must(resolved.create_view()), LoadOp::clear, StoreOp::store, {0, 0, 1, 1}});
    // Covers x from 4 to 9 and y from 2 to 6. The test sets no scissor, so the area alone has to
    // confine the full-target triangle.
    d.render_area = RenderArea{4, 2, 6, 5};
    RenderPass pass = encoder.begin_render_pass(d);
    pass.set_pipeline(green);
    pass.set_bind_group(0, group);
    pass.draw(3);
  }
  queue().submit({encoder.finish()});
  const std::vector<std::uint8_t> pixels = read_texture(resolved);
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      // The ends are exclusive, 4 + 6 = 10 and 2 + 5 = 7, which makes 30 pixels inside. Red inside
      // would mean no resolve and blue a missing draw; green or blue outside would mean the pass
      // reached beyond its area.
      const bool inside = x >= 4 && x < 10 && y >= 2 && y < 7;
      expect_pixel(pixels, size, x, y, inside ? std::array{0, 255, 0, 255} : std::array{255, 0, 0, 255});
    }
  }
}

}  // namespace
}  // namespace florn::gpu
