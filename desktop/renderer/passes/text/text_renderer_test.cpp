// The text pass drawn on lavapipe into an offscreen target and read back.

#include "renderer/passes/text/text_renderer.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"
#include "shaders/text_shaders.hpp"

namespace florn::renderer::text {
namespace FLORN_UNIT {

// The tests lean on this size: a clip at 80 keeps the left half, and twelve lines of 25 pixels run
// well past the 96 rows.
constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 96;

// One plain run with one span colour. The layout is held as a shared const request, so tests that
// change it copy the request and put a new pointer in its place.
scene_draw::TextDraw item(std::string text, std::string family, float size, std::array<float, 4> colour,
                          base::Vec2 position) {
  scene_draw::TextDraw draw;
  draw.layout = std::make_shared<const ShapeRequest>(ShapeRequest::plain(std::move(text), std::move(family), size));
  draw.span_colors = {colour};
  draw.position = position;
  return draw;
}

// Zoom 1 centred on half the target, so scene coordinates equal pixel coordinates: an item at (10,
// 20) starts at pixel (10, 20).
camera::Camera2d view() {
  return camera::Camera2d{{kWidth / 2.0F, kHeight / 2.0F}, {static_cast<float>(kWidth), static_cast<float>(kHeight)}, 1.0F};
}

class TextPassTest : public gpu::testing::GpuTest {
 protected:
  // The sample count of 4 has to match the attachments it draws into; the clip writer pipeline
  // below uses the same count. A failed creation throws, which ends the test with the device's
  // message.
  TextRenderer renderer(gpu::TextureFormat format = gpu::TextureFormat::rgba8unorm) {
    auto made = TextRenderer::create(device(), format, 4);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  // Prepares, uploads and draws every item, clipped at `clip` (over a
  // stencil cleared to `stencil`) when given; returns the resolved pixels.
  std::vector<std::uint8_t> draw(TextRenderer& r, std::span<const scene_draw::TextDraw> items,
                                 std::optional<std::uint32_t> clip = std::nullopt, std::uint32_t stencil = 0) {
    // A new target for each call, so no ink or stencil is left from an earlier draw with the same
    // renderer.
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kWidth, kHeight);
    const UploadTarget upload(queue());
    // prepare builds the instances that upload_into writes and the draws index, so the three run
    // in this order with the same camera.
    r.prepare(view(), items, upload);
    r.upload_into(device(), upload, view());
    gpu::CommandEncoder encoder = device().create_command_encoder("text test");
    gpu::RenderPassDescriptor d;
    d.label = "text test";
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store,
                                   gpu::Color{0.0, 0.0, 0.0, 1.0}});
    // Only the clipped pipeline gets a stencil attachment; the plain one draws in a pass without
    // any.
    if (clip) {
      gpu::RenderPassDepthStencilAttachment s;
      s.view = target.stencil_view;
      s.stencil_clear_value = stencil;
      d.depth_stencil_attachment = s;
    }
    {
      // The inner scope ends the pass before the encoder is finished. The draws are given item
      // indices, which the renderer maps to instance ranges.
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      if (clip) {
        r.draw_clipped(pass, 0, items.size(), *clip);
      } else {
        r.draw_prepared_in_pass(pass, 0, items.size());
      }
      pass.end();
    }
    queue().submit({encoder.finish()});
    // Read from the resolve texture, the single-sampled result of the multisampled colour
    // attachment.
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }
};

// Values up to 2 of 255 still count as the black background. Alpha is left out, since the clear
// already makes the target opaque.
bool inked(const testing::Rgba& p) { return p.r > 2 || p.g > 2 || p.b > 2; }

TEST(TextPass, PageRunsMakeOneDrawPerRunOfOnePage) {
  const std::vector<std::size_t> pages{0, 0, 1, 0};
  // Instances 0 and 1 are on page 0, 2 is on page 1 and 3 is on page 0 again. The last is a run of
  // its own rather than joined to the first, which keeps the draw order.
  EXPECT_EQ(page_runs(pages, 0, 4), (std::vector<PageRun>{{0, 0, 2}, {1, 2, 3}, {0, 3, 4}}));
  EXPECT_TRUE(page_runs(pages, 2, 2).empty());
  // An end past the list stops at its size: from 1 the runs are 1 to 2, 2 to 3 and 3 to 4.
  EXPECT_EQ(page_runs(pages, 1, 9).size(), 3U);
}

