// The renderer's root without a window: its targets, palette choice,
// resizing, style setters and the clear pass, and the canvas frames of a
// drag of shadowed frames, on lavapipe.

#include "renderer/core/gpu/gpu.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// The red byte of the background is 0x17, or 23, under the 128 at which the light palette begins,
// so a Gpu made with this style starts on the dark one.
const GridStyle kDarkStyle{20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}};

// Each test makes its own Gpu on the fixture's adapter, device and queue. Textures that a test
// creates for it to draw into come from the same device().
class GpuRootTest : public gpu::testing::GpuTest {
 protected:
  // Without a surface the Gpu can draw only into textures it is handed. A failure is thrown
  // because the ASSERT_ macros return void and cannot stand in a function that returns a Gpu; the
  // exception still fails the test.
  Gpu headless(const GridStyle& style = kDarkStyle, std::uint32_t width = 64, std::uint32_t height = 48,
               std::uint64_t image_budget = ImageBudget::default_budget) {
    gpu::SurfaceConfiguration configuration;
    // An sRGB format on purpose: it lets a test tell the configured format from the plain one that
    // the multisampled colour target must have.
    configuration.format = gpu::TextureFormat::rgba8unorm_srgb;
    configuration.width = width;
    configuration.height = height;
    auto made = Gpu::assemble(std::nullopt, adapter(), device(), queue(), configuration, style, image_budget);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }

  // The tests that store this key only look at whether the Gpu still holds one afterwards, so the
  // digest's value does not matter to them.
  static CanvasKey some_key() {
    CanvasKey key;
    key.styles_digest = 7;
    return key;
  }
};

TEST_F(GpuRootTest, WithoutASurfaceItSaysSoAndHoldsTheWindowTargets) {
  ::testing::internal::CaptureStderr();
  // The line about timestamps is printed while the Gpu is made, so the capture has to begin before
  // this call. The comparison is exact: anything else printed on the way would fail it.
  Gpu gpu = headless();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "GPU execution timestamps unavailable: headless mapping disabled\n");
  EXPECT_FALSE(gpu.has_surface());
  EXPECT_FALSE(gpu.frame_timer().has_value());

  struct Want {
    const gpu::Texture* texture;
    gpu::TextureFormat format;
  };
  // The surface is sRGB; the samples hold encoded colour in its plain twin.
  for (const Want& want : {Want{&gpu.targets().msaa_colour, gpu::TextureFormat::rgba8unorm},
                           Want{&gpu.targets().depth, gpu::TextureFormat::depth32float},
                           Want{&gpu.targets().clip_stencil, gpu::TextureFormat::stencil8}}) {
    SCOPED_TRACE(gpu::format_name(want.format));
    EXPECT_EQ(want.texture->format(), want.format);
    EXPECT_EQ(want.texture->sample_count(), 4u);
    EXPECT_EQ(want.texture->size(), (gpu::Extent3d{64, 48, 1}));
  }
  // The colour target also takes a view without its sRGB encoding.
  auto linear = gpu.targets().msaa_colour.create_view({"linear", gpu::TextureFormat::rgba8unorm});
  EXPECT_TRUE(linear.has_value());

  // Passing no texture asks for a frame of the window, which a headless Gpu answers with the
  // NoSurface case.
  auto frame = gpu.acquire_frame_target(std::nullopt);
  ASSERT_FALSE(frame.has_value());
  EXPECT_EQ(frame.error().message(), "this renderer has no window surface to present to");
}

TEST_F(GpuRootTest, AnOffscreenFrameTargetIsAViewOfTheGivenTexture) {
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  auto texture = device().create_texture(
      {"export", {8, 8, 1}, 1, 1, gpu::TextureFormat::rgba8unorm_srgb, gpu::TextureUsage::render_attachment, {}});
  ASSERT_TRUE(texture.has_value());
  // Given a texture, the call needs no window. The surface texture stays empty since nothing is to
  // be presented, and the view keeps the texture's own sRGB format.
  auto frame = gpu.acquire_frame_target(*texture);
  ASSERT_TRUE(frame.has_value()) << frame.error().message();
  EXPECT_FALSE(frame->surface_texture.has_value());
  EXPECT_EQ(frame->view.format(), gpu::TextureFormat::rgba8unorm_srgb);
}

