// Quads drawn on lavapipe at 4 samples into Rgba8UnormSrgb and read back:
// clamped radii, gradients, hard stops and mesh-gradient corners.

#include "renderer/passes/quads/quad_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::QuadDraw;
using testing::Rgba;

// Passed to pixel_at with every read, so the targets the tests create must keep this size.
constexpr std::uint32_t kSize = 64;

std::string show(const Rgba& p) { return fmt::format("({}, {}, {}, {})", p.r, p.g, p.b, p.a); }

// An unrotated, unscaled quad with its top left corner at (x, y). The fields left alone keep
// QuadDraw's defaults, and the tests set radius, stroke, softness or paint on top.
QuadDraw quad(float x, float y, float w, float h, std::array<float, 4> color) {
  QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, w, h};
  q.color = color;
  return q;
}

domain::GradientStop stop(domain::Rgba c, float position) { return {c, position}; }

class QuadTest : public gpu::testing::GpuTest {
 protected:
  // Draws all of `items` with one call into a new target, so pictures from successive calls don't
  // mix, while the renderer keeps its grown buffers and its last preparation. A test can therefore
  // go on drawing the same quads after this returns.
  std::vector<std::uint8_t> render(QuadRenderer& quads, std::span<const QuadDraw> items,
                                   const paint_params::PaintArena& arena, const camera::Camera2d& view) {
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("quad test");
    // Has to come before the draw below, which names quads only by their index in the last
    // preparation.
    quads.prepare_into(device(), UploadTarget(queue()), view, items, arena);
    gpu::RenderPassDescriptor d;
    d.label = "quad test";
    // The quads are drawn to the multisampled view and averaged into the resolve view. The
    // read-back further down takes the resolved texture.
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
    {
      // The inner scope destroys the pass before the encoder is finished.
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      quads.draw_prepared_in_pass(pass, 0, static_cast<std::uint32_t>(items.size()));
      pass.end();
    }
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    // Throws because GoogleTest's fatal assertions only work in functions returning void. The
    // exception still fails the test.
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }

  // The format and the sample count have to match the offscreen target that `render` draws to.
  QuadRenderer make() {
    auto made = QuadRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  // World point (32, 32) lies at the target's centre at zoom 1, so one world unit is one pixel and
  // pixel (x, y) has its centre at world (x + 0.5, y + 0.5).
  static camera::Camera2d centred() { return {{32, 32}, {kSize, kSize}, 1.0F}; }
};

TEST_F(QuadTest, AnOversizedRadiusGivesAPill) {
  QuadRenderer quads = make();
  QuadDraw pill = quad(12, 22, 40, 20, {0, 1, 0, 1});
  // Far above half the height, so the radius is held to 10 and the ends become half circles. The
  // left one is centred on (22, 32): pixel (13, 32) is 8.5 from it and filled, pixel (13, 23)
  // about 12.0 and empty.
  pill.radius = {100, 100, 100, 100};
  const auto pixels = render(quads, std::span(&pill, 1), {}, centred());
  const Rgba green{0, 255, 0, 255};
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 32), green));
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 13, 32), green)) << "the round end reaches the left edge";
  const Rgba corner = testing::pixel_at(pixels, kSize, 13, 23);
  EXPECT_EQ(corner.a, 0) << show(corner);
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 5, 5).a, 0);
}

TEST_F(QuadTest, RingsAndSoftnessFollowTheDistance) {
  QuadRenderer quads = make();
  QuadDraw ring = quad(8, 8, 48, 48, {1, 1, 1, 1});
  // The band covers 8 to 12 on the left side, so pixel 9, with its centre at 9.5, is wholly inside
  // it.
  ring.stroke_width = 4;
  const auto pixels = render(quads, std::span(&ring, 1), {}, centred());
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 9, 32), {255, 255, 255, 255}));
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 32).a, 0) << "the hole";
}