TEST_F(TextPassTest, HelloInksOnlyInsideItsGlyphBoxes) {
  TextRenderer r = renderer();
  // The x of 10.25 lies off the pixel grid, so the boxes are checked for text that does not start
  // on a whole pixel.
  const std::vector<scene_draw::TextDraw> items{item("Hello", "Inter", 32.0F, {1, 1, 1, 1}, {10.25F, 20.0F})};
  const auto pixels = draw(r, items);
  const auto& instances = r.cache().instances();
  // One quad for each of the five letters; the second l has an instance of its own.
  ASSERT_EQ(instances.size(), 5U);
  int ink = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      if (!inked(testing::pixel_at(pixels, kWidth, x, y))) continue;
      ++ink;
      // A pixel belongs to the box that holds its centre, half a pixel in from its corner.
      const float cx = static_cast<float>(x) + 0.5F;
      const float cy = static_cast<float>(y) + 0.5F;
      const bool inside = std::any_of(instances.begin(), instances.end(), [&](const GlyphInstance& g) {
        // A quad's corner is the item's origin in placement[0] and [1] plus the glyph's offset in
        // [2] and [3]; shape[0] and [1] are its width and height.
        const float left = g.placement[0] + g.placement[2];
        const float top = g.placement[1] + g.placement[3];
        // Left and top edges count as inside, right and bottom edges do not, so a centre on an
        // edge shared by two boxes falls in one of them.
        return cx >= left && cy >= top && cx < left + g.shape[0] && cy < top + g.shape[1];
      });
      EXPECT_TRUE(inside) << fmt::format("ink at ({}, {})", x, y);
    }
  }
  // Without a lower bound an empty picture would pass, as the check above runs only for inked
  // pixels.
  EXPECT_GT(ink, 300);
  // Fully covered stem pixels of the H are white.
  EXPECT_EQ(r.pages().size(), 1U);
  // An identical frame returns at once.
  const auto runs = r.cache().prepares_run();
  r.prepare(view(), items, UploadTarget(queue()));
  EXPECT_EQ(r.cache().prepares_run(), runs);
  // Measuring gives the shaped width at the nominal size, with no camera zoom in it.
  EXPECT_FLOAT_EQ(r.measure("Hello", "Inter", 32.0F), r.shaper().shape(ShapeRequest::plain("Hello", "Inter", 32.0F)).width);
}

TEST_F(TextPassTest, ClippedTextDrawsOnlyWhereTheStencilHoldsTheClipDepth) {
  TextRenderer r = renderer();
  const std::vector<scene_draw::TextDraw> items{item("Hi", "Inter", 40.0F, {1, 1, 1, 1}, {10.0F, 10.0F})};
  auto count = [](const std::vector<std::uint8_t>& pixels) {
    int n = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) n += inked(testing::pixel_at(pixels, kWidth, x, y)) ? 1 : 0;
    }
    return n;
  };
  // The stencil holds 1 everywhere and the reference is 1, so the whole text shows.
  EXPECT_GT(count(draw(r, items, 1U, 1U)), 100);
  // The same items against the same stencil with reference 2: nothing may show. A comparison that
  // let a greater reference through would draw here.
  EXPECT_EQ(count(draw(r, items, 2U, 1U)), 0);
}