// Only the red byte decides: 128 and above is light, 127 and below is dark. The cases take both
// sides of that step and both ends of the byte's range.
TEST_F(GpuRootTest, TheBackgroundsRedBytePicksTheBuiltInPalette) {
  struct Case {
    std::uint8_t red;
    bool light;
  };
  for (const Case c : {Case{128, true}, Case{127, false}, Case{255, true}, Case{0, false}}) {
    // The red byte is printed as an int because a stream would write a std::uint8_t as a
    // character.
    EXPECT_EQ(Palette::for_background_red(c.red), c.light ? Palette::light() : Palette::dark()) << int(c.red);
  }
  EXPECT_EQ(Palette::dark().bytes[0 * 4 + 3], 0x0a);
  EXPECT_EQ(Palette::light().bytes[52], 0xff);
  // The index follows from three bytes a colour, counted from colour 3 at byte 8: colour 11 starts
  // at 8 + 8 * 3 = 32, which is its red byte.
  EXPECT_EQ(Palette::dark().bytes[8 + (11 - 3) * 3], 0xff) << "colour 11 of the dark palette is ff 64 67";

  ::testing::internal::CaptureStderr();
  // This background is a dark red, yet it gets the light palette: green and blue are 0 and do not
  // count, and red is just at 128.
  Gpu gpu = headless({20.0f, 1.0f, {128, 0, 0}, {1, 2, 3}});
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(gpu.palette(), Palette::light());
  // The pixel grid starts from the dot grid's background with its own lines.
  EXPECT_EQ(gpu.pixel_grid().style().background, (std::array<std::uint8_t, 3>{128, 0, 0}));
  EXPECT_EQ(gpu.pixel_grid().style().size, 1.0f);
  EXPECT_EQ(gpu.pixel_grid().style().dot, 0.2765f);
  EXPECT_EQ(gpu.pixel_grid().style().dot_colour, (std::array<std::uint8_t, 3>{64, 64, 64}));
}

TEST_F(GpuRootTest, ResizingToAZeroSideOrTheSameSizeKeepsEverything) {
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  // A copy taken before the calls, to be compared with the target the Gpu holds after each of
  // them.
  const gpu::Texture before = gpu.targets().msaa_colour;
  gpu.store_canvas_key(some_key());
  // Two sizes with one side zero and the present size. Each must return before anything is
  // touched: the key, the target and the configured width of 64 all stay.
  for (auto [w, h] : {std::pair{0u, 600u}, std::pair{600u, 0u}, std::pair{64u, 48u}}) {
    gpu.resize(w, h);
    EXPECT_TRUE(gpu.canvas_key().has_value()) << w << " x " << h;
    EXPECT_TRUE(gpu.targets().msaa_colour == before);
    EXPECT_EQ(gpu.configuration().width, 64u);
  }
  // The first size that is both new and nonzero. The configuration and all three targets have to
  // follow together, since attachments of one render pass must agree in size.
  gpu.resize(100, 30);
  EXPECT_FALSE(gpu.canvas_key().has_value()) << "a real resize invalidates the retained canvas";
  EXPECT_EQ(gpu.configuration().width, 100u);
  EXPECT_EQ(gpu.configuration().height, 30u);
  for (const gpu::Texture* t : {&gpu.targets().msaa_colour, &gpu.targets().depth, &gpu.targets().clip_stencil}) {
    EXPECT_EQ(t->size(), (gpu::Extent3d{100, 30, 1}));
  }
  // Called with no surface to configure; the test asks only that it returns.
  gpu.reconfigure();
}