// The quad shader's coverage (quad_coverage.glsl) at a local offset from
// the quad's centre, in single precision as the shader computes it.
float smooth(float edge0, float edge1, float x) {
  // The edges must differ, or this divides by zero. The callers pass a falloff of at least one
  // pixel.
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

// Signed distance from `p` to the outline of a box centred on the origin, negative inside. Y
// points down, so the radii run top left, top right, bottom right, bottom left.
float rounded_box(std::array<float, 2> p, std::array<float, 2> half, std::array<float, 4> radii) {
  const float corner = p[1] <= 0 ? (p[0] <= 0 ? radii[0] : radii[1]) : (p[0] <= 0 ? radii[3] : radii[2]);
  // A radius can't exceed the smaller half extent: 100 on a 40 by 20 quad becomes 10.
  const float r = std::min(corner, std::min(half[0], half[1]));
  const float qx = std::abs(p[0]) - (half[0] - r);
  const float qy = std::abs(p[1]) - (half[1] - r);
  // The first term measures outside the straight edges, the second inside them. For the pill's
  // corner pixel at offset (-18.5, -8.5), both q values are 8.5, which gives 12.02 - 10 = 2.02
  // outside.
  return std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - r;
}

float shader_coverage(const QuadDraw& q, std::array<float, 2> offset, float ppu) {
  const float softness = q.softness;
  // The shape shrinks by half the softness so the ramp ends at the quad's own edge. With softness
  // 3 on a 48 wide quad the half width is 22.5, and coverage falls from 21 to 24.
  const std::array<float, 2> shape{std::max(q.place[2] * 0.5F - softness * 0.5F, 0.0F),
                                   std::max(q.place[3] * 0.5F - softness * 0.5F, 0.0F)};
  // A hard edge still gets a ramp one pixel wide, which is its anti-aliasing.
  const float falloff = std::max(softness * ppu, 1.0F);
  float coverage = 1.0F - smooth(-falloff * 0.5F, falloff * 0.5F, rounded_box(offset, shape, q.radius) * ppu);
  if (q.stroke_width > 0) {
    // The hole is the same shape moved in by the stroke, and stops at zero size. A stroke of 30 on
    // a 40 wide quad leaves a point at the centre; the nearest pixel centres are 0.71 away, past
    // the half-pixel ramp, so they stay filled.
    const std::array<float, 2> inner{std::max(shape[0] - q.stroke_width, 0.0F),
                                     std::max(shape[1] - q.stroke_width, 0.0F)};
    std::array<float, 4> radii{};
    // Shrinking each radius by the stroke keeps the band equally wide round the corners: 10, 4, 0,
    // 12 with a stroke of 6 become 4, 0, 0, 6.
    for (int k = 0; k < 4; ++k) radii[k] = std::max(q.radius[k] - q.stroke_width, 0.0F);
    coverage *= smooth(-falloff * 0.5F, falloff * 0.5F, rounded_box(offset, inner, radii) * ppu);
  }
  return coverage;
}

TEST_F(QuadTest, AStrokedQuadDrawsOnlyItsBandYetEveryPixelItsRingCovers) {
  // A ring's middle is left out of its geometry. Wherever every sample of a
  // pixel lies inside the quad, the pixel must hold the shader's coverage at
  // its centre: nothing near the ring's inner edge may fall into the hole.
  struct Case {
    const char* what;
    QuadDraw ring;
    camera::Camera2d view;
  };
  const auto ring = [](std::array<float, 4> axes, std::array<float, 4> place, float stroke,
                       std::array<float, 4> radius = {}, float softness = 0) {
    QuadDraw q = quad(place[0], place[1], place[2], place[3], {1, 1, 1, 1});
    q.axes = axes;
    q.stroke_width = stroke;
    q.radius = radius;
    q.softness = softness;
    return q;
  };
  const float c = std::cos(0.5F);
  const float s = std::sin(0.5F);
  // A rotation by half a radian without scaling. The place of the turned case subtracts the
  // rotated local centre (18, 18), so that the ring's middle lands on (32, 32).
  const std::array<float, 4> turned{c, s, -s, c};
  const std::array<float, 4> identity{1, 0, 0, 1};
  const Case cases[] = {
      {"a hairline round the whole view", ring(identity, {0, 0, 64, 64}, 1), centred()},
      {"thick, rounded unevenly", ring(identity, {6, 6, 52, 40}, 6, {10, 4, 0, 12}), centred()},
      {"soft", ring(identity, {8, 8, 48, 48}, 5, {}, 3), centred()},
      {"zoomed in", ring(identity, {0, 0, 24, 24}, 2, {3, 3, 3, 3}), {{12, 12}, {kSize, kSize}, 2.5F}},
      {"turned", ring(turned, {32 - 18 * (c - s), 32 - 18 * (s + c), 36, 36}, 3, {4, 4, 4, 4}), centred()},
      {"stretched", ring({2, 0, 0, 0.5F}, {8, 20, 24, 48}, 3), centred()},
      {"a stroke wider than the quad", ring(identity, {12, 12, 40, 40}, 30), centred()},
  };
  QuadRenderer quads = make();
  int partial = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto pixels = render(quads, std::span(&k.ring, 1), {}, k.view);
    const auto [ax, ay, bx, by] = k.ring.axes;
    const float det = ax * by - ay * bx;
    // Pixels per local unit, measured along the local x axis alone. The stretched case therefore
    // has 2, although its y axis has 0.5.
    const float ppu = std::hypot(ax, ay) * k.view.zoom;
    const float frobenius = ax * ax + ay * ay + bx * bx + by * by;
    // The smallest factor by which the axes scale any direction, the lesser singular value. For
    // the stretched case the squares sum to 4.25 and det is 1, so this is sqrt(0.5 * (4.25 -
    // 3.75)) = 0.5 and the margin becomes 2 local units.
    const float least = std::sqrt(0.5F * (frobenius - std::sqrt(frobenius * frobenius - 4 * det * det)));
    const float margin = 1.0F / (least * k.view.zoom);  // one pixel in local units, at most
    int checked = 0;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        // From the pixel's centre back through the camera to world space, relative to the quad's
        // origin. At zoom 2.5 round x = 12, pixel 32 gives 0.5 / 2.5 + 12 = 12.2.
        const float sx = (static_cast<float>(x) + 0.5F - kSize / 2.0F) / k.view.zoom + k.view.center.x - k.ring.place[0];
        const float sy = (static_cast<float>(y) + 0.5F - kSize / 2.0F) / k.view.zoom + k.view.center.y - k.ring.place[1];
        // Solves s = lx * a + ly * b for the local position, the inverse of the quad's axes. It
        // needs a det other than zero; it is 1 in each case here, up to rounding.
        const float lx = (by * sx - bx * sy) / det;
        const float ly = (ax * sy - ay * sx) / det;
        const float w = k.ring.place[2];
        const float h = k.ring.place[3];
        // Nearer the outline the geometry may cover only some of a pixel's samples, and the
        // resolve would then lower alpha below the shader's value.
        if (lx < margin || ly < margin || lx > w - margin || ly > h - margin) continue;
        const float want = shader_coverage(k.ring, {lx - w / 2, ly - h / 2}, ppu);
        const int alpha = testing::pixel_at(pixels, kSize, x, y).a;
        // Alpha alone shows the coverage, as the ring is opaque white on a cleared target. The
        // fatal assertion stops at the first wrong pixel instead of reporting thousands.
        ASSERT_NEAR(alpha, want * 255.0F, 2.5F) << fmt::format("at ({}, {}), local ({}, {})", x, y, lx, ly);
        checked += 1;
        if (want > 0.0F && want < 1.0F) partial += 1;
      }
    }
    // Guards against a case that passes because the margin skipped nearly everything.
    EXPECT_GT(checked, 100);
  }
  EXPECT_GT(partial, 100) << "the rings' anti-aliased edges were among the pixels checked";
}

