// A small real document collected, finished and drawn on lavapipe through
// the display-list pass at 4 samples, then checked at chosen pixels.

#include <cmath>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/instances/instance_renderer.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/clip/clip_renderer.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/image_renderer/image_renderer.hpp"
#include "renderer/passes/paths/path_renderer.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/passes/text/text_renderer.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

constexpr std::uint32_t kCanvas = 64;  // high; the canvas is 96 wide
constexpr std::uint32_t kWide = 96;

class SceneDrawPixels : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
  }

  // Collects the scene at zoom 1 over the 96 × 64 canvas, finishes the list
  // and draws it with `image` resident under `asset`; answers the resolved
  // pixels.
  std::vector<std::uint8_t> draw(const domain::Document& document, const domain::Scene& scene,
                                 const domain::AssetId& asset, application::images::DecodedImage image) {
    const camera::Camera2d view{{kWide / 2.0F, kCanvas / 2.0F}, {kWide, kCanvas}, 1.0F};
    DrawList list = collect(scene, view);
    std::vector<domain::SceneId> ancestors;
    finish_list(0, document, list, ancestors, 0);

    const auto format = gpu::TextureFormat::rgba8unorm;
    auto quads = QuadRenderer::create(device(), format, 4);
    auto clips = ClipRenderer::create(device(), format, 4);
    auto paths = PathRenderer::create(device(), format, 4);
    auto images = ImageRenderer::create(device(), format, 4);
    auto texts = text::TextRenderer::create(device(), format, 4);
    auto cache = SceneTextureCache::create(device(), format, 4);
    if (!quads || !clips || !paths || !images || !texts || !cache) {
      throw std::runtime_error("a renderer could not be made");
    }
    auto instances = InstanceRenderer::create(device(), format, 4, cache->texture_layout());
    if (!instances) throw std::runtime_error(instances.error().message());
    if (!images->upload(device(), queue(), asset, image)) throw std::runtime_error("the image was refused");
    Staging staging;
    PassSet set(device(), queue(), staging, {&*quads, &*clips, &*paths, &*images, &*instances, &*cache, &*texts});
    cache->tick();
    // Each layer's content goes into its own target first, at zoom 1.
    for (const LayerDraw& layer : list.layers) {
      const TargetKey key = TargetKey::layer(layer.id);
      const auto w = static_cast<std::uint32_t>(std::ceil(layer.rect.max_x - layer.rect.min_x));
      const auto h = static_cast<std::uint32_t>(std::ceil(layer.rect.max_y - layer.rect.min_y));
      if (!cache->ensure_protecting(device(), key, w, h, TargetKind::StencilClip, {})) {
        throw std::runtime_error("no layer target");
      }
      cache->mark_rendered(key, {1, 1, 1, 1});
      set.render_list_into_target(*layer.content, layer.rect, key, w, h, {});
    }
    // The frame's own list composites those targets.
    if (instances->prepare_composited(list, *cache) > 0) throw std::runtime_error("a layer target is missing");
    set.placeholder_quad_base = list.quads.size();
    set.composite_base = list.instances.size();
    renderer::testing::OffscreenTarget target = renderer::testing::OffscreenTarget::create(device(), kWide, kCanvas);
    set.prepare_list(list, view);
    set.draw_display_list(target.colour_view, target.stencil_view, list, std::nullopt, target.resolve_view);
    submit_with_staging(queue(), staging, std::move(set.encoder()));
    auto pixels = read_back_texture(device(), queue(), target.resolve);
    if (!pixels) throw std::runtime_error(pixels.error().message());
    return *pixels;
  }
};

std::string show(const renderer::testing::Rgba& p) { return fmt::format("({}, {}, {}, {})", p.r, p.g, p.b, p.a); }

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;
using testing::at;
using testing::frame;