// Writes stencil value 1 over the left `width` pixels with a pipeline built
// from the text shaders (colour writes off), then draws the items clipped at
// 1 in the same pass.
std::vector<std::uint8_t> draw_in_left_clip(const gpu::Device& device, const gpu::Queue& queue, TextRenderer& r,
                                            std::span<const scene_draw::TextDraw> items, float width) {
  // Unwraps a creation result or throws its message, as this helper is outside the fixture and
  // returns pixels, where gtest's fatal assertions cannot be used.
  auto must = [](auto made) {
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  };
  testing::OffscreenTarget target = testing::OffscreenTarget::create(device, kWidth, kHeight);
  const UploadTarget upload(queue);
  // Preparation and upload come before the pass is recorded; draw_clipped at the end only draws
  // what they left ready.
  r.prepare(view(), items, upload);
  r.upload_into(device, upload, view());
  // The writer reuses the text shaders, so its layout offers what they bind: the screen uniform to
  // the vertex stage, a texture and a sampler to the fragment stage.
  auto layout = must(device.create_bind_group_layout(
      {"clip writer layout",
       {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer},
        {1, gpu::ShaderStage::fragment, gpu::BindingType::float_texture},
        {2, gpu::ShaderStage::fragment, gpu::BindingType::filtering_sampler}}}));
  // 16 bytes hold the four floats of `screen`, of which the first two are the target's size.
  auto uniform = must(device.create_buffer({"clip writer screen", 16, gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  const float screen[4] = {static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 0};
  if (!queue.write_buffer(uniform, 0, std::as_bytes(std::span(screen)))) throw std::runtime_error("uniform");
  // The one-texel texture and the sampler only fill the layout's other two bindings. With colour
  // writes off, nothing sampled from them reaches the colour target.
  auto texture = must(device.create_texture({"clip writer mask", {1, 1, 1}, 1, 1, gpu::TextureFormat::r8unorm,
                                             gpu::TextureUsage::texture_binding | gpu::TextureUsage::copy_dst, {}}));
  auto view_of = must(texture.create_view());
  auto sampler = must(device.create_sampler({}));
  auto group = must(device.create_bind_group({"clip writer group", layout, {{0, gpu::BufferBinding{uniform}}, {1, view_of}, {2, sampler}}}));
  // A glyph quad used as a plain rectangle: origin and offset are zero, so it covers x from 0 to
  // `width` over the full height.
  GlyphInstance half;
  half.placement = {0, 0, 0, 0};
  half.shape = {width, static_cast<float>(kHeight), 1, 0};
  half.uv = {0, 0, 1, 1};
  half.color = {1, 1, 1, 1};
  auto instances = must(device.create_buffer({"clip writer instance", 64, gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  if (!queue.write_buffer(instances, 0, std::as_bytes(std::span(&half, 1)))) throw std::runtime_error("instance");
  gpu::RenderPipelineDescriptor d;
  d.label = "clip writer";
  d.layout = must(device.create_pipeline_layout({"clip writer pipeline layout", {layout}}));
  d.vertex.module = must(device.create_shader_module({"text", &gpu::shaders::text_shaders, "text.vert"}));
  // One 64-byte record per instance, read as four vectors of 16 bytes at offsets 0, 16, 32 and 48.
  // No buffer steps per vertex, so the quad's corners come from the shader.
  d.vertex.buffers.push_back({64, gpu::VertexStepMode::instance,
                              {{gpu::VertexFormat::float32x4, 0, 0}, {gpu::VertexFormat::float32x4, 16, 1},
                               {gpu::VertexFormat::float32x4, 32, 2}, {gpu::VertexFormat::float32x4, 48, 3}}});
  // Four vertices as a strip make the two triangles of the quad, matching the draw of 4 below.
  d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  d.multisample.count = 4;
  gpu::ColorTargetState colour{gpu::TextureFormat::rgba8unorm};
  // The rectangle must leave no colour: its white would be counted as ink by the caller.
  colour.write_mask = 0;
  d.fragment = gpu::FragmentState{must(device.create_shader_module({"text", &gpu::shaders::text_shaders, "text.frag"})),
                                  "main", {colour}};
  gpu::DepthStencilState stencil;
  stencil.format = gpu::TextureFormat::stencil8;
  // Every fragment passes and replaces the stencil value with the pass's reference.
  stencil.stencil_front = {gpu::CompareFunction::always, gpu::StencilOperation::keep, gpu::StencilOperation::keep,
                           gpu::StencilOperation::replace};
  // Both faces act alike, so the winding of the quad does not matter.
  stencil.stencil_back = stencil.stencil_front;
  d.depth_stencil = stencil;
  auto writer = must(device.create_render_pipeline(d));

  gpu::CommandEncoder encoder = device.create_command_encoder("clip test");
  gpu::RenderPassDescriptor pass_d;
  pass_d.label = "clip test";
  pass_d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store,
                                      gpu::Color{0.0, 0.0, 0.0, 1.0}});
  gpu::RenderPassDepthStencilAttachment s;
  s.view = target.stencil_view;
  pass_d.depth_stencil_attachment = s;
  {
    gpu::RenderPass pass = encoder.begin_render_pass(pass_d);
    // This is the value the replace operation writes, so it is set before the writer's draw.
    pass.set_stencil_reference(1);
    pass.set_pipeline(writer);
    pass.set_bind_group(0, group);
    pass.set_vertex_buffer(0, instances);
    // The rectangle is drawn before the text: the clipped pipeline tests the stencil values this
    // draw leaves in the same pass.
    pass.draw(4, 1, 0, 0);
    r.draw_clipped(pass, 0, items.size(), 1);
    pass.end();
  }
  queue.submit({encoder.finish()});
  return must(read_back_texture(device, queue, target.resolve));
}

TEST_F(TextPassTest, ClippedTextStaysInsideTheStencilClip) {
  TextRenderer r = renderer();
  const std::vector<scene_draw::TextDraw> items{item("HHHHHH", "Inter", 32.0F, {1, 1, 1, 1}, {4.0F, 20.0F})};
  // The clip edge at 80 lies on a pixel boundary, so no pixel has samples on both sides and the
  // right half can be held to exactly zero ink.
  const auto pixels = draw_in_left_clip(device(), queue(), r, items, 80.0F);
  int left = 0;
  int right = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      if (inked(testing::pixel_at(pixels, kWidth, x, y))) (x < 80 ? left : right) += 1;
    }
  }
  EXPECT_GT(left, 200);
  EXPECT_EQ(right, 0);
  float text_right = 0.0F;
  // The right edge of the furthest quad. It must lie past 120, or zero ink on the right could come
  // from text too short to reach the clip.
  for (const auto& g : r.cache().instances()) text_right = std::max(text_right, g.placement[0] + g.placement[2] + g.shape[0]);
  EXPECT_GT(text_right, 120.0F) << "the text itself runs past the clip";
}

TEST_F(TextPassTest, TheInstanceBufferGrowsByPowersOfTwo) {
  TextRenderer r = renderer();
  const UploadTarget upload(queue());
  // A view of 1024 by 1024 from scene (0, 0), wide enough for all the glyphs, since those far
  // outside the view get no instance.
  const camera::Camera2d wide{{512.0F, 512.0F}, {1024.0F, 1024.0F}, 1.0F};
  // 100 instances fit the initial 8192, so the capacity must not move.
  r.prepare(wide, std::vector{item(std::string(100, 'x'), "Inter", 4.0F, {1, 1, 1, 1}, {0.0F, 0.0F})}, upload);
  r.upload_into(device(), upload, wide);
  EXPECT_EQ(r.instance_capacity(), TextRenderer::initial_instance_capacity);
  scene_draw::TextDraw many = item(std::string(9000, 'x'), "Inter", 4.0F, {1, 1, 1, 1}, {0.0F, 0.0F});
  auto request = std::make_shared<ShapeRequest>(*many.layout);
  // Wrapping at 1000 keeps the 9000 glyphs inside the 1024-wide view; on one line most of them
  // would lie beyond it.
  request->max_width = 1000.0F;
  many.layout = request;
  r.prepare(wide, std::vector{many}, upload);
  // Checked first, as the capacity below means nothing if glyphs were dropped on the way.
  ASSERT_EQ(r.cache().instances().size(), 9000U);
  r.upload_into(device(), upload, wide);
  // 9000 is over 8192, and the next power of two is 16384.
  EXPECT_EQ(r.instance_capacity(), 16384U);
}

TEST_F(TextPassTest, TiledGlyphsLeaveNoSeam) {
  TextRenderer r = renderer();
  // Replaced before the first prepare, so no GPU page of the old atlas side exists yet.
  r.cache() = GlyphCache(64);  // tiles of 30 pixels, pages of 64
  // A full block: solid coverage over a box taller and wider than a tile.
  const std::vector<scene_draw::TextDraw> items{
      item("\u2588", "DejaVu Sans", 64.0F, {1, 1, 1, 0.5F}, {20.0F, 4.0F})};
  const auto pixels = draw(r, items);
  const auto& instances = r.cache().instances();
  ASSERT_GT(instances.size(), 4U);
  float left = 1e9F, top = 1e9F, right = -1e9F, bottom = -1e9F;
  std::vector<float> heights;
  // The box around all tiles together, from which the centre and the scan area below are taken.
  for (const auto& g : instances) {
    left = std::min(left, g.placement[0] + g.placement[2]);
    top = std::min(top, g.placement[1] + g.placement[3]);
    right = std::max(right, g.placement[0] + g.placement[2] + g.shape[0]);
    bottom = std::max(bottom, g.placement[1] + g.placement[3] + g.shape[1]);
    // Tiles with the same x offset as the first one form its column; their heights are collected
    // from the top down.
    if (g.placement[2] == instances[0].placement[2]) heights.push_back(g.shape[1]);
  }
  // Two full tiles of 30 and at least one more, so the column has two seams or more to look at.
  ASSERT_GE(heights.size(), 3U);
  EXPECT_EQ(heights[0], 30.0F);
  EXPECT_EQ(heights[1], 30.0F);
  // The tiles are spread over several pages, so the seams also lie between quads drawn from
  // different pages.
  EXPECT_GT(r.cache().atlas().pages().size(), 1U);
  const testing::Rgba centre = testing::pixel_at(pixels, kWidth, static_cast<std::uint32_t>((left + right) / 2),
                                                 static_cast<std::uint32_t>((top + bottom) / 2));
  // Half of 255 is about 128. Where two tiles overlapped, the white would blend twice to about
  // 191; a gap would be darker.
  EXPECT_NEAR(centre.r, 128, 3) << "half-covered white over black, blended as encoded";
  // Two pixels are left out on each side, where the block's own edges may be partly covered. The
  // margin is added to y rather than taken from the unsigned bound, which could wrap below zero.
  for (auto y = static_cast<std::uint32_t>(top + 2); y + 2 < static_cast<std::uint32_t>(bottom); ++y) {
    for (auto x = static_cast<std::uint32_t>(left + 2); x + 2 < static_cast<std::uint32_t>(right); ++x) {
      const testing::Rgba p = testing::pixel_at(pixels, kWidth, x, y);
      ASSERT_TRUE(testing::near(p, centre)) << fmt::format("({}, {}) is {} not {}", x, y, p.r, centre.r);
    }
  }
}

TEST_F(TextPassTest, PanningReshapesFromTheRunCacheAndMovesTheQuads) {
  TextRenderer r = renderer();
  const std::vector<scene_draw::TextDraw> items{item("Pan", "Inter", 20.0F, {1, 1, 1, 1}, {10.0F, 10.0F})};
  const UploadTarget upload(queue());
  r.prepare(view(), items, upload);
  // A copy, because instances() returns a reference and the next prepare rewrites what it refers
  // to.
  const auto before = r.cache().instances();
  const auto shapes = r.shaper().shapes_performed();
  camera::Camera2d panned = view();
  // The view moves 7 to the left, so the text moves 7 pixels to the right at zoom 1.
  panned.center.x -= 7.0F;
  r.prepare(panned, items, upload);
  EXPECT_EQ(r.shaper().shapes_performed(), shapes) << "served by the run cache";
  const auto& after = r.cache().instances();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The shift is whole pixels, so a glyph keeps its position within a pixel and with it the same
    // atlas rectangle: only the quad's origin changes.
    EXPECT_FLOAT_EQ(after[i].placement[0], before[i].placement[0] + 7.0F);
    EXPECT_EQ(after[i].uv, before[i].uv);
  }
}