TEST_F(GpuRootTest, SettingTheSameGridStyleInvalidatesAtMostOnce) {
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  const GridStyle other{10.0f, 1.5f, {1, 2, 3}, {4, 5, 6}};
  gpu.store_canvas_key(some_key());
  // This differs from the style the Gpu was made with, so the stored key goes. The key is then
  // stored again, which lets the second, equal call show that it leaves the key alone.
  gpu.set_grid_style(other);
  EXPECT_FALSE(gpu.canvas_key().has_value());
  gpu.store_canvas_key(some_key());
  gpu.set_grid_style(other);
  EXPECT_TRUE(gpu.canvas_key().has_value()) << "an unchanged style keeps the retained canvas";
  EXPECT_EQ(gpu.dot_grid().style().size, 10.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  gpu.set_grid_style({nan, 1.5f, {1, 2, 3}, {4, 5, 6}});
  // The key is stored between the two calls with the same NaN style, so only the second one can
  // have dropped it. Styles are compared by value and NaN is unequal to itself, so such a style
  // counts as new at each call.
  gpu.store_canvas_key(some_key());
  gpu.set_grid_style({nan, 1.5f, {1, 2, 3}, {4, 5, 6}});
  EXPECT_FALSE(gpu.canvas_key().has_value()) << "a NaN size never equals itself";
}

TEST_F(GpuRootTest, ThePixelGridStyleStoresAScaleOfAtLeastOneTenth) {
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  struct Case {
    float scale;
    float stored;
  };
  // NaN has to end at 0.1 as well, which std::clamp would not do, as it hands NaN through. Keep
  // 0.05 as the last case: the check after the loop needs the stored scale to be 0.1 and the
  // palette to be the light one.
  for (const Case c : {Case{0.0f, 0.1f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.1f}, Case{-3.0f, 0.1f},
                       Case{2.0f, 2.0f}, Case{0.05f, 0.1f}}) {
    gpu.set_pixel_grid_style(Palette::light(), c.scale);
    EXPECT_EQ(gpu.scale_factor(), c.stored);
  }
  // 0.05 was stored as 0.1, so asking for 0.1 keeps the retained canvas.
  gpu.store_canvas_key(some_key());
  gpu.set_pixel_grid_style(Palette::light(), 0.1f);
  EXPECT_TRUE(gpu.canvas_key().has_value());
  // Another scale drops it.
  gpu.set_pixel_grid_style(Palette::light(), 2.0f);
  EXPECT_FALSE(gpu.canvas_key().has_value());
  // Same palette and scale: the retained canvas stays; a new palette drops it.
  gpu.store_canvas_key(some_key());
  gpu.set_pixel_grid_style(Palette::light(), 2.0f);
  EXPECT_TRUE(gpu.canvas_key().has_value());
  // The scale stays at 2.0, so the palette alone is what drops the key here.
  gpu.set_pixel_grid_style(Palette::dark(), 2.0f);
  EXPECT_FALSE(gpu.canvas_key().has_value());
  EXPECT_EQ(gpu.palette(), Palette::dark());
  // The line colour is the same 64 grey that the light palette had in the palette test, so it does
  // not follow the palette.
  EXPECT_EQ(gpu.pixel_grid().style().dot_colour, (std::array<std::uint8_t, 3>{64, 64, 64}));
}

// Four by four pixels of four bytes make 64 bytes, and the eviction test counts its budget in
// these. It throws for the same reason as headless does.
application::images::DecodedImage image_4x4() {
  std::vector<std::uint8_t> pixels(64, 200);
  auto image = application::images::DecodedImage::new_rgba8_srgb(4, 4, application::images::PixelBuffer::copy_of(pixels));
  if (!image) throw std::runtime_error("image");
  return std::move(*image);
}

// Looks in the set's own texture map, so the canvas set and the offscreen set can be asked
// separately.
bool holds(RendererSet& set, const domain::AssetId& id) {
  return set.images->textures().find(id) != set.images->textures().end();
}

// An upload goes to both renderer sets, each with its own budget, and an image evicted from one
// must leave the other too. Otherwise an id reported as gone could still be drawn from one of
// them.
TEST_F(GpuRootTest, UploadedImagesStayTheSameInBothSetsAndRaiseTheGeneration) {
  ::testing::internal::CaptureStderr();
  // Room for two 4 × 4 images.
  Gpu gpu = headless(kDarkStyle, 64, 48, 128);
  (void)::testing::internal::GetCapturedStderr();
  // The ids come from one-byte contents that have nothing to do with the pixels, so the same
  // picture can be uploaded under several ids.
  const domain::AssetId a = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId b = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  const domain::AssetId c = domain::AssetId::from_content(std::vector<std::uint8_t>{3});
  ASSERT_EQ(gpu.upload_image(a, image_4x4()), std::vector<domain::AssetId>{});
  // Uploading the same id again must not take its 64 bytes twice: 64 + 64 would fill the budget of
  // 128, and the upload of b below would then evict something.
  ASSERT_EQ(gpu.upload_image(a, image_4x4()), std::vector<domain::AssetId>{});
  EXPECT_EQ(gpu.image_upload_generation(), 2u) << "every upload counts, the same image too";
  ASSERT_EQ(gpu.upload_image(b, image_4x4()), std::vector<domain::AssetId>{});

  // Only the canvas set is full when the third arrives: what it evicts
  // leaves the offscreen set too.
  gpu.offscreen_renderers().images->remove(b);
  // The canvas set holds a and b, 128 bytes, so c pushes one out. The offscreen set holds only a,
  // and has room for c.
  const auto evicted = gpu.upload_image(c, image_4x4());
  ASSERT_TRUE(evicted.has_value());
  ASSERT_EQ(evicted->size(), 1u);
  const domain::AssetId gone = evicted->front();
  // Either of the two may go; the test does not fix the order of eviction.
  EXPECT_TRUE(gone == a || gone == b);
  EXPECT_FALSE(holds(gpu.canvas_renderers(), gone));
  EXPECT_FALSE(holds(gpu.offscreen_renderers(), gone));
  EXPECT_TRUE(holds(gpu.canvas_renderers(), c));
  EXPECT_TRUE(holds(gpu.offscreen_renderers(), c));

  // Both full: what each evicts comes back sorted and once.
  const domain::AssetId d = domain::AssetId::from_content(std::vector<std::uint8_t>{4});
  gpu.canvas_renderers().images->remove(c);
  const auto both = gpu.upload_image(d, image_4x4());
  ASSERT_TRUE(both.has_value());
  EXPECT_TRUE(std::ranges::is_sorted(*both));
  // adjacent_find compares neighbours only, so it finds every double just because the list is
  // sorted.
  EXPECT_EQ(std::ranges::adjacent_find(*both), both->end());
  for (const domain::AssetId& id : *both) {
    EXPECT_FALSE(holds(gpu.canvas_renderers(), id));
    EXPECT_FALSE(holds(gpu.offscreen_renderers(), id));
  }

  // An image larger than the budget is refused; the generation still moved.
  std::vector<std::uint8_t> big(8 * 8 * 4, 1);
  auto large = application::images::DecodedImage::new_rgba8_srgb(8, 8, application::images::PixelBuffer::copy_of(big));
  ASSERT_TRUE(large.has_value());
  const std::uint64_t before = gpu.image_upload_generation();
  EXPECT_FALSE(gpu.upload_image(domain::AssetId::from_content(std::vector<std::uint8_t>{5}), *large).has_value());
  // The generation counts attempts, not successes: a changed number does not prove that a new
  // image is there.
  EXPECT_EQ(gpu.image_upload_generation(), before + 1);
}

TEST_F(GpuRootTest, ClearTargetFillsWithTheEncodedColourAndOpaqueAlpha) {
  struct Case {
    std::uint32_t rgb;
    testing::Rgba want;
  };
  // The third case shows the byte order, which the first two cannot: 0x0080FF comes out as red
  // 255, green 128, blue 0, so the lowest byte is red, whatever the parameter's name suggests.
  // Alpha is not taken from the number and is 255 in each case.
  for (const Case c : {Case{0xFFFFFF, {255, 255, 255, 255}}, Case{0x000000, {0, 0, 0, 255}},
                       Case{0x0080FF, {255, 128, 0, 255}}}) {
    SCOPED_TRACE(c.rgb);
    // The format is the plain one, so the bytes are stored as given with no sRGB conversion.
    // Reading the texture back copies from it, which needs the copy_src usage.
    auto texture = device().create_texture({"cleared", {4, 4, 1}, 1, 1, gpu::TextureFormat::rgba8unorm,
                                            gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src, {}});
    ASSERT_TRUE(texture.has_value());
    gpu::CommandEncoder encoder = device().create_command_encoder("clear test");
    clear_target(encoder, *texture->create_view(), c.rgb);
    // The clear is only recorded until this submit; read back before it, the texture would not
    // hold the colour yet.
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), *texture);
    ASSERT_TRUE(pixels.has_value());
    const testing::Rgba got = testing::pixel_at(*pixels, 4, 2, 2);
    EXPECT_TRUE(testing::near(got, c.want)) << got.r << " " << got.g << " " << got.b << " " << got.a;
  }
}

