// Paths drawn on lavapipe at 4 samples into Rgba8UnormSrgb and read back:
// fill rules, even translucent strokes, image fills by fit, and what the
// prepare step records.

#include "renderer/passes/paths/path_renderer.hpp"

#include <cmath>
#include <numbers>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::PathDraw;
using testing::Rgba;

constexpr std::uint32_t kSize = 64;

std::string show(const Rgba& p) { return fmt::format("({}, {}, {}, {})", p.r, p.g, p.b, p.a); }

// Closed by default; the stroke test passes false to get an open line with two ends.
domain::Subpath polygon(std::vector<base::Vec2> points, bool closed = true) {
  return domain::Subpath::polyline(points, closed);
}

// Steps of 144 degrees visit every second corner of a pentagon, starting at the top, (32, 4). Five
// steps make two full turns, so the edges cross and the centre is wound twice: empty under
// even-odd, filled under nonzero.
domain::Subpath star() {
  std::vector<base::Vec2> points;
  for (int i = 0; i < 5; ++i) {
    const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    points.push_back({static_cast<float>(32 + 30 * std::cos(angle)), static_cast<float>(34 + 30 * std::sin(angle))});
  }
  return polygon(points);
}

// The box does not clip the path. `add_item` uses it only for box coordinates and image size, so
// tests without images can keep the default.
PathDraw item(domain::Path path, scene_draw::Rect box = {0, 0, 64, 64}) {
  return PathDraw{base::Affine2::identity(), box, std::move(path), 1.0F};
}

domain::Paint image_paint(domain::AssetId asset, domain::ImageFit fit) {
  return {domain::Paint::Image{asset, fit, 1.0F, true}};
}

class PathTest : public gpu::testing::GpuTest {
 protected:
  // Throws because GoogleTest's fatal assertions work only in functions returning void. The sample
  // count has to agree with the target that `render` draws into.
  PathRenderer make() {
    auto made = PathRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  std::vector<std::uint8_t> render(PathRenderer& paths, std::span<const PathDraw> items,
                                   const ImageTextureStore& store = {}) {
    // Centred on (32, 32) at zoom 1 over 64 pixels, so one scene unit is one pixel and the tests
    // can read pixels at scene coordinates.
    const camera::Camera2d view{{32, 32}, {kSize, kSize}, 1.0F};
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("path test");
    // Runs the full sequence: prepare, upload, draw, submit, read back. Ranges are asked for only
    // after `prepare`, which rebuilds them.
    paths.prepare(view, items);
    paths.upload_into(device(), UploadTarget(queue()), view);
    gpu::RenderPassDescriptor d;
    d.label = "path test";
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
    {
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      // `draw_range` leaves the pipeline to its caller, so it is set here first.
      pass.set_pipeline(paths.plain_pipeline());
      paths.draw_range(pass, paths.ranges_of_items(0, items.size()), store);
      pass.end();
    }
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }

  // A 2 × 1 image: red on the left, blue on the right, in the store's layout.
  ImageTexture two_texel_image() {
    // Unwraps a result or throws its message. It is generic because textures, views, layouts,
    // samplers and bind groups all pass through it.
    auto must = [](auto value) {
      if (!value) throw std::runtime_error(value.error().message());
      return std::move(*value);
    };
    ImageTexture image;
    image.width = 2;
    image.height = 1;
    // Two texels of four bytes each, which is also the row length given to the texture write.
    image.bytes = 8;
    image.texture = must(device().create_texture({"decoded sRGB image", {2, 1, 1}, 1, 1,
                                                  gpu::TextureFormat::rgba8unorm,
                                                  gpu::TextureUsage::copy_dst | gpu::TextureUsage::texture_binding,
                                                  {}}));
    const std::array<std::uint8_t, 8> texels{255, 0, 0, 255, 0, 0, 255, 255};
    if (!queue().write_texture({image.texture}, std::as_bytes(std::span(texels)), {0, 8, 1}, {2, 1, 1})) {
      throw std::runtime_error("texture write refused");
    }
    // Built from the same descriptor as the renderer's own texture layout, so this group fits slot
    // 1 of the path pipeline.
    const gpu::BindGroupLayout layout = must(device().create_bind_group_layout(image_texture_layout_descriptor()));
    const gpu::Sampler sampler = must(device().create_sampler(image_linear_sampler_descriptor()));
    image.bind_group = must(device().create_bind_group(
        {"decoded image bind group", layout, {{0, must(image.texture.create_view())}, {1, sampler}}}));
    return image;
  }
};

TEST_F(PathTest, StarIsHollowEvenOddAndSolidNonZero) {
  PathRenderer paths = make();
  domain::Path path;
  path.subpaths = {star()};
  path.fill = domain::Paint::one({1, 0, 0, 1});
  path.nonzero = false;
  std::array<PathDraw, 1> items{item(path)};
  auto pixels = render(paths, items);
  // This pixel is near the centre, wound twice, while (32, 10) lies in the top arm, wound once,
  // and is filled under both rules.
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 36).a, 0) << "even-odd leaves the centre open";
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 10), {255, 0, 0, 255}));
  // The same renderer draws again with only the fill rule changed, so a mesh kept from the first
  // draw would fail the next check.
  items[0].path.nonzero = true;
  pixels = render(paths, items);
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 36), {255, 0, 0, 255}));
}