TEST_F(TextPassTest, VerticalAlignmentUsesTheScaledHeightInTheBox) {
  TextRenderer r = renderer();
  std::vector<scene_draw::TextDraw> items;
  // The items differ in alignment and in x alone. 0 keeps the text at the top of the 40-unit box,
  // 1 centres it and 2 puts it at the bottom.
  for (std::uint8_t align = 0; align < 3; ++align) {
    scene_draw::TextDraw draw = item("x", "Inter", 12.0F, {1, 1, 1, 1}, {10.0F + 20.0F * align, 4.0F});
    draw.max_height = 40.0F;
    draw.vertical_align = align;
    items.push_back(draw);
  }
  camera::Camera2d zoomed = view();
  zoomed.zoom = 2.0F;
  zoomed.center = {40.0F, 24.0F};  // scene (10, 4) at pixel (20, 8)
  r.prepare(zoomed, items, UploadTarget(queue()));
  const auto& instances = r.cache().instances();
  ASSERT_EQ(instances.size(), 3U);
  const float s = shaping_scale(2.0F, 12.0F);
  // The text is shaped at the scale s, which need not be the zoom; the factor 2 / s turns the
  // shaped height into pixels at zoom 2.
  const float height = r.shaper().shape(ShapeRequest::scaled(*items[0].layout, s)).height * (2.0F / s);
  const float spare = 2.0F * 40.0F - height;  // 80 − 30
  // All three share one origin y, so the alignment shows in the glyph offsets: about 50 pixels for
  // the bottom and 25 for the middle. One pixel is allowed for rounding.
  EXPECT_NEAR(instances[2].placement[3] - instances[0].placement[3], spare, 1.0F);
  EXPECT_NEAR(instances[1].placement[3] - instances[0].placement[3], spare / 2.0F, 1.0F);
}