// What each frame shows where it draws nothing: the empty canvas the canvas
// background, a playing screen transparent black (no canvas lies around
// it), whatever the frame before left there.
TEST_F(GpuRootTest, APlayingScreenStandsOnTransparentBlackAndTheEmptyCanvasOnItsBackground) {
  using scene_draw::testing::at;
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  const gpu::Texture out = testing::OffscreenTarget::create(device(), 64, 48).resolve;
  // Centred on (32, 24) at zoom 1 in a 64 x 48 view, world units and pixels coincide, so positions
  // below can be read as pixels.
  const camera::Camera2d camera{{32, 24}, {64, 48}, 1.0F};
  scene_draw::testing::SceneFixture fixture;
  // The red square covers 22 to 42 across and 14 to 34 down. Pixel (32, 24) is its middle and
  // pixel (3, 3) lies well outside it.
  fixture.add(at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), 22, 14));
  const domain::Document document = domain::Document::untitled();
  const scene_draw::DrawList screen = scene_draw::collect(fixture.scene, camera);
  import::ImportedMeshes meshes;
  const selection::OverlayStack nothing;
  // Reads the whole texture back at each call, so it shows the latest frame. The lambda returns a
  // value, hence EXPECT with a fallback in place of ASSERT.
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    auto pixels = read_back_texture(device(), queue(), out);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? testing::pixel_at(*pixels, 64, x, y) : testing::Rgba{-1, -1, -1, -1};
  };
  const auto describe = [](const testing::Rgba& c) { return fmt::format("{} {} {} {}", c.r, c.g, c.b, c.a); };
  const testing::Rgba background{0x17, 0x17, 0x17, 255};
  const testing::Rgba clear{0, 0, 0, 0};
  struct Case {
    const char* frame;
    std::function<bool()> render;
    testing::Rgba around;
    testing::Rgba inside;
  };
  // The closure keeps the list by reference, so the lists passed in must live as long as the cases
  // do; a temporary would dangle by the time render is called.
  const auto playing = [&](const scene_draw::DrawList& list) {
    return [&gpu, &document, &list, &camera, &nothing, &meshes, &out] {
      return gpu.render_playback_list(document, list, camera, nothing, meshes, out).has_value();
    };
  };
  const scene_draw::DrawList none;
  const std::vector<Case> cases = {
      {"empty canvas", [&] { return gpu.render_empty_canvas(camera, nothing, out).has_value(); }, background,
       background},
      {"playing screen", playing(screen), clear, {255, 0, 0, 255}},
      {"empty canvas again", [&] { return gpu.render_empty_canvas(camera, nothing, out).has_value(); }, background,
       background},
      {"playing nothing", playing(none), clear, clear},
  };
  // The frames share one texture and the order matters: the third has to cover the red square left
  // by the second, and the last has to replace the background left by the third with transparent
  // black.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_TRUE(c.render());
    EXPECT_TRUE(testing::near(pixel(3, 3), c.around)) << describe(pixel(3, 3));
    EXPECT_TRUE(testing::near(pixel(32, 24), c.inside)) << describe(pixel(32, 24));
  }
}