TEST_F(PathTest, ATranslucentStrokeHasEvenAlphaAtASharpCorner) {
  PathRenderer paths = make();
  domain::Path path;
  path.subpaths = {polygon({{4, 8}, {56, 20}, {4, 32}}, false)};
  domain::Stroke stroke = domain::Stroke::solid({0, 0, 0, 0.5F}, 6);
  // The two legs meet at a sharp angle whose miter is about 4.4 times the stroke width, so a limit
  // of 10 keeps the point.
  stroke.miter_limit = 10;
  path.strokes = {stroke};
  const std::array<PathDraw, 1> items{item(path)};
  const auto pixels = render(paths, items);
  const Rgba straight = testing::pixel_at(pixels, kSize, 20, 12);
  const Rgba corner = testing::pixel_at(pixels, kSize, 54, 20);
  // Half alpha is about 128 of 255. If the legs were blended separately, their overlap at the
  // corner would reach about 191.
  EXPECT_NEAR(straight.a, 128, 2) << show(straight);
  EXPECT_TRUE(near(corner, straight)) << show(corner) << " against " << show(straight);
}

TEST_F(PathTest, ImageFillsPlaceTheImageByFit) {
  PathRenderer paths = make();
  const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{7});
  ImageTextureStore store;
  store.emplace(asset, two_texel_image());
  // The box equals the square, so box coordinates run from 0 to 1 exactly across the shape.
  const auto square = [&](domain::ImageFit fit) {
    domain::Path path;
    path.subpaths = {polygon({{16, 16}, {48, 16}, {48, 48}, {16, 48}})};
    path.fill = {image_paint(asset, fit)};
    return item(path, {16, 16, 48, 48});
  };
  const Rgba red{255, 0, 0, 255};
  const Rgba blue{0, 0, 255, 255};
  {
    // A 2:1 image fitted into 32 × 32 becomes 32 × 16 and covers y from 24 to 40, so rows 18 and
    // 46 fall in the bars.
    const std::array<PathDraw, 1> items{square(domain::ImageFit::Fit)};
    const auto pixels = render(paths, items, store);
    EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 18).a, 0) << "the bar above is transparent";
    EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 46).a, 0) << "the bar below is transparent";
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 17, 32), red)) << show(testing::pixel_at(pixels, kSize, 17, 32));
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 46, 32), blue));
  }
  {
    // Covering the square scales the image to 64 × 32 and cuts 16 units from each side. The
    // visible part runs from 0.25 to 0.75 of its width, from one texel centre to the other, hence
    // a gradual blend instead of two flat halves.
    const std::array<PathDraw, 1> items{square(domain::ImageFit::Fill)};
    const auto pixels = render(paths, items, store);
    // Cropped to the middle of the image: the box shows the two texels' blend.
    const Rgba top = testing::pixel_at(pixels, kSize, 32, 17);
    EXPECT_EQ(top.a, 255) << show(top);
    EXPECT_GT(testing::pixel_at(pixels, kSize, 17, 32).r, testing::pixel_at(pixels, kSize, 46, 32).r);
  }
  {
    // The sampled pixels lie at about 0.05 and 0.95 of the width, outside the two texel centres,
    // so they show pure red and pure blue.
    const std::array<PathDraw, 1> items{square(domain::ImageFit::Stretch)};
    const auto pixels = render(paths, items, store);
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 17, 17), red)) << show(testing::pixel_at(pixels, kSize, 17, 17));
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 46, 46), blue));
  }
}

