// The canvas frame that keeps its picture, on lavapipe: a frame whose
// canvas key is unchanged draws only the overlays over the retained canvas,
// with the pixels a full frame would give; an image upload or a rendered
// layer forces full frames; the textures the kept picture was drawn with
// survive frames that only draw overlays; and tile work still owed goes on
// in them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "application/raster/decoded_image.hpp"
#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/tiles/tiled_frame.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 192;

// A selection-like outline at `x`, `y` (scene units) and a label.
selection::OverlayStack outline_at(float x, float y) {
  selection::OverlayStack stack;
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {x, y, 50.0F, 30.0F};
  q.color = {0.1F, 0.5F, 1.0F, 1.0F};
  q.stroke_width = 1.5F;
  stack.layers[0].quads.push_back(q);
  scene_draw::QuadDraw badge = q;
  badge.place = {x + 4.0F, y + 34.0F, 20.0F, 8.0F};
  badge.stroke_width = 0.0F;
  badge.color = {0.9F, 0.3F, 0.1F, 0.8F};
  stack.layers[5].quads.push_back(badge);
  return stack;
}

class ReuseFrame : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu_.emplace(std::move(*made));
    out_ = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
    camera_.zoom = 1.0F;
    camera_.viewport = {float(kWidth), float(kHeight)};
    camera_.center = {float(kWidth) / 2 - 0.25F, float(kHeight) / 2 + 0.5F};
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  // A page of a few frames and a prompt note (whose run button only the
  // note overlay draws).
  void page() {
    SceneFixture fixture;
    fixture.add(at(scene_draw::testing::frame(90, 60, {0.8F, 0.2F, 0.2F, 1}), 10.5F, 12.25F));
    fixture.add(at(scene_draw::testing::frame(70, 70, {0.2F, 0.7F, 0.3F, 0.7F}), 60, 40));
    domain::Note note;
    note.kind = domain::NoteKind::Prompt;
    note.text = "Make it blue";
    fixture.add(at(scene_draw::new_node_owned_name("Note", domain::NodeData{note}), 140, 20));
    scene_ = document_.add_scene(fixture.scene);
  }

  FrameStats frame(const selection::OverlayStack& stack) {
    auto stats = gpu_->render(document_, scene_, camera_, stack, meshes_, out_);
    EXPECT_TRUE(stats.has_value());
    return stats.value_or(FrameStats{});
  }

  std::vector<std::uint8_t> pixels() {
    auto read = read_back_texture(device(), queue(), out_);
    EXPECT_TRUE(read.has_value());
    return read.value_or(std::vector<std::uint8_t>{});
  }

  // Drops the kept picture, so that the next frame is a full one.
  void forget_retained_canvas() {
    gpu_->set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu_->set_text_preview(std::nullopt);
  }

  // The pixels where some channel differs by more than `tolerance`.
  static std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                               int tolerance = 0) {
    if (a.size() != b.size()) return ~std::size_t{0};
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
      for (std::size_t c = 0; c < 4; ++c) {
        if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
          ++n;
          break;
        }
      }
    }
    return n;
  }

  std::optional<Gpu> gpu_;
  gpu::Texture out_;
  domain::Document document_ = domain::Document::untitled();
  domain::SceneId scene_;
  camera::Camera2d camera_;
  import::ImportedMeshes meshes_;
};

TEST_F(ReuseFrame, ASecondIdenticalFrameReusesTheCanvasWithTheFullFramesPixels) {
  page();
  const selection::OverlayStack stack = outline_at(20, 20);
  const FrameStats full = frame(stack);
  EXPECT_EQ(full.redrawn, 1U);
  EXPECT_TRUE(gpu_->canvas_key().has_value()) << "a complete picture is kept";
  const std::vector<std::uint8_t> drawn = pixels();

  const FrameStats reused = frame(stack);
  EXPECT_EQ(reused.redrawn, 0U);
  EXPECT_EQ(reused.frames, 1U);
  EXPECT_EQ(reused.mesh_tris, 0U);
  // What the scene was drawn with is reported as the full frame had it.
  EXPECT_EQ(reused.quads, full.quads);
  EXPECT_EQ(reused.visited, full.visited);
  EXPECT_EQ(reused.path_tris, full.path_tris);
  EXPECT_EQ(differing(pixels(), drawn), 0U);
  EXPECT_EQ(frame(stack).redrawn, 0U);
  EXPECT_EQ(differing(pixels(), drawn), 0U);
}