TEST_F(QuadTest, LinearGradientRunsTopToBottomAndEqualStopsMakeAHardEdge) {
  QuadRenderer quads = make();
  domain::Gradient ramp;
  ramp.center = {0.5F, 0.5F};
  ramp.size = {1, 1};
  // The colours hold still outside the stops: row 1 is at 1.5 / 64 = 0.02, before 0.1, and row 62
  // at 0.98, past 0.9, so both show a pure stop colour.
  ramp.stops = {stop({1, 0, 0, 1}, 0.1F), stop({0, 0, 1, 1}, 0.9F)};
  domain::Gradient hard = ramp;
  // Two stops at one position leave no room for a blend. Row 31 has its centre at 0.492 and stays
  // red, row 32 at 0.508 is already blue.
  hard.stops = {stop({1, 0, 0, 1}, 0.5F), stop({0, 0, 1, 1}, 0.5F)};
  paint_params::PaintArena arena;
  std::array<QuadDraw, 2> items{quad(0, 0, 32, 64, {1, 1, 1, 1}), quad(32, 0, 32, 64, {1, 1, 1, 1})};
  // The paint stores where the arena put the gradient, so both must be pushed to the same arena
  // that is rendered with.
  items[0].paint = {paint_params::paint_gradient, arena.push_gradient(ramp)};
  items[1].paint = {paint_params::paint_gradient, arena.push_gradient(hard)};
  const auto pixels = render(quads, items, arena, centred());
  const Rgba red{255, 0, 0, 255};
  const Rgba blue{0, 0, 255, 255};
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 16, 1), red)) << show(testing::pixel_at(pixels, kSize, 16, 1));
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 16, 62), blue));
  const Rgba middle = testing::pixel_at(pixels, kSize, 16, 32);
  EXPECT_GT(middle.r, 100);
  EXPECT_GT(middle.b, 100);
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 48, 31), red)) << show(testing::pixel_at(pixels, kSize, 48, 31));
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 48, 32), blue)) << show(testing::pixel_at(pixels, kSize, 48, 32));
}