TEST_F(PathTest, AFillWithoutItsTextureIsSkippedWhileOtherPaintsDraw) {
  PathRenderer paths = make();
  domain::Path path;
  path.subpaths = {polygon({{8, 8}, {56, 8}, {56, 56}, {8, 56}})};
  // The green solid and the image cannot share a range, so dropping the image leaves the green
  // beneath it intact.
  path.fill = {domain::Paint::one({0, 1, 0, 1})[0],
               image_paint(domain::AssetId::from_content(std::vector<std::uint8_t>{1}), domain::ImageFit::Fill)};
  const std::array<PathDraw, 1> items{item(path)};
  // An empty store and a store holding only another asset leave `draw_range` at two different
  // checks; both have to skip just the image.
  for (const bool empty_store : {true, false}) {
    ImageTextureStore store;
    if (!empty_store) store.emplace(domain::AssetId::from_content(std::vector<std::uint8_t>{2}), two_texel_image());
    const auto pixels = render(paths, items, store);
    EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 32, 32), {0, 255, 0, 255})) << empty_store;
  }
}

TEST_F(PathTest, PrepareRecordsRangesPerItem) {
  PathRenderer paths = make();
  domain::Path solid;
  solid.subpaths = {polygon({{0, 0}, {10, 0}, {10, 10}})};
  solid.fill = domain::Paint::one({1, 0, 0, 1});
  domain::Path disabled = solid;
  std::get<domain::Paint::Solid>(disabled.fill[0].kind).enabled = false;
  domain::Path gradient_too = solid;
  domain::Gradient g;
  g.stops = {{{1, 1, 1, 1}, 0}};
  gradient_too.fill.push_back({domain::Paint::Gradient{g, true}});
  // The first item has a box of zero width while its triangle reaches x = 10, so its box
  // coordinates are huge but must stay finite.
  const std::vector<PathDraw> items{item(solid, {0, 0, 0, 10}), item(solid), item(disabled), item(gradient_too)};
  paths.prepare({{0, 0}, {64, 64}, 1}, items);
  ASSERT_EQ(paths.item_ranges().size(), 4U);
  EXPECT_EQ(paths.item_ranges()[0], (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(paths.item_ranges()[1], (std::pair<std::size_t, std::size_t>{1, 2})) << "items never share a range";
  EXPECT_EQ(paths.item_ranges()[2], (std::pair<std::size_t, std::size_t>{2, 2}));
  EXPECT_EQ(paths.item_ranges()[3], (std::pair<std::size_t, std::size_t>{2, 3})) << "two paints, one range";
  for (const PathVertex& v : paths.vertices()) {
    EXPECT_TRUE(std::isfinite(v.box_uv[0])) << "a zero-width box divides by the floor";
  }
  EXPECT_EQ(paths.vertices().front().color, (std::array<float, 4>{1, 0, 0, 1}));
  // The last vertex belongs to the gradient, since each paint appends its own copy of the mesh in
  // list order.
  EXPECT_EQ(paths.vertices().back().paint[0], paint_params::paint_gradient);
}

TEST_F(PathTest, BuffersGrowToTheNextPowerOfTwo) {
  PathRenderer paths = make();
  domain::Path many;
  // Lays out 64 squares per row in 32 rows, each 0.5 wide with a gap to the next, so no corners
  // coincide and the count stays at 4 × 2048 = 8192 vertices.
  for (int i = 0; i < 2048; ++i) {
    const float x = static_cast<float>(i % 64);
    const float y = static_cast<float>(i / 64);
    many.subpaths.push_back(polygon({{x, y}, {x + 0.5F, y}, {x + 0.5F, y + 0.5F}, {x, y + 0.5F}}));
  }
  many.fill = domain::Paint::one({1, 1, 1, 1});
  // Three equal paints triple the vertices to 24576, past the initial 16384, so the capacity
  // becomes 32768. Pushing a vector's own element is allowed even when it reallocates.
  many.fill.push_back(many.fill[0]);
  many.fill.push_back(many.fill[0]);
  const std::array<PathDraw, 1> items{item(many)};
  render(paths, items);
  EXPECT_EQ(paths.vertices().size(), 3U * 8192U);
  EXPECT_EQ(paths.vertex_capacity(), 32768U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
