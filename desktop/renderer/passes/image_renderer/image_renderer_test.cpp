// The image budget's evictions, the source span of each fit, and images
// uploaded and drawn on lavapipe.

#include "renderer/passes/image_renderer/image_renderer.hpp"

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

constexpr std::uint64_t MiB = 1048576;
constexpr std::uint32_t kSize = 64;

// Ids differ only in their first byte, so the number passed in identifies the asset and decides
// its order among the test ids.
domain::AssetId id(std::uint8_t first) {
  domain::AssetId::Bytes bytes{};
  bytes[0] = first;
  return domain::AssetId::from_bytes(bytes);
}

TEST(ImageBudget, EvictsLeastRecentlyDrawnThenSmallerIdsUntilTheNewOneFits) {
  ImageBudget budget;
  EXPECT_TRUE(budget.admit(id(3), 10 * MiB, 3).empty());
  EXPECT_TRUE(budget.admit(id(1), 20 * MiB, 5).empty());
  EXPECT_TRUE(budget.admit(id(2), 10 * MiB, 3).empty());
  EXPECT_TRUE(budget.admit(id(4), 260 * MiB, 9).empty());
  EXPECT_EQ(budget.resident_bytes(), 300 * MiB);
  // Ids 2 and 3 share the oldest stamp, 3, so the smaller id goes first. Dropping id 2 leaves 290
  // MiB, still above the 284 MiB that leave room for the new 100, so id 3 goes too: 280 + 100 =
  // 380 MiB.
  const std::vector<domain::AssetId> evicted = budget.admit(id(5), 100 * MiB, 10);
  EXPECT_EQ(evicted, (std::vector<domain::AssetId>{id(2), id(3)}));
  EXPECT_EQ(budget.resident_bytes(), 380 * MiB);
  EXPECT_LE(budget.resident_bytes() - 100 * MiB, 284 * MiB);
  budget.remove(id(4));
  // Id 9 was never admitted, so removing it changes nothing; 380 - 260 leaves 120 MiB.
  budget.remove(id(9));
  EXPECT_EQ(budget.resident_bytes(), 120 * MiB);
}

TEST(ImageSourceSpan, EachFit) {
  struct Case {
    std::uint8_t fit;
    base::Vec2 box;
    base::Vec2 expected;
  };
  // The texture is 100x100 in each case, so the 200x100 box gives ratios 2 and 1, and the square
  // box gives 1 and 1.
  for (const Case c : {Case{1, {200, 100}, {1, 0.5F}}, Case{2, {200, 100}, {2, 1}}, Case{0, {200, 100}, {1, 1}},
                       Case{1, {100, 100}, {1, 1}}}) {
    SCOPED_TRACE(c.fit);
    const base::Vec2 span = image_source_span(c.fit, c.box, {100, 100});
    EXPECT_FLOAT_EQ(span.x, c.expected.x);
    EXPECT_FLOAT_EQ(span.y, c.expected.y);
  }
}

class ImageRendererTest : public gpu::testing::GpuTest {
 protected:
  // Unwraps a result or throws, so that a failed setup step ends the test at that step.
  template <typename T, typename E>
  static T must(std::expected<T, E> value) {
    if (!value) throw std::runtime_error("unexpected refusal");
    return std::move(*value);
  }

  // One red texel on the left and one blue on the right, so a sampled pixel tells which side of
  // the image it came from.
  static application::images::DecodedImage two_texels() {
    const std::array<std::uint8_t, 8> rgba{255, 0, 0, 255, 0, 0, 255, 255};
    return must(
        application::images::DecodedImage::new_rgba8_srgb(2, 1, application::images::PixelBuffer::copy_of(rgba)));
  }