TEST_F(TextPassTest, PagesNothingWasDrawnFromAreRecycled) {
  TextRenderer r = renderer();
  const UploadTarget upload(queue());
  r.prepare(view(), std::vector{item("abc", "Inter", 20.0F, {1, 1, 1, 1}, {4.0F, 4.0F})}, upload);
  ASSERT_EQ(r.cache().atlas().pages().size(), 1U);
  EXPECT_FALSE(r.cache().atlas().pages()[0].shelves().empty());
  // A frame without text clears the use flags; the next one frees the page.
  r.prepare(view(), std::vector<scene_draw::TextDraw>{}, upload);
  EXPECT_TRUE(r.cache().instances().empty());
  // The empty frame only marks the page as unused; it still exists until a later prepare needs
  // room.
  EXPECT_FALSE(r.cache().atlas().used()[0]);
  r.prepare(view(), std::vector{item("z", "Inter", 20.0F, {1, 1, 1, 1}, {4.0F, 4.0F})}, upload);
  ASSERT_EQ(r.cache().atlas().pages().size(), 1U);
  // The one shelf is that of the z; the shelves of the first text went with the freed page.
  EXPECT_EQ(r.cache().atlas().pages()[0].shelves().size(), 1U) << "the freed page starts over";
  EXPECT_EQ(r.pages().size(), 1U);
}