TEST_F(QuadTest, MeshGradientShowsEachCornersColourAtItsCorner) {
  QuadRenderer quads = make();
  // Row by row from the top: red and green above, blue and white below, in the order push_mesh
  // takes for its 2 by 2 grid.
  const std::vector<domain::MeshPoint> points{{{0, 0}, {1, 0, 0, 1}}, {{1, 0}, {0, 1, 0, 1}},
                                              {{0, 1}, {0, 0, 1, 1}}, {{1, 1}, {1, 1, 1, 1}}};
  paint_params::PaintArena arena;
  QuadDraw mesh = quad(0, 0, 1, 1, {1, 1, 1, 1});
  mesh.paint = {paint_params::paint_mesh, arena.push_mesh(2, 2, points)};
  // At 6400 pixels a unit the corner pixel's centre sits 1/12800 from the corner.
  struct Corner {
    float cx, cy;
    std::uint32_t px, py;
    Rgba expected;
  };
  // Half the view in world units, 0.005. A camera this far in from a corner of the unit quad puts
  // that corner exactly on the matching corner of the target.
  const float half = 32.0F / 6400.0F;
  for (const Corner c : {Corner{half, half, 0, 0, {255, 0, 0, 255}}, Corner{1 - half, half, 63, 0, {0, 255, 0, 255}},
                         Corner{half, 1 - half, 0, 63, {0, 0, 255, 255}},
                         Corner{1 - half, 1 - half, 63, 63, {255, 255, 255, 255}}}) {
    const auto pixels = render(quads, std::span(&mesh, 1), arena, {{c.cx, c.cy}, {kSize, kSize}, 6400.0F});
    const Rgba got = testing::pixel_at(pixels, kSize, c.px, c.py);
    EXPECT_TRUE(near(got, c.expected)) << c.px << "," << c.py << " " << show(got);
  }
}