TEST_F(GpuRootTest, CleanExportsCheckTheDevicesLimitsBeforeRendering) {
  Gpu gpu = headless();
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  // The limit is asked of the device, so the test holds on any adapter. One pixel more than it
  // allows is enough to be refused, with the height well within it.
  const std::uint32_t edge = device().limits().max_texture_dimension_2d;
  const auto refused = gpu.render_clean_export(document, {std::nullopt, edge + 1, 100, {scene, std::nullopt}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), fmt::format("clean export {}x100 exceeds this adapter's {}-pixel texture edge",
                                                   edge + 1, edge));
  auto pending = gpu.render_clean_export(document, {std::array<std::uint8_t, 3>{0, 0, 255}, 100, 2, {scene, {}}});
  ASSERT_TRUE(pending.has_value()) << pending.error().message();
  // A row of 100 pixels is 400 bytes, and a copy from texture to buffer needs rows in multiples of
  // 256, which makes 512.
  EXPECT_EQ(pending->bytes_per_row(), 512U);
  // finish is called on an rvalue and uses the pending export up; the 60 seconds bound the wait
  // for the GPU.
  const auto image = std::move(*pending).finish(std::chrono::seconds(60));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  // The scene has nothing in it, so its first pixel is the given background at full alpha. The
  // bytes are widened to int so that a failure prints numbers.
  EXPECT_EQ((std::array<int, 4>{image->bytes[0], image->bytes[1], image->bytes[2], image->bytes[3]}),
            (std::array<int, 4>{0, 0, 255, 255}));
}