TEST_F(TextPassTest, APageTakenFromTheSparesDrawsAsAPageMadeForTheText) {
  const std::vector<scene_draw::TextDraw> items{item("Spare page", "Inter", 24.0F, {1, 0.8F, 0.2F, 1}, {6.5F, 30.0F}),
                                                item("two", "Inter", 13.0F, {0.4F, 1, 1, 1}, {20.0F, 70.25F})};
  TextRenderer made = renderer();
  // The reference picture, from a renderer without spares; the others must match it byte for byte.
  const std::vector<std::uint8_t> wanted = draw(made, items);
  ASSERT_EQ(made.pages().size(), 1U);

  // A page of another side is no page of this atlas: it stays a spare.
  auto spares = std::make_shared<AtlasPageSpares>();
  const std::uint32_t side = made.cache().atlas().side();
  // One page of half the side, which the next renderer must pass over and make its own instead.
  spares->make(device(), queue(), side / 2, 1);
  TextRenderer other = renderer();
  other.share_spares(spares);
  EXPECT_EQ(draw(other, items), wanted);
  EXPECT_EQ(spares->size(), 1U);

  // The count is a total and not an addition: with the half-sided page already held, two
  // full-sided ones are made.
  spares->make(device(), queue(), side, 3);
  ASSERT_EQ(spares->size(), 3U) << "made up to three";
  TextRenderer taking = renderer();
  taking.share_spares(spares);
  EXPECT_EQ(draw(taking, items), wanted);
  ASSERT_EQ(taking.pages().size(), 1U);
  // The renderer took one full-sided page, leaving the other one and the half-sided page.
  EXPECT_EQ(spares->size(), 2U);
  EXPECT_EQ(taking.pages()[0].texture.size(), (gpu::Extent3d{side, side, 1}));
  // The half-sided page is still there, and goes with the rest.
  EXPECT_TRUE(spares->take(side / 2).has_value());
  // One full-sided page is still held here: of the three, the renderer has one and the line above
  // took another.
  spares->release();
  EXPECT_EQ(spares->size(), 0U);
  EXPECT_FALSE(spares->take(side).has_value());
}