// Runs without gradient or mesh paints draw with the solid-paint pipelines:
// drawn one quad at a time (solid runs apart from the gradient) the picture
// is the same, byte for byte, as the whole range through the general shader.
TEST_F(QuadTest, SolidRunsDrawTheSamePixelsAsTheGeneralShader) {
  QuadRenderer quads = make();
  domain::Gradient ramp;
  ramp.center = {0.5F, 0.5F};
  ramp.size = {1, 1};
  ramp.stops = {stop({1, 0, 0, 1}, 0.1F), stop({0, 0, 1, 1}, 0.9F)};
  paint_params::PaintArena arena;
  // The quads overlap and the first is translucent, so blending and draw order count too. Its
  // half-pixel position and the third quad's soft stroke add partly covered pixels.
  std::vector<QuadDraw> items{quad(2.5F, 3, 20, 30, {0.2F, 0.6F, 0.9F, 0.7F}), quad(20, 10, 30, 40, {1, 1, 1, 1}),
                              quad(30, 30, 30, 30, {0.9F, 0.3F, 0.1F, 1})};
  items[0].radius = {6, 6, 6, 6};
  items[2].stroke_width = 3;
  items[2].softness = 2;
  items[1].paint = {paint_params::paint_gradient, arena.push_gradient(ramp)};
  // This call also leaves the three quads prepared, which the range queries and the second pass
  // below rely on.
  const auto whole = render(quads, items, arena, centred());
  EXPECT_TRUE(quads.solid_range(0, 1));
  // Ranges exclude their end: 0 to 2 takes in the gradient at index 1, while 2 to 3 holds only the
  // stroked quad.
  EXPECT_FALSE(quads.solid_range(0, 2));
  EXPECT_FALSE(quads.solid_range(1, 3));
  EXPECT_TRUE(quads.solid_range(2, 3));
  EXPECT_FALSE(quads.solid_range(2, 4));  // beyond the prepared quads

  // Set up as in `render` but without preparing again, so both pictures come from the same
  // uploaded data.
  testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
  gpu::CommandEncoder encoder = device().create_command_encoder("quad test");
  gpu::RenderPassDescriptor d;
  d.label = "quad test";
  d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
  {
    gpu::RenderPass pass = encoder.begin_render_pass(d);
    for (std::uint32_t i = 0; i < items.size(); ++i) quads.draw_prepared_in_pass(pass, i, i + 1);
    pass.end();
  }
  queue().submit({encoder.finish()});
  auto apart = read_back_texture(device(), queue(), target.resolve);
  ASSERT_TRUE(apart.has_value());
  // Compared without tolerance, so rounding that differs between the pipelines by a single level
  // fails here.
  EXPECT_EQ(*apart, whole);
  // The gradient quad is drawn as a gradient either way.
  EXPECT_GT(testing::pixel_at(*apart, kSize, 25, 12).r, 150);
  // Column 25 lies right of the first quad and left of the third, so only the gradient shows. Row
  // 48 is at 38.5 / 40 = 0.96 of its height, past the blue stop.
  EXPECT_GT(testing::pixel_at(*apart, kSize, 25, 48).b, 150);
}

TEST_F(QuadTest, BuffersGrowToTheNextPowerOfTwo) {
  QuadRenderer quads = make();
  EXPECT_EQ(quads.instance_capacity(), 4096U);
  // One more than the initial capacity, the smallest count that forces growth. At 8192 instances
  // the buffer size expected below comes to 80 bytes a quad.
  std::vector<QuadDraw> many(4097, quad(0, 0, 1, 1, {1, 1, 1, 1}));
  paint_params::PaintArena arena;
  domain::Gradient g;
  g.stops.assign(127, stop({1, 1, 1, 1}, 0.5F));  // 2 + 254 = 256 entries
  arena.push_gradient(g);
  arena.push_image_header(domain::ImageFit::Fit, 1, 1);  // the 257th
  // Kept from before the render for comparison: growing the paint storage from 256 to 512 entries
  // has to come with a new bind group.
  const gpu::BindGroup before = quads.bind_group();
  const std::uint64_t preparation = quads.preparation();
  render(quads, many, arena, centred());
  EXPECT_EQ(quads.instance_capacity(), 8192U);
  EXPECT_EQ(quads.instance_buffer().size(), 655360U);
  EXPECT_EQ(quads.paint_capacity(), 512U);
  EXPECT_NE(quads.bind_group().shared_, before.shared_);
  EXPECT_GT(quads.preparation(), preparation);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