// Once an export is done the offscreen renderers hold nothing of it: its
// shadow's scene texture, its text's atlas pages and the images only it
// needed go (with what a submission still reads kept until it is
// finished), and the next export makes them again and reads back the same
// pixels.
TEST_F(GpuRootTest, AnExportsSceneTexturesGlyphPagesAndOwnImagesGoOnceItIsDone) {
  using scene_draw::testing::at;
  Gpu gpu = headless();
  domain::Document document = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node card = at(scene_draw::testing::frame(80, 60, {0.2F, 0.4F, 0.9F, 1}), 20, 20);
  card.effects.push_back(scene_draw::testing::drop_shadow({4, 6}, 8, 0));
  ASSERT_TRUE(page.insert(page.root(), std::move(card), 0).has_value());
  ASSERT_TRUE(page.insert(page.root(), at(scene_draw::testing::text("Export", 18), 30, 100), 1).has_value());
  const domain::SceneId scene = document.add_scene(std::move(page));
  RendererSet& offscreen = gpu.offscreen_renderers();

  // Renders, lets go of the offscreen memory before the pixels are read, then reads them. No
  // images are uploaded for these exports, so the release has none to report.
  const auto export_once = [&] {
    auto pending = gpu.render_clean_export(document, {std::array<std::uint8_t, 3>{255, 255, 255}, 160, 140,
                                                      {scene, std::nullopt}},
                                           std::array<float, 4>{0, 0, 160, 140});
    EXPECT_TRUE(pending.has_value()) << pending.error().message();
    // Let go while the copy may still run: the submission keeps what it reads.
    EXPECT_EQ(gpu.release_offscreen_memory(), std::vector<domain::AssetId>{});
    auto image = std::move(*pending).finish(std::chrono::seconds(60));
    EXPECT_TRUE(image.has_value()) << image.error().message();
    return image.has_value() ? image->bytes : std::vector<std::uint8_t>{};
  };

  // This export is not followed by a release at once, so that the checks below can see what a
  // render leaves behind before it is let go.
  auto pending = gpu.render_clean_export(document, {std::array<std::uint8_t, 3>{255, 255, 255}, 160, 140,
                                                    {scene, std::nullopt}},
                                         std::array<float, 4>{0, 0, 160, 140});
  ASSERT_TRUE(pending.has_value()) << pending.error().message();
  ASSERT_TRUE(std::move(*pending).finish(std::chrono::seconds(60)).has_value());
  EXPECT_GT(offscreen.textures->working_set_bytes(), 0U) << "the shadow's mask is kept from the render";
  EXPECT_FALSE(offscreen.texts->pages().empty()) << "the text's glyphs are kept from the render";
  // An image loaded for the export alone (no canvas frame needs it) leaves
  // both sets, as an evicted one does.
  const domain::AssetId image = domain::AssetId::from_content(std::vector<std::uint8_t>{9});
  ASSERT_TRUE(gpu.upload_image(image, image_4x4()).has_value());
  // Taken after the upload, which raises the number itself, so that the rise seen below comes from
  // the release alone.
  const std::uint64_t stamp = gpu.image_upload_generation();
  // Nothing in the document uses this image and no canvas frame was drawn with it, so the release
  // takes it and names it, just as an upload names what it evicts.
  EXPECT_EQ(gpu.release_offscreen_memory(), std::vector<domain::AssetId>{image});
  EXPECT_FALSE(holds(gpu.offscreen_renderers(), image));
  EXPECT_FALSE(holds(gpu.canvas_renderers(), image));
  EXPECT_GT(gpu.image_upload_generation(), stamp);
  EXPECT_EQ(offscreen.textures->working_set_bytes(), 0U);
  EXPECT_TRUE(offscreen.texts->pages().empty());
  EXPECT_EQ(offscreen.texts->cache().instances().size(), 0U);

  const std::vector<std::uint8_t> first = export_once();
  const std::vector<std::uint8_t> second = export_once();
  // Two failed exports would both be empty and compare equal, and the pixel lookups below would
  // read past the end.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(offscreen.textures->working_set_bytes(), 0U);
  EXPECT_TRUE(offscreen.texts->pages().empty());
  // The export's pixels show the card, its shadow and the text.
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    // The 160 pixels of a row take 640 bytes, padded up to 768, the next multiple of 256. This
    // number has to change along with the export's width.
    const std::size_t at_byte = std::size_t{y} * 768 + std::size_t{x} * 4;
    return std::array<int, 3>{first[at_byte], first[at_byte + 1], first[at_byte + 2]};
  };
  // The middle of the card, which spans 20 to 100 across and 20 to 80 down. Its colour 0.2, 0.4,
  // 0.9 times 255 gives 51, 102 and 229.5, rounded to 230.
  EXPECT_EQ(pixel(60, 50), (std::array<int, 3>{51, 102, 230}));
  // Two pixels right of the card and four below it, above the text placed at 100. Only the shadow,
  // moved by (4, 6), can tint the white background here.
  EXPECT_NE(pixel(102, 84), (std::array<int, 3>{255, 255, 255})) << "the shadow beyond the card";
}