TEST_F(ReuseFrame, AnOverlayChangeAloneIsAReuseFrameWithTheFullFramesPixels) {
  page();
  frame(outline_at(20, 20));
  const std::vector<std::uint8_t> before = pixels();
  for (float x : {35.0F, 120.5F, 150.0F}) {
    SCOPED_TRACE(x);
    const selection::OverlayStack moved = outline_at(x, 30);
    EXPECT_EQ(frame(moved).redrawn, 0U) << "only the overlays changed";
    const std::vector<std::uint8_t> reused = pixels();
    EXPECT_GT(differing(reused, before), 0U) << "the overlay moved";
    forget_retained_canvas();
    EXPECT_EQ(frame(moved).redrawn, 1U);
    EXPECT_EQ(differing(reused, pixels()), 0U) << "the same frame drawn whole";
  }
}

// A 1 × 1 opaque image.
application::images::DecodedImage one_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::vector<std::uint8_t> bytes{r, g, b, 255};
  auto decoded = application::images::DecodedImage::new_rgba8_srgb(1, 1, application::images::PixelBuffer::copy_of(bytes));
  if (!decoded) throw std::runtime_error("no image");
  return std::move(*decoded);
}

domain::AssetId shown_asset() { return domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3}); }
domain::AssetId other_asset() { return domain::AssetId::from_content(std::vector<std::uint8_t>{4, 5, 6}); }

// A 40 × 40 frame filled with `asset`.
domain::Node image_filled(const domain::AssetId& asset) {
  domain::Node node = scene_draw::testing::frame(40, 40);
  node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
  return node;
}