TEST_F(SceneDrawPixels, ARealDocumentReachesItsPixels) {
  testing::SceneFixture fx;
  // Top left: a red frame with black text on it.
  fx.add(at(frame(32, 32, {1, 0, 0, 1}), 0, 0));
  fx.add(at(testing::text("HH", 14), 4, 4));
  // Top right: a blue frame clipping a green child that overhangs it.
  const domain::NodeId clipper = fx.add(at(frame(32, 32, {0, 0, 1, 1}), 32, 0));
  fx.add(at(frame(64, 64, {0, 1, 0, 1}), 16, 16), clipper);
  // Bottom left: a mask 16 wide lets only the left half of a yellow frame through.
  const domain::NodeId masked = fx.add(at(testing::group(), 0, 32));
  domain::Node mask = frame(16, 32, {1, 1, 1, 1});
  mask.mask = true;
  fx.add(at(mask, 0, 0), masked);
  fx.add(at(frame(32, 32, {1, 1, 0, 1}), 0, 0), masked);
  // Over the masked-away half: a black stroked line 4 wide at y 56.
  domain::Path line;
  const base::Vec2 ends[2] = {{0, 0}, {12, 0}};
  line.subpaths = {domain::Subpath::polyline(ends, false)};
  line.strokes = {domain::Stroke::solid({0, 0, 0, 1}, 4)};
  fx.add(at(new_node_owned_name("Line", domain::NodeData{line}), 18, 56));
  // Bottom right: a left-to-right gradient from red to blue.
  domain::Gradient ramp;
  ramp.center = {0.5F, 0.5F};
  ramp.size = {1, 1};
  ramp.stops = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
  domain::Node gradient = frame(32, 32);
  gradient.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Gradient{ramp}}};
  fx.add(at(gradient, 32, 32));
  // On the gradient: a 10 × 10 frame filled with a one-pixel cyan image.
  const std::vector<std::uint8_t> cyan{0, 255, 255, 255};
  auto decoded = application::images::DecodedImage::new_rgba8_srgb(1, 1, application::images::PixelBuffer::copy_of(cyan));
  ASSERT_TRUE(decoded);
  const domain::AssetId asset = domain::AssetId::from_content(cyan);
  domain::Node picture = frame(10, 10);
  picture.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
  fx.add(at(picture, 50, 50));

  // Right: a white frame under a translucent instance of a scene holding a
  // 16 × 16 green frame, shown at twice its size.
  domain::Document document = domain::Document::untitled();
  testing::SceneFixture inner;
  inner.add(at(frame(16, 16, {0, 1, 0, 1}), 0, 0));
  const domain::SceneId component = document.add_scene(inner.scene);
  fx.add(at(frame(32, 32, {1, 1, 1, 1}), 64, 0));
  domain::SceneInstance instance;
  instance.scene = component;
  instance.size = {32, 32};
  domain::Node shown = new_node_owned_name("Instance", domain::NodeData{instance});
  shown.opacity = 0.5F;
  fx.add(at(shown, 64, 0));
  const domain::SceneId page = document.add_scene(fx.scene);
  const auto pixels = draw(document, *document.scene(page), asset, std::move(*decoded));

  struct Probe {
    const char* what;
    std::uint32_t x, y;
    renderer::testing::Rgba want;
  };
  const std::vector<Probe> probes = {
      {"red fill", 8, 8, {255, 0, 0, 255}},
      {"clipping frame", 40, 8, {0, 0, 255, 255}},
      {"clipped child", 56, 24, {0, 255, 0, 255}},
      {"through the mask", 8, 40, {255, 255, 0, 255}},
      {"masked away", 26, 40, {0, 0, 0, 0}},
      {"stroke", 24, 56, {0, 0, 0, 255}},
      {"beside the stroke", 24, 50, {0, 0, 0, 0}},
      {"image", 55, 55, {0, 255, 255, 255}},
      {"beside the text", 28, 28, {255, 0, 0, 255}},
      {"instance at half opacity over white", 80, 16, {128, 255, 128, 255}},
      {"beside the canvas' content", 80, 48, {0, 0, 0, 0}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const auto got = renderer::testing::pixel_at(pixels, kWide, p.x, p.y);
    EXPECT_TRUE(renderer::testing::near(got, p.want)) << show(got);
  }
  // The text inks some of the red under it.
  int inked = 0;
  for (std::uint32_t y = 4; y < 24; ++y) {
    for (std::uint32_t x = 4; x < 28; ++x) {
      if (renderer::testing::pixel_at(pixels, kWide, x, y).r < 100) ++inked;
    }
  }
  EXPECT_GT(inked, 10);
  // The gradient runs from red to blue across its box, whichever way the
  // ramp is laid: opaque, no green, and its two ends differ.
  const auto left = renderer::testing::pixel_at(pixels, kWide, 36, 48);
  const auto right = renderer::testing::pixel_at(pixels, kWide, 60, 48);
  const auto top = renderer::testing::pixel_at(pixels, kWide, 48, 36);
  const auto bottom = renderer::testing::pixel_at(pixels, kWide, 48, 60);
  for (const auto& p : {left, right, top, bottom}) {
    EXPECT_EQ(p.a, 255) << show(p);
    EXPECT_LE(p.g, 2) << show(p);
  }
  EXPECT_TRUE(std::abs(left.r - right.r) > 60 || std::abs(top.r - bottom.r) > 60)
      << show(left) << show(right) << show(top) << show(bottom);
}

}  // namespace
}  // namespace florn::renderer::scene_draw