// An instance draws its main as the main itself is drawn, scaled to the
// instance's box: the main's geometry fills the box, and its shadows and
// blurs reach beyond the box as they do around the main.
TEST_F(GpuRootTest, AnInstanceDrawsItsMainWithItsEffectsAsTheMainIsDrawn) {
  using scene_draw::testing::at;
  using scene_draw::testing::frame;
  struct Effects {
    const char* name;
    std::vector<domain::Effect> on_button;
    std::vector<domain::Effect> on_label;
  };
  const domain::Effect shadow = scene_draw::testing::drop_shadow({6, 8}, 6, 0);
  const domain::Effect blur{domain::Effect::LayerBlur{3.0F, true}};
  // Covers effects on the main's outer node, alone and together, and on a child inside it, since
  // the scaling has to reach both levels.
  const std::vector<Effects> effects = {
      {"none", {}, {}}, {"shadow", {shadow}, {}}, {"blur", {blur}, {}}, {"shadow and blur", {shadow, blur}, {}},
      {"shadow on a child", {}, {shadow}}};
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless();
  (void)::testing::internal::GetCapturedStderr();
  // The same 24 device pixels surround the box at each scale, so that what the effects draw beyond
  // it is compared too.
  constexpr float kMargin = 24.0F;
  for (const Effects& e : effects) {
    for (const float scale : {1.0F, 0.5F, 2.0F}) {
      SCOPED_TRACE(fmt::format("{} at {}x", e.name, scale));
      domain::Document document = domain::Document::untitled();
      // The main: a 100 x 40 red button with a blue label inset on it.
      domain::Scene main = domain::Scene::new_with_root("Button", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      domain::Node button = at(frame(100, 40, {1, 0, 0, 1}, false), 0, 0);
      button.effects = e.on_button;
      // Taken before the node is moved into the scene; the label needs it as its parent.
      const domain::NodeId button_id = button.id;
      ASSERT_TRUE(main.insert(main.root(), std::move(button), 0).has_value());
      domain::Node label = at(frame(60, 20, {0, 0, 1, 1}), 20, 10);
      label.effects = e.on_label;
      ASSERT_TRUE(main.insert(button_id, std::move(label), 0).has_value());
      const domain::SceneId main_id = document.add_scene(std::move(main));
      // The page: one instance of it at `scale` times its size.
      domain::Scene page = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      domain::SceneInstance instance;
      instance.scene = main_id;
      // The scale is given only through the size: at 0.5 the box is 50 x 20 while the main stays
      // 100 x 40.
      instance.size = {100 * scale, 40 * scale};
      ASSERT_TRUE(page.insert(page.root(),
                              at(scene_draw::new_node_owned_name("Instance", domain::NodeData{instance}), kMargin,
                                 kMargin),
                              0)
                      .has_value());
      const domain::SceneId page_id = document.add_scene(std::move(page));

      // Both drawn 1:1 in device pixels at the instance's scale, the main
      // framed so that its button lands where the instance's box is.
      const auto width = static_cast<std::uint32_t>(100 * scale + 2 * kMargin);
      const auto height = static_cast<std::uint32_t>(40 * scale + 2 * kMargin);
      // The rect holds two corners, not a corner and a size. Both scenes go into an image of the
      // same size, which lets the loops below compare them byte by byte.
      const auto draw = [&](const domain::SceneId& scene, std::array<float, 4> rect) {
        auto pending = gpu.render_clean_export(document, {std::array<std::uint8_t, 3>{255, 255, 255}, width, height,
                                                          {scene, std::nullopt}},
                                               rect);
        EXPECT_TRUE(pending.has_value()) << pending.error().message();
        auto image = std::move(*pending).finish(std::chrono::seconds(60));
        EXPECT_TRUE(image.has_value()) << image.error().message();
        return std::move(*image);
      };
      const ReadbackImage drawn =
          draw(page_id, {0, 0, static_cast<float>(width), static_cast<float>(height)});
      // The margin in the main's own units. At scale 2 it is 12, so the rect runs from -12 to 248
      // / 2 - 12 = 112 across: 124 units on 248 pixels, with the button starting at pixel 24 like
      // the instance.
      const float m = kMargin / scale;
      const ReadbackImage wanted =
          draw(main_id, {-m, -m, static_cast<float>(width) / scale - m, static_cast<float>(height) / scale - m});
      std::size_t differing = 0;
      int worst = 0;
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          int most = 0;
          for (std::uint32_t c = 0; c < 3; ++c) {
            // Rows may be padded, so the offset goes by bytes_per_row. One offset serves both
            // images because their widths are equal. Only the three colour channels are compared.
            const std::size_t at_byte = y * drawn.bytes_per_row + x * 4 + c;
            most = std::max(most, std::abs(drawn.bytes[at_byte] - wanted.bytes[at_byte]));
          }
          worst = std::max(worst, most);
          // A pixel counts once, by its worst channel, and only if that is off by more than 24 of
          // 255.
          if (most > 24) ++differing;
        }
      }
      // Edges may fall a sample apart; the picture may not.
      EXPECT_LE(differing, static_cast<std::size_t>(width * height / 200)) << "worst difference " << worst;
    }
  }
}