TEST_F(ReuseFrame, AnUploadOfADrawnImageOrARenderedLayerForcesAFullFrame) {
  struct Case {
    const char* name;
    std::function<void(domain::Document&, SceneFixture&)> build;
    std::function<void(Gpu&)> between;  // after the second frame
    std::vector<std::uint64_t> redrawn;
  };
  const auto nothing = [](Gpu&) {};
  const std::vector<Case> cases = {
      {"plain frames",
       [](domain::Document&, SceneFixture& f) { f.add(at(scene_draw::testing::frame(40, 40, {1, 0, 0, 1}), 10, 10)); },
       nothing, {1, 0, 0, 0}},
      {"an upload of an image the picture does not draw keeps it",
       [](domain::Document&, SceneFixture& f) { f.add(at(image_filled(shown_asset()), 10, 10)); },
       [](Gpu& gpu) { ASSERT_TRUE(gpu.upload_image(other_asset(), one_pixel(9, 9, 9))); },
       {1, 0, 0, 0}},
      {"an upload of the image the picture draws",
       [](domain::Document&, SceneFixture& f) { f.add(at(image_filled(shown_asset()), 10, 10)); },
       [](Gpu& gpu) { ASSERT_TRUE(gpu.upload_image(shown_asset(), one_pixel(9, 9, 9))); },
       {1, 0, 1, 0}},
      {"an upload of an image drawn inside a layer",
       [](domain::Document&, SceneFixture& f) {
         domain::Node faded = scene_draw::testing::frame(80, 80, {0, 0, 1, 1});
         faded.opacity = 0.5F;
         const domain::NodeId id = f.add(at(faded, 20, 20));
         f.add(at(image_filled(shown_asset()), 10, 10), id);
       },
       [](Gpu& gpu) { ASSERT_TRUE(gpu.upload_image(shown_asset(), one_pixel(9, 9, 9))); },
       {1, 1, 1, 0}},
      {"a layer rendered: the picture of the frame after it is kept",
       [](domain::Document&, SceneFixture& f) {
         domain::Node faded = scene_draw::testing::frame(80, 80, {0, 0, 1, 1});
         faded.opacity = 0.5F;
         const domain::NodeId id = f.add(at(faded, 20, 20));
         f.add(at(scene_draw::testing::frame(30, 30, {1, 1, 0, 1}), 10, 10), id);
       },
       nothing, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_ = domain::Document::untitled();
    forget_retained_canvas();
    SceneFixture fixture;
    c.build(document_, fixture);
    scene_ = document_.add_scene(fixture.scene);
    std::vector<std::uint64_t> redrawn;
    for (std::size_t i = 0; i < c.redrawn.size(); ++i) {
      if (i == 2) c.between(*gpu_);
      redrawn.push_back(frame(outline_at(float(i) * 10, 5)).redrawn);
    }
    EXPECT_EQ(redrawn, c.redrawn);
    // Kept or drawn again, the last picture is the one a full frame draws.
    const std::vector<std::uint8_t> shown = pixels();
    forget_retained_canvas();
    frame(outline_at(float(c.redrawn.size() - 1) * 10, 5));
    EXPECT_EQ(differing(shown, pixels()), 0U);
  }
}

TEST_F(ReuseFrame, TexturesTheKeptCanvasWasDrawnWithSurviveFramesThatOnlyDrawOverlays) {
  // A frame with a drop shadow (a shadow mask texture) and a faded frame
  // with a child (a layer texture).
  SceneFixture fixture;
  domain::Node shadowed = scene_draw::testing::frame(48, 48, {0, 1, 0, 1});
  shadowed.effects.push_back(scene_draw::testing::drop_shadow({4, 6}, 6, 0));
  fixture.add(at(shadowed, 12, 12));
  domain::Node faded = scene_draw::testing::frame(80, 60, {0, 0, 1, 1});
  faded.opacity = 0.5F;
  const domain::NodeId faded_id = fixture.add(at(faded, 100, 40));
  fixture.add(at(scene_draw::testing::frame(30, 30, {1, 1, 0, 1}), 10, 10), faded_id);
  scene_ = document_.add_scene(fixture.scene);

  const FrameStats first = frame(outline_at(0, 0));
  EXPECT_GE(first.shadow_masks_rendered, 1U) << "the shadow's mask";
  EXPECT_GE(first.layer_textures_completed, 1U) << "the faded frame's layer";
  EXPECT_EQ(frame(outline_at(0, 0)).redrawn, 1U) << "a layer was rendered for the first picture";
  for (int i = 1; i <= 4; ++i) {
    const FrameStats stats = frame(outline_at(float(i) * 20, 10));
    EXPECT_EQ(stats.redrawn, 0U);
    EXPECT_EQ(stats.shadow_masks_rendered, 0U);
    EXPECT_EQ(stats.layer_textures_completed, 0U);
  }
  const std::vector<std::uint8_t> reused = pixels();

  // The same view drawn whole finds every texture still there.
  forget_retained_canvas();
  const FrameStats whole = frame(outline_at(80, 10));
  EXPECT_EQ(whole.redrawn, 1U);
  EXPECT_EQ(whole.shadow_masks_rendered, 0U);
  EXPECT_EQ(whole.layer_textures_completed, 0U);
  EXPECT_EQ(whole.missing_textures, 0U);
  EXPECT_EQ(differing(reused, pixels()), 0U);
  EXPECT_EQ(frame(outline_at(80, 10)).redrawn, 0U) << "nothing was rendered: the picture is kept at once";
}

TEST_F(ReuseFrame, TheNeededImagesAreThoseOfTheViewShownNow) {
  const domain::AssetId left = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId right = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  SceneFixture fixture;
  for (const auto& [asset, x] : {std::pair{left, 10.0F}, std::pair{right, 600.0F}}) {
    domain::Node picture = scene_draw::testing::frame(40, 40);
    picture.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
    fixture.add(at(picture, x, 10));
  }
  scene_ = document_.add_scene(fixture.scene);
  using Assets = std::set<domain::AssetId>;

  EXPECT_EQ(frame(outline_at(0, 0)).redrawn, 1U);
  EXPECT_EQ(gpu_->needed_assets(), Assets{left});
  EXPECT_EQ(frame(outline_at(30, 0)).redrawn, 0U);
  EXPECT_EQ(gpu_->needed_assets(), Assets{left}) << "the kept picture's";
  camera_.center.x += 590;
  EXPECT_EQ(frame(outline_at(30, 0)).redrawn, 1U);
  EXPECT_EQ(gpu_->needed_assets(), Assets{right}) << "what went out of view is no longer needed";
}

TEST_F(ReuseFrame, TileWorkStillOwedGoesOnWhileThePictureIsKept) {
  // Enough small frames in view to switch tiling on.
  SceneFixture fixture;
  for (int i = 0; i < 4500; ++i) {
    fixture.add(at(scene_draw::testing::frame(2.5F, 2.0F, {float(i % 5) / 5.0F, 0.5F, 0.4F, 1}),
                   float(i % 90) * 2.8F + 0.3F, float(i / 90) * 3.7F + 0.2F));
  }
  scene_ = document_.add_scene(fixture.scene);
  const selection::OverlayStack stack = outline_at(20, 20);
  const FrameStats first = frame(stack);
  EXPECT_EQ(first.redrawn, 1U);
  ASSERT_TRUE(gpu_->canvas_tiles().auto_on());
  EXPECT_TRUE(gpu_->canvas_tiles().tiles().empty());
  EXPECT_GE(gpu_->canvas_tiles().pending(), 1U) << "tiling is on: tile work is owed";
  const std::vector<std::uint8_t> drawn = pixels();

  std::size_t reuse_frames = 0;
  for (int i = 0; i < 8 && gpu_->canvas_tiles().pending() > 0; ++i) {
    EXPECT_EQ(frame(stack).redrawn, 0U);
    reuse_frames += 1;
  }
  EXPECT_GE(reuse_frames, 1U);
  EXPECT_EQ(gpu_->canvas_tiles().pending(), 0U) << "the owed work was done";
  EXPECT_FALSE(gpu_->canvas_tiles().tiles().empty());
  EXPECT_EQ(differing(pixels(), drawn), 0U) << "tile work leaves the kept picture alone";
  const std::optional<TilePlan> plan = gpu_->canvas_tiles().plan(camera_);
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(live_tiles(gpu_->canvas_tiles(), *plan).empty()) << "every visible tile was rendered";

  // The view drawn again whole is composited from those tiles.
  forget_retained_canvas();
  const FrameStats tiled = frame(stack);
  EXPECT_EQ(tiled.redrawn, 1U);
  EXPECT_EQ(tiled.visited, 0U) << "nothing drawn live";
}


TEST_F(ReuseFrame, APanMovesTheCanvasLayersTexturesInsteadOfRenderingThem) {
  SceneFixture fixture;
  domain::Node faded = scene_draw::testing::frame(180, 60, {0, 0, 1, 1});
  faded.opacity = 0.5F;
  // Across the view's left edge: its texture holds only the part in view,
  // which a pan changes.
  const domain::NodeId faded_id = fixture.add(at(faded, -50, 40));
  fixture.add(at(scene_draw::testing::frame(30, 30, {1, 1, 0, 1}), 60, 10), faded_id);
  scene_ = document_.add_scene(fixture.scene);

  EXPECT_GE(frame(outline_at(0, 0)).layer_textures_completed, 1U);
  // Whole pixels: the canvas draws on whole pixels of the zoomed scene.
  camera_.center.x += 3.0F;
  const FrameStats panned = frame(outline_at(0, 0));
  EXPECT_EQ(panned.redrawn, 1U);
  EXPECT_EQ(panned.layer_textures_completed, 0U);
  EXPECT_EQ(frame_counters().moved_target_reuses, 1U);
  // A zoom renders the layer again.
  camera_.zoom = 1.5F;
  EXPECT_GE(frame(outline_at(0, 0)).layer_textures_completed, 1U);
}
// A frame of another kind draws into the multisampled target, or the
// targets are made again: the canvas frame after it has no last picture to
// draw its damage over and is drawn whole.
TEST_F(ReuseFrame, AnotherUseOfTheTargetLeavesNoPictureToDrawTheDamageOver) {
  page();
  // Covers the whole target, so that a picture wrongly taken as the last
  // one shows.
  selection::OverlayStack cover;
  scene_draw::QuadDraw all;
  all.axes = {1, 0, 0, 1};
  all.place = {-1000, -1000, 4000, 4000};
  all.color = {0.9F, 0.9F, 0.1F, 1.0F};
  cover.layers[2].quads.push_back(all);
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const std::vector<Case> cases = {
      {"the empty canvas", [&] { ASSERT_TRUE(gpu_->render_empty_canvas(camera_, cover, out_)); }},
      {"a playback frame",
       [&] { ASSERT_TRUE(gpu_->render_playback_list(document_, scene_draw::DrawList{}, camera_, cover, meshes_, out_)); }},
      {"a resize",
       [&] {
         gpu_->resize(kWidth + 8, kHeight);
         gpu_->resize(kWidth, kHeight);
       }},
      {"memory pressure", [] { platform::raise_memory_pressure(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame(outline_at(20, 20));
    const std::uint64_t damage_frames = gpu_->damage_frames();
    EXPECT_EQ(frame(outline_at(30, 20)).redrawn, 0U);
    EXPECT_EQ(gpu_->damage_frames(), damage_frames + 1) << "only the outline changed";
    c.between();
    frame(outline_at(35, 20));
    EXPECT_EQ(gpu_->damage_frames(), damage_frames + 1) << "drawn whole";
    const std::vector<std::uint8_t> after = pixels();
    forget_retained_canvas();
    frame(outline_at(35, 20));
    EXPECT_EQ(differing(after, pixels()), 0U);
  }
}

// A pan at the same zoom moves the retained canvas by the whole pixels the
// canvas camera moved (it lies on whole pixels, so a pan by fractions moves
// it by whole ones too) and draws only what the move uncovered; the frame
// shows the pixels of the view drawn whole with every cache emptied. A pan
// during which a node's shadow changed draws the canvas again, rendering
// only that shadow's mask.
TEST_F(ReuseFrame, APanMovesTheRetainedCanvasAndShowsThePixelsOfTheViewDrawnWhole) {
  SceneFixture fixture;
  // Cards with drop shadows and titles, some across the view's edges, and a
  // faded frame (a layer).
  std::vector<domain::NodeId> cards;
  for (int i = 0; i < 8; ++i) {
    domain::Node card = scene_draw::testing::frame(60, 44, {0.95F, 0.95F, 0.97F, 1});
    card.effects.push_back(scene_draw::testing::drop_shadow({0, 4}, 6, 0));
    cards.push_back(fixture.add(at(card, -30.0F + float(i % 4) * 75.5F, 10.25F + float(i / 4) * 80.0F)));
    fixture.add(at(scene_draw::testing::text("Card", 12), 6, 8), cards.back());
  }
  domain::Node faded = scene_draw::testing::frame(50, 40, {0.2F, 0.3F, 0.9F, 1});
  faded.opacity = 0.5F;
  fixture.add(at(faded, 100.5F, 60.25F));
  scene_ = document_.add_scene(fixture.scene);
  const base::Vec2 home = camera_.center;

  struct Case {
    const char* name;
    base::Vec2 by;  // scene units at zoom 1
    bool reshadow;  // the last card's shadow changes with the pan
  };
  const Case cases[] = {
      {"whole pixels to the right", {7, 0}, false},
      {"whole pixels up and to the left", {-5, -9}, false},
      {"fractions of a pixel", {2.4F, -1.7F}, false},
      {"less than a pixel", {0.3F, 0.2F}, false},
      {"most of the view", {230, 40}, false},
      {"a shadow changed during the pan", {6, 3}, true},
  };
  const selection::OverlayStack stack = outline_at(40, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera_.center = home;
    forget_retained_canvas();
    // The first frame renders the layer, so the second keeps its picture.
    frame(stack);
    frame(stack);
    const std::uint64_t shifted = gpu_->shifted_canvas_frames();
    camera_.center = home + c.by;
    if (c.reshadow) {
      ASSERT_TRUE(document_.scene_mut(scene_)->edit_node(cards.back(), [](domain::Node& n) {
        n.effects.front() = scene_draw::testing::drop_shadow({3, 6}, 9, 2);
      }));
    }
    const FrameStats moved = frame(stack);
    EXPECT_EQ(moved.redrawn, 1U);
    EXPECT_EQ(gpu_->shifted_canvas_frames(), shifted + (c.reshadow ? 0 : 1));
    // Shadow masks lie in scene units: only the changed one is rendered
    // and blurred again.
    EXPECT_EQ(moved.shadow_masks_rendered, c.reshadow ? 1U : 0U);
    EXPECT_EQ(moved.blur_passes, c.reshadow ? 2U : 0U);
    const std::vector<std::uint8_t> panned = pixels();
    platform::raise_memory_pressure();
    forget_retained_canvas();
    frame(stack);
    EXPECT_EQ(differing(panned, pixels(), 2), 0U);
  }
}

TEST_F(ReuseFrame, CanvasMemoryMadeAheadChangesNoFrameAndWhatNoRendererTookGoesWithTheFirstCompleteOne) {
  SceneFixture fixture;
  // Titled cards with drop shadows and a faded frame (a layer).
  for (int i = 0; i < 4; ++i) {
    domain::Node card = scene_draw::testing::frame(60, 44, {0.95F, 0.95F, 0.97F, 1});
    card.effects.push_back(scene_draw::testing::drop_shadow({0, 4}, 6, 0));
    const domain::NodeId id = fixture.add(at(card, 10.0F + float(i % 2) * 90.5F, 12.25F + float(i / 2) * 80.0F));
    fixture.add(at(scene_draw::testing::text("Card", 12), 6, 8), id);
  }
  domain::Node faded = scene_draw::testing::frame(50, 40, {0.2F, 0.3F, 0.9F, 1});
  faded.opacity = 0.5F;
  fixture.add(at(faded, 100.5F, 60.25F));
  scene_ = document_.add_scene(fixture.scene);

  auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight);
  ASSERT_TRUE(made.has_value()) << made.error().message();
  Gpu fresh = std::move(*made);
  const gpu::Texture fresh_out = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  gpu_->prepare_canvas_memory();
  const std::size_t ahead = gpu_->atlas_pages_ahead();
  EXPECT_GT(ahead, 0U);

  // The first frame renders the shadows and the layer, the second keeps its
  // picture, the pans move the retained canvas.
  const selection::OverlayStack stack = outline_at(40, 30);
  const base::Vec2 home = camera_.center;
  const std::pair<const char*, base::Vec2> steps[] = {
      {"first", home}, {"kept", home}, {"panned", home + base::Vec2{7, -3}}, {"panned back", home}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& [name, center] = steps[i];
    SCOPED_TRACE(name);
    camera_.center = center;
    const FrameStats drawn = frame(stack);
    const std::vector<std::uint8_t> ours = pixels();
    auto theirs = fresh.render(document_, scene_, camera_, stack, meshes_, fresh_out);
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(drawn.redrawn, theirs->redrawn);
    auto wanted = read_back_texture(device(), queue(), fresh_out);
    ASSERT_TRUE(wanted.has_value());
    EXPECT_EQ(differing(ours, *wanted), 0U);
    // The canvas's texts took a page made ahead.
    if (i == 0) {
      EXPECT_LT(gpu_->atlas_pages_ahead(), ahead);
    }
  }
  EXPECT_EQ(gpu_->atlas_pages_ahead(), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