  // Runs one whole frame in the order the renderer needs and returns the resolved pixels. The view
  // is centred on (32, 32) at scale 1 over 64x64 pixels, so item coordinates can be read as pixel
  // coordinates.
  std::vector<std::uint8_t> draw(ImageRenderer& images, std::span<const scene_draw::ImageDraw> items) {
    const camera::Camera2d view{{32, 32}, {kSize, kSize}, 1.0F};
    testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), kSize, kSize);
    gpu::CommandEncoder encoder = device().create_command_encoder("image test");
    images.prepare(items);
    images.upload_prepared_into(device(), UploadTarget(queue()), view);
    gpu::RenderPassDescriptor d;
    d.label = "image test";
    d.color_attachments.push_back({target.colour_view, target.resolve_view, gpu::LoadOp::clear, gpu::StoreOp::store});
    {
      // The pass lives in its own scope so that it is ended and destroyed before the encoder is
      // finished.
      gpu::RenderPass pass = encoder.begin_render_pass(d);
      images.draw_range(pass, 0, items.size(), images.plain_pipeline());
      pass.end();
    }
    queue().submit({encoder.finish()});
    return must(read_back_texture(device(), queue(), target.resolve));
  }
};

TEST_F(ImageRendererTest, FitLetterboxesWithClearBarsAndMissingTexturesAreLeftOut) {
  ImageRenderer images = must(ImageRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4));
  EXPECT_TRUE(must(images.upload(device(), queue(), id(1), two_texels())).empty());
  EXPECT_TRUE(must(images.upload(device(), queue(), id(1), two_texels())).empty()) << "already resident";
  // The 2x1 texture in a 32x32 box has ratios 16 and 32, so fit 2 takes 16 and the span is (1, 2).
  // The image fills rows 24 to 40 of a box running from 16 to 48, with a bar of 8 rows above and
  // below.
  scene_draw::ImageDraw fit;
  fit.asset = id(1);
  fit.transform = base::Affine2::from_axes({1, 0}, {0, 1}, {16, 16});
  fit.size = {32, 32};
  fit.fit = 2;
  scene_draw::ImageDraw missing = fit;
  missing.asset = id(2);
  missing.transform = base::Affine2::from_axes({1, 0}, {0, 1}, {0, 0});
  const std::array<scene_draw::ImageDraw, 2> items{fit, missing};
  const auto pixels = draw(images, items);
  EXPECT_EQ(images.record_count(), 1U);
  // Texel centres fall at x = 24 and x = 40, so columns 18 and 45 lie outside the blended stretch
  // between them and show pure colours.
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 18, 32), {255, 0, 0, 255}))
      << fmt::format("{}", testing::pixel_at(pixels, kSize, 18, 32).r);
  EXPECT_TRUE(near(testing::pixel_at(pixels, kSize, 45, 32), {0, 0, 255, 255}));
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 18).a, 0) << "the bar above";
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 32, 45).a, 0) << "the bar below";
  EXPECT_EQ(testing::pixel_at(pixels, kSize, 4, 4).a, 0) << "no texture, no image";
}

TEST_F(ImageRendererTest, RefusesImagesLargerThanTheBudgetAndRemoves) {
  ImageRenderer images = must(ImageRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4, 4));
  // Two texels of 4 bytes need 8 bytes against a budget of 4.
  const auto refused = images.upload(device(), queue(), id(1), two_texels());
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::get<ImageBudgetRefusal>(refused.error()), (ImageBudgetRefusal{8, 4}));
  EXPECT_TRUE(images.textures().empty());

  // A budget of 8 bytes holds exactly one of these images, so the second upload has to evict the
  // first.
  ImageRenderer roomy = must(ImageRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4, 8));
  ASSERT_TRUE(roomy.upload(device(), queue(), id(1), two_texels()));
  const auto evicted = roomy.upload(device(), queue(), id(2), two_texels());
  ASSERT_TRUE(evicted);
  EXPECT_EQ(*evicted, std::vector<domain::AssetId>{id(1)});
  EXPECT_FALSE(roomy.textures().contains(id(1)));
  roomy.remove(id(2));
  EXPECT_EQ(roomy.budget().resident_bytes(), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