// The frames of a drag move the dragged frames' shadows with their masks as
// rendered: none is rendered again, and the last frame has the pixels of
// one drawn with every cache emptied.
TEST_F(GpuRootTest, ADragOfShadowedFramesKeepsTheirMasksWithThePixelsOfAFreshFrame) {
  using scene_draw::testing::at;
  // Real memory pressure on the machine could empty the caches in the middle of the drag and make
  // masks render again, which would fail the counts of 0 below.
  platform::disable_memory_pressure_watcher_for_testing();
  constexpr std::uint32_t kWide = 192;
  constexpr std::uint32_t kHigh = 128;
  ::testing::internal::CaptureStderr();
  Gpu gpu = headless(kDarkStyle, kWide, kHigh);
  (void)::testing::internal::GetCapturedStderr();
  scene_draw::testing::SceneFixture fixture;
  std::vector<domain::NodeId> dragged;
  for (int i = 0; i < 6; ++i) {
    // Two rows of three: card 4, for instance, stands at 1 * 70 + 8.25 = 78.25 across and 1 * 60 +
    // 6.5 = 66.5 down.
    domain::Node card = at(scene_draw::testing::frame(40, 30), float(i % 3) * 70.0F + 8.25F, float(i / 3) * 60.0F + 6.5F);
    card.effects.push_back(scene_draw::testing::drop_shadow({2, 4}, 6, 1));
    const domain::NodeId id = fixture.add(std::move(card));
    // Cards 0, 2 and 4 are dragged while the others stay, so that kept masks are tried both at new
    // places and at their old ones.
    if (i % 2 == 0) dragged.push_back(id);
  }
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(fixture.scene);
  camera::Camera2d camera;
  camera.zoom = 0.8F;
  camera.viewport = {float(kWide), float(kHigh)};
  camera.center = {110.2F, 70.7F};
  const gpu::Texture out = testing::OffscreenTarget::create(device(), kWide, kHigh).resolve;
  import::ImportedMeshes meshes;
  // Renders one frame, checks how many shadow masks it had to make, and returns its pixels. The
  // count is what tells a reused mask from one rendered again, as the pixels should look alike.
  const auto frame = [&](std::uint64_t masks) {
    auto stats = gpu.render(document, scene, camera, {}, meshes, out);
    EXPECT_TRUE(stats.has_value());
    if (stats) {
      EXPECT_EQ(stats->shadow_masks_rendered, masks);
    }
    auto pixels = read_back_texture(device(), queue(), out);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  };
  (void)frame(6);
  std::vector<std::uint8_t> dragging;
  // A drag's steps of 24 pixels at zoom 0.8 and a little down, by amounts
  // whose sums are exact: the masks' sizes stay those of the first frame.
  for (int step = 0; step < 3; ++step) {
    for (const domain::NodeId& id : dragged) {
      ASSERT_TRUE(document.scene_mut(scene)->edit_node(id, [](domain::Node& n) {
        // At zoom 0.8 this is 30 * 0.8 = 24 pixels, and the 1.25 below is one pixel. Whole pixels
        // leave each shadow at the same fraction of a pixel, which a kept mask needs to match a
        // fresh one.
        n.transform.translation.x += 30.0F;
        n.transform.translation.y += 1.25F;
      }));
    }
    // Only the last step's pixels are kept; each step's count of 0 is checked inside the call.
    dragging = frame(0);
  }
  platform::raise_memory_pressure();
  // Both ids are made up here, so the preview belongs to nothing in the document, and clearing it
  // brings back the state of the last drag frame.
  gpu.set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
  gpu.set_text_preview(std::nullopt);
  // The count of 6 shows that the masks really were dropped. Were they still kept, the comparison
  // would only set the reused masks against themselves.
  const std::vector<std::uint8_t> fresh = frame(6);
  // Stops here on a mismatch, since the loop indexes both by the size of one.
  ASSERT_EQ(dragging.size(), fresh.size());
  int worst = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) worst = std::max(worst, std::abs(dragging[i] - fresh[i]));
  // Leaves room for rounding only; a shadow out of place by a pixel would change its edges by
  // more.
  EXPECT_LE(worst, 2);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