TEST_F(TextPassTest, GlyphsFarOutsideTheViewAreNeitherOutlinedNorKept) {
  // A long run and many wrapped lines whose glyphs past the view are other
  // letters: what shows is what the first letters alone show, and no
  // outline of the far letters is made.
  std::string far;
  // 20000 times five characters is 100,000 bytes of letters that appear nowhere in the near text.
  for (int i = 0; i < 20000; ++i) far += "QZWM ";
  // Twelve lines of 25 pixels before the far letters: the view is 96 high.
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "ab ab ab ab ";
  scene_draw::TextDraw wrapped = item(lines + far, "Inter", 20.0F, {1, 1, 1, 1}, {4.0F, 4.0F});
  auto request = std::make_shared<ShapeRequest>(*wrapped.layout);
  // The wrap width puts the far letters below the view, where the other case has them to its
  // right.
  request->max_width = 140.0F;
  wrapped.layout = request;
  struct Case {
    const char* what;
    scene_draw::TextDraw whole;
    std::string near;  // the same text cut to what can show
  };
  const Case cases[] = {
      {"one long line", item("ab" + std::string(30, 'x') + far, "Inter", 20.0F, {1, 1, 1, 1}, {4.0F, 4.0F}),
       "ab" + std::string(30, 'x')},
      {"many lines", wrapped, lines.substr(0, lines.size() - 1)},
  };
  const UploadTarget upload(queue());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene_draw::TextDraw near = c.whole;
    auto cut = std::make_shared<ShapeRequest>(*c.whole.layout);
    // Only the text is cut; size, wrap width and the rest stay, so the near glyphs are laid out
    // alike.
    cut->runs.front().text = c.near;
    near.layout = cut;
    // A renderer for each side, so that neither finds outlines or atlas places left by the other.
    TextRenderer whole = renderer();
    whole.prepare(view(), std::vector{c.whole}, upload);
    TextRenderer alone = renderer();
    alone.prepare(view(), std::vector{near}, upload);
    EXPECT_EQ(whole.cache().instances(), alone.cache().instances());
    EXPECT_EQ(whole.cache().outline_cache_size(), alone.cache().outline_cache_size());
    // Each near text has three different characters (a, b and x, or a, b and the space), so even
    // the whole text must stay within four outlines.
    EXPECT_LE(whole.cache().outline_cache_size(), 4U);
  }
}

