// Clip levels written into a 4-sample stencil on lavapipe, then content drawn
// with the clipped quad pipeline at a reference and read back.

#include "renderer/passes/clip/clip_renderer.hpp"

#include <limits>
#include <optional>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::QuadDraw;
using testing::Rgba;

constexpr std::uint32_t kSize = 64;
const Rgba kRed{255, 0, 0, 255};

// The axes are the identity, so the box spans x to x + w and y to y + h in the scene, with one
// radius shared by the four corners.
QuadDraw rect(float x, float y, float w, float h, float radius = 0) {
  QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, w, h};
  q.color = {1, 1, 1, 1};
  q.radius = {radius, radius, radius, radius};
  return q;
}

TEST(PixelAlignedBox, OnlyPlainRectanglesWithEdgesOnWholePixels) {
  // The viewport's middle shows scene point 32, so a scene edge e lands on pixel (e - 32) * zoom +
  // 32. At zoom 1 that is e itself; at zoom 2 edges 8 and 24 land on -16 and 16; at zoom 1.5 edge
  // 8 lands on -4, but edge 9 on -2.5, which is no whole pixel.
  const camera::Camera2d one{{32, 32}, {kSize, kSize}, 1.0F};
  const camera::Camera2d twice{{32, 32}, {kSize, kSize}, 2.0F};
  const camera::Camera2d half_again{{32, 32}, {kSize, kSize}, 1.5F};
  // Takes the quad by value and returns the changed copy, so a case differs from its plain
  // rectangle in one property alone.
  const auto with = [](QuadDraw q, auto change) {
    change(q);
    return q;
  };
  struct Case {
    const char* what;
    QuadDraw clip;
    camera::Camera2d view;
    std::optional<PixelBox> want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rotated and stretched quads still have whole-pixel edges at zoom 1, so they are turned
  // down for their axes alone. The flipped one runs upward from 40 to 24, and its box must still
  // come out with top below bottom in value. A box may also start at negative pixels, since it is
  // not cut to the target.
  for (const Case& c : {
           Case{"plain", rect(8, 8, 16, 16), one, PixelBox{8, 8, 24, 24}},
           Case{"zoomed in", rect(8, 8, 16, 16), twice, PixelBox{-16, -16, 16, 16}},
           Case{"zoom 1.5, whole edges", rect(8, 8, 16, 16), half_again, PixelBox{-4, -4, 20, 20}},
           Case{"zoom 1.5, half-pixel edges", rect(9, 8, 16, 16), half_again, std::nullopt},
           Case{"fractional place", rect(8.5F, 8, 16, 16), one, std::nullopt},
           Case{"rounded", rect(8, 8, 16, 16, 2), one, std::nullopt},
           Case{"soft", with(rect(8, 8, 16, 16), [](QuadDraw& q) { q.softness = 0.5F; }), one, std::nullopt},
           Case{"rotated", with(rect(8, 8, 16, 16), [](QuadDraw& q) { q.axes = {0, 1, -1, 0}; }), one, std::nullopt},
           Case{"stretched", with(rect(8, 8, 16, 16), [](QuadDraw& q) { q.axes = {2, 0, 0, 1}; }), one, std::nullopt},
           Case{"flipped vertically", with(rect(8, 40, 16, 16), [](QuadDraw& q) { q.axes = {1, 0, 0, -1}; }), one,
                PixelBox{8, 24, 24, 40}},
           Case{"no width", rect(8, 8, 0, 16), one, std::nullopt},
           Case{"not a number", rect(nan, 8, 16, 16), one, std::nullopt},
       }) {
    EXPECT_EQ(pixel_aligned_box(c.clip, c.view), c.want) << c.what;
  }
}

// One step of the display-list walk.
struct Step {
  enum Kind { Push, Pop, Content } kind;
  // Read for Push and Pop; Content ignores it.
  std::uint64_t clip = 0;
  // The stencil depth the step is drawn at: for a push the depth before it, for a pop the depth it
  // is about to leave. Two nested clips therefore push at 0 and 1, show content at 2, and pop at 2
  // and 1.
  std::uint32_t reference = 0;
};

class ClipTest : public gpu::testing::GpuTest {
 protected:
  template <typename T>
  static T must(std::expected<T, gpu::GpuError> value) {
    // Throwing ends the test here, since reading the value of a failed result would be undefined.
    if (!value) throw std::runtime_error(value.error().message());
    return std::move(*value);
  }

  // Plays the steps in order within a single render pass and returns the resolved pixels, so the
  // stencil carries over from one step to the next.
  std::vector<std::uint8_t> run(const scene_draw::DrawList& list, std::span<const Step> steps) {
    // At zoom 1 about the middle of the target, scene coordinates equal pixel coordinates, so
    // tests can probe pixels straight from their shapes.
    const camera::Camera2d view{{32, 32}, {kSize, kSize}, 1.0F};
    ClipRenderer clips = must(ClipRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4));
    QuadRenderer quads = must(QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4));
    // The content fills the whole target, so a pixel left without red was held back by the stencil
    // and not by the quad's own edges.
    QuadDraw content = rect(0, 0, kSize, kSize);
    content.color = {1, 0, 0, 1};
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("clip test");
    const UploadTarget upload(queue());
    clips.prepare(device(), upload, view, list.clips, list.clip_masks.empty() ? nullptr : &list.clip_masks);
    quads.prepare_into(device(), upload, view, std::span(&content, 1), {});
    gpu::RenderPassDescriptor d;
    d.label = "clip test";
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
    gpu::RenderPassDepthStencilAttachment stencil;
    stencil.view = target.stencil_view;
    stencil.depth_load_op = gpu::LoadOp::load;
    // References count up from 0, so the stencil has to start cleared and not with loaded
    // contents.
    stencil.stencil_load_op = gpu::LoadOp::clear;
    stencil.stencil_store_op = gpu::StoreOp::store;
    d.depth_stencil_attachment = stencil;
    {
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      for (const Step& step : steps) {
        switch (step.kind) {
          case Step::Push: clips.draw_clip(pass, step.clip, step.reference, clips.push()); break;
          case Step::Pop: clips.draw_clip(pass, step.clip, step.reference, clips.pop()); break;
          case Step::Content: quads.draw_clip_range(pass, 0, 1, step.reference); break;
        }
      }
      // The pass must end before the encoder is finished.
      pass.end();
    }
    queue().submit({encoder.finish()});
    return must(read_back_texture(device(), queue(), target.resolve));
  }
};

