// Image fills on the editor canvas, on lavapipe: a frame filled with an image
// lands where the camera puts it at every zoom and wherever the view is
// centred, the same inside a clipping card with a title and a body as drawn
// on its own.

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "application/raster/decoded_image.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

constexpr std::uint32_t kSize = 320;

// An 8 × 8 image, one colour a quadrant: red, green / blue, yellow.
constexpr std::array<testing::Rgba, 4> kQuadrants{{{230, 30, 40, 255}, {40, 200, 60, 255}, {30, 60, 220, 255},
                                                   {240, 220, 30, 255}}};

application::images::DecodedImage quadrant_image() {
  std::vector<std::uint8_t> bytes;
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      const testing::Rgba& c = kQuadrants[(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)];
      bytes.insert(bytes.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), std::uint8_t(c.a)});
    }
  }
  auto decoded =
      application::images::DecodedImage::new_rgba8_srgb(8, 8, application::images::PixelBuffer::copy_of(bytes));
  if (!decoded) throw std::runtime_error("image refused");
  return std::move(*decoded);
}

domain::Node photo(const domain::AssetId& asset, float w, float h) {
  domain::Node node = scene_draw::testing::frame(w, h, {1, 1, 1, 1}, false);
  node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
  return node;
}

class CanvasImages : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), kSize, kSize);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu.emplace(std::move(*made));
    target = testing::OffscreenTarget::create(device(), kSize, kSize);
    ASSERT_TRUE(gpu->upload_image(asset, quadrant_image()).has_value());
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  std::vector<std::uint8_t> draw(const domain::Document& document, const domain::SceneId& scene,
                                 const camera::Camera2d& camera) {
    auto stats = gpu->render(document, scene, camera, selection::OverlayStack{}, meshes, target.resolve);
    EXPECT_TRUE(stats.has_value());
    auto read = read_back_texture(device(), queue(), target.resolve);
    EXPECT_TRUE(read.has_value());
    return read.value_or(std::vector<std::uint8_t>{});
  }

  const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{7, 7});
  std::optional<Gpu> gpu;
  testing::OffscreenTarget target;
  import::ImportedMeshes meshes;
};

// A card (corner radius 16, clipping its content) holding a photo frame, a
// title and a body, against the photo frame alone at the same place, at
// four zooms with the view centred off the scene origin. Both must show the
// image's four quadrants where the camera puts the photo's rectangle.
TEST_F(CanvasImages, AnImageFilledFrameInAClippingCardLandsWhereTheCameraPutsIt) {
  constexpr float kPhotoX = 56.5F, kPhotoY = 46.25F, kPhotoW = 96.0F, kPhotoH = 64.0F;
  domain::Document nested = domain::Document::untitled();
  domain::SceneId nested_scene;
  {
    SceneFixture fixture;
    domain::Node card = at(scene_draw::testing::frame(128, 150, {0.95F, 0.95F, 0.97F, 1}), 40.5F, 30.25F);
    card.data.get_if<domain::Frame>()->corner_radius = domain::CornerRadius{16.0F, 16.0F, 16.0F, 16.0F};
    const domain::NodeId holder = fixture.add(std::move(card));
    fixture.add(at(photo(asset, kPhotoW, kPhotoH), kPhotoX - 40.5F, kPhotoY - 30.25F), holder);
    fixture.add(at(scene_draw::testing::text("Title", 14.0F), 16, 88), holder);
    fixture.add(at(scene_draw::testing::text("Body text under the photo", 10.0F), 16, 110), holder);
    nested_scene = nested.add_scene(fixture.scene);
  }
  domain::Document alone = domain::Document::untitled();
  domain::SceneId alone_scene;
  {
    SceneFixture fixture;
    fixture.add(at(photo(asset, kPhotoW, kPhotoH), kPhotoX, kPhotoY));
    alone_scene = alone.add_scene(fixture.scene);
  }

  for (const float zoom : {0.5F, 1.0F, 2.0F, 4.0F}) {
    SCOPED_TRACE(fmt::format("zoom {}", zoom));
    camera::Camera2d camera;
    camera.zoom = zoom;
    camera.viewport = {float(kSize), float(kSize)};
    // The photo's middle a little right of and below the view's middle.
    camera.center = {kPhotoX + kPhotoW / 2 - 13.0F / zoom, kPhotoY + kPhotoH / 2 - 9.0F / zoom};
    const std::vector<std::uint8_t> in_card = draw(nested, nested_scene, camera);
    const std::vector<std::uint8_t> on_its_own = draw(alone, alone_scene, camera);
    ASSERT_EQ(in_card.size(), std::size_t{kSize} * kSize * 4);
    ASSERT_EQ(on_its_own.size(), in_card.size());

    // Each quadrant's middle, where the camera puts it.
    for (std::size_t q = 0; q < kQuadrants.size(); ++q) {
      SCOPED_TRACE(fmt::format("quadrant {}", q));
      const base::Vec2 scene{kPhotoX + kPhotoW * (q % 2 == 0 ? 0.25F : 0.75F),
                             kPhotoY + kPhotoH * (q < 2 ? 0.25F : 0.75F)};
      const base::Vec2 screen = camera.scene_to_screen(scene);
      const auto x = static_cast<std::uint32_t>(screen.x), y = static_cast<std::uint32_t>(screen.y);
      ASSERT_LT(x, kSize);
      ASSERT_LT(y, kSize);
      for (const auto* drawn : {&in_card, &on_its_own}) {
        const testing::Rgba got = testing::pixel_at(*drawn, kSize, x, y);
        EXPECT_TRUE(testing::near(got, kQuadrants[q]))
            << (drawn == &in_card ? "in the card" : "on its own") << " at " << x << ", " << y << ": " << got.r
            << " " << got.g << " " << got.b << " " << got.a;
      }
    }

    // The whole photo, inside its rectangle less a pixel of edge, is the
    // same in both pictures.
    const base::Vec2 a = camera.scene_to_screen({kPhotoX, kPhotoY});
    const base::Vec2 b = camera.scene_to_screen({kPhotoX + kPhotoW, kPhotoY + kPhotoH});
    std::size_t differing = 0, compared = 0;
    for (auto y = std::uint32_t(std::max(a.y + 1.0F, 0.0F)); y + 1 < std::min(b.y, float(kSize)); ++y) {
      for (auto x = std::uint32_t(std::max(a.x + 1.0F, 0.0F)); x + 1 < std::min(b.x, float(kSize)); ++x) {
        compared += 1;
        if (!testing::near(testing::pixel_at(in_card, kSize, x, y), testing::pixel_at(on_its_own, kSize, x, y))) {
          differing += 1;
        }
      }
    }
    EXPECT_GT(compared, 1000u);
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