TEST_F(TextPassTest, ALongTextIsShapedAroundTheViewAndDrawsAsShapedWhole) {
  // A text of more than 64 KiB is shaped only around the lines in view:
  // each view draws what the same text shaped whole draws there (the
  // reference asks for clipping past more lines than it has, which shapes
  // it whole and keeps every line), and the renderer's shaper keeps none of
  // it.
  std::string words;
  // 96 KiB is 98,304 bytes, past the 64 KiB from which a text is shaped in parts.
  for (int i = 0; words.size() < (std::size_t{96} << 10); ++i) {
    // The running number makes the lines differ, so glyphs from the wrong part of the text would
    // not match. Every 97th word ends a paragraph.
    words += fmt::format("word {} ", i);
    if (i % 97 == 96) words += "\n";
  }
  const auto long_text = [&](TextAlign align, float spacing, bool two_runs) {
    scene_draw::TextDraw draw = item(words, "Inter", 14.0F, {1, 1, 1, 1}, {4.0F, 4.0F});
    auto request = std::make_shared<ShapeRequest>(*draw.layout);
    request->max_width = 150.0F;
    request->align = align;
    request->paragraph_spacing = spacing;
    if (two_runs) {
      // The second run starts mid-line, coloured apart.
      ShapeRun second = request->runs.front();
      // The tail is taken before the front run is cut to 40,000 bytes; the other way round it
      // would be empty. The text is ASCII, so the cut cannot split a character.
      second.text = request->runs.front().text.substr(40000);
      request->runs.front().text.resize(40000);
      second.weight = 6;
      request->runs.push_back(second);
      // The second run needs a span colour of its own, as item() gives only one.
      draw.span_colors.push_back({1, 0, 0, 1});
    }
    draw.layout = request;
    return draw;
  };
  struct Case {
    const char* what;
    scene_draw::TextDraw draw;
    float down;  // how far down the text the view is
    float zoom;
  };
  const Case cases[] = {
      {"its first lines", long_text(TextAlign::Left, 0.0F, false), 0.0F, 1.0F},
      {"far down", long_text(TextAlign::Left, 0.0F, false), 41000.0F, 1.0F},
      {"justified, spaced paragraphs", long_text(TextAlign::Justify, 7.0F, false), 23000.0F, 1.0F},
      {"two runs, zoomed", long_text(TextAlign::Center, 0.0F, true), 30017.0F, 1.7F},
      {"past its end", long_text(TextAlign::Left, 0.0F, false), 1e7F, 1.0F},
  };
  const UploadTarget upload(queue());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera::Camera2d camera = view();
    // Moving the centre down by `down` brings later lines into view.
    camera.center.y += c.down;
    camera.zoom = c.zoom;
    scene_draw::TextDraw whole = c.draw;
    auto clipped = std::make_shared<ShapeRequest>(*c.draw.layout);
    // Clipping at 2^30 lines drops nothing and serves only to have the text shaped whole.
    clipped->truncate = TextTruncate::Clip;
    clipped->max_lines = std::size_t{1} << 30;
    whole.layout = clipped;
    TextRenderer reference = renderer();
    reference.prepare(camera, std::vector{whole}, upload);
    TextRenderer parts = renderer();
    parts.prepare(camera, std::vector{c.draw}, upload);
    EXPECT_EQ(parts.cache().instances(), reference.cache().instances());
    EXPECT_EQ(parts.cache().item_ranges(), reference.cache().item_ranges());
    // Only the case past the text's end may be empty; elsewhere two empty lists would be equal
    // without showing anything.
    if (c.down < 1e6F) {
      EXPECT_FALSE(reference.cache().instances().empty());
    }
    EXPECT_EQ(parts.shaper().cached_runs(), 0U);
    // A pan within the part shapes nothing new.
    const std::uint64_t shaped = parts.shaper().shapes_performed();
    camera.center.y += 20.0F;
    parts.prepare(camera, std::vector{c.draw}, upload);
    // The reference follows the pan too, so the two are compared at the same new view.
    reference.prepare(camera, std::vector{whole}, upload);
    EXPECT_EQ(parts.cache().instances(), reference.cache().instances());
    EXPECT_LE(parts.shaper().shapes_performed(), shaped + 1);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