TEST_F(ClipTest, NestedContentDrawsOnlyInTheIntersection) {
  scene_draw::DrawList list;
  const std::uint64_t outer = list.push_clip(rect(8, 8, 40, 40, 6));
  // The clip's own quad is empty; its shape comes from the mask entry added below.
  const std::uint64_t inner = list.push_clip(rect(0, 0, 0, 0));
  domain::Path triangle;
  triangle.subpaths = {domain::Subpath::polyline(std::vector<base::Vec2>{{28, 28}, {60, 28}, {28, 60}}, true)};
  triangle.fill = domain::Paint::one({1, 1, 1, 1});
  list.clip_masks[inner].paths.push_back({base::Affine2::identity(), {28, 28, 60, 60}, triangle, 1.0F});
  const std::array<Step, 3> steps{Step{Step::Push, outer, 0}, Step{Step::Push, inner, 1}, Step{Step::Content, 0, 2}};
  const auto pixels = run(list, steps);
  // The rectangle spans 8 to 48 and the triangle's long edge is x + y = 88. Pixel (32, 32) is
  // within both, (14, 14) lies before the triangle's start at 28, and (52, 31) is in the triangle,
  // as 83 is below 88, but past the rectangle's edge at 48.
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 32), kRed)) << "inside both";
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 14, 14).a, 0) << "inside the rectangle only";
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 52, 31).a, 0) << "inside the triangle only";
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 9, 9).a, 0) << "cut by the rounded corner";
}

TEST_F(ClipTest, OverlappingShapesOfOneClipRaiseTheStencilOnce) {
  scene_draw::DrawList list;
  const std::uint64_t clip = list.push_clip(rect(0, 0, 0, 0));
  // The squares share 24 to 40. The first raises a shared sample from 0 to 1, which no longer
  // matches the parent depth, so the second leaves it alone. Raised twice it would hold 2, and the
  // content drawn at 1 would miss the overlap.
  list.clip_masks[clip].shapes = {rect(8, 8, 32, 32), rect(24, 24, 32, 32)};
  const std::array<Step, 2> steps{Step{Step::Push, clip, 0}, Step{Step::Content, 0, 1}};
  const auto pixels = run(list, steps);
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 32), kRed)) << "the overlap";
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 12, 12), kRed));
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 52, 52), kRed));
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 52, 12).a, 0);
}

TEST_F(ClipTest, BalancedPopsRestoreTheStencil) {
  scene_draw::DrawList list;
  const std::uint64_t outer = list.push_clip(rect(4, 4, 40, 40, 10));
  const std::uint64_t inner = list.push_clip(rect(20, 20, 40, 40));
  // Pops mirror the pushes, innermost first, each at the depth its push reached. Content at
  // reference 0 then shows only where the stencil is back at 0. The last step names a clip the
  // list lacks and must record nothing.
  const std::array<Step, 6> steps{Step{Step::Push, outer, 0}, Step{Step::Push, inner, 1},
                                  Step{Step::Pop, inner, 2},  Step{Step::Pop, outer, 1},
                                  Step{Step::Content, 0, 0},  Step{Step::Push, 99, 0}};
  const auto pixels = run(list, steps);
  // Pixel (42, 8) sits on the outer clip's rounded edge: its centre is about 10.1 from the
  // corner's centre (34, 14), against a radius of 10. Push and pop have to cover the same samples
  // there, or some would stay raised.
  for (const auto& [x, y] : {std::pair{0U, 0U}, {5U, 5U}, {30U, 30U}, {63U, 63U}, {42U, 8U}}) {
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, x, y), kRed)) << x << "," << y;
  }
}

TEST_F(ClipTest, PrepareGathersShapesAndGrowsTheInstanceBuffer) {
  ClipRenderer clips = must(ClipRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4));
  scene_draw::DrawList list;
  // One clip trades its own quad for two mask shapes below, so 301 instances are gathered, more
  // than the initial 256, and the capacity becomes 512.
  for (int i = 0; i < 300; ++i) list.push_clip(rect(0, 0, 1, 1));
  domain::Path strokes_only;
  strokes_only.subpaths = {domain::Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {9, 0}, {0, 9}}, true)};
  strokes_only.strokes = {domain::Stroke::solid({1, 1, 1, 1}, 2)};
  list.clip_masks[3].shapes = {rect(0, 0, 2, 2), rect(1, 1, 2, 2)};
  list.clip_masks[3].paths.push_back({base::Affine2::identity(), {0, 0, 9, 9}, strokes_only, 1.0F});
  clips.prepare(device(), UploadTarget(queue()), {{0, 0}, {64, 64}, 1}, list.clips, &list.clip_masks);
  EXPECT_EQ(clips.instance_capacity(), 512U);
  // Ranges exclude their end: clips 0 to 2 take one instance each, so clip 3's two shapes fill
  // slots 3 and 4.
  EXPECT_EQ(clips.instance_ranges()[3], (std::pair<std::uint64_t, std::uint64_t>{3, 5}));
  EXPECT_EQ(clips.mask_ranges()[3], (std::pair<std::uint64_t, std::uint64_t>{0, 0})) << "strokes add no triangles";
  EXPECT_EQ(clips.mask_vertex_count(), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
