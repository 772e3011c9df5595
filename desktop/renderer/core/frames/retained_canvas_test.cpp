// The retained canvas on lavapipe: a large scene drawn from tiles, one node
// moved, and the frame that redraws only the live rectangles over the
// retained canvas against the same view drawn whole.

#include "renderer/core/frames/retained_canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/text/shaper.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {

struct Gpu::DamageTesting {
  static void forget_last_picture(Gpu& gpu) { gpu.kept_frame_.reset(); }
};

namespace FLORN_UNIT {

using scene_draw::testing::at;

constexpr std::uint32_t kWidth = 512;
constexpr std::uint32_t kHeight = 384;

class RetainedCanvasFrame : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu_.emplace(std::move(*made));
    out_ = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;

    // 6000 small frames, all in view: enough drawn nodes to tile.
    scene_draw::testing::SceneFixture fixture;
    for (int i = 0; i < 6000; ++i) {
      const domain::Rgba fill{float(i % 7) / 7.0F, 0.4F, float(i % 3) / 3.0F, i % 5 == 0 ? 0.6F : 1.0F};
      const domain::NodeId id = fixture.add(
          at(scene_draw::testing::frame(8.5F, 7.25F, fill), float(i % 100) * 10.0F + 0.3F, float(i / 100) * 10.0F + 0.6F));
      if (i == 2550) moved_ = id;
    }
    scene_ = document_.add_scene(fixture.scene);
    camera_.zoom = 0.5F;
    camera_.viewport = {float(kWidth), float(kHeight)};
    camera_.center = {500.3F, 300.2F};
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  // A selection-like outline over the moved node, so that the overlays
  // cross the redrawn rectangle's content.
  selection::OverlayStack overlays() const {
    selection::OverlayStack stack;
    const domain::Node* node = document_.scene(scene_)->node(moved_);
    scene_draw::QuadDraw q;
    q.axes = {1, 0, 0, 1};
    q.place = {node->transform.translation.x - 1.3F, node->transform.translation.y - 1.1F, 11.0F, 9.5F};
    q.color = {0.1F, 0.5F, 1.0F, 1.0F};
    q.stroke_width = 1.5F;
    stack.layers[0].quads.push_back(q);
    return stack;
  }

  std::vector<std::uint8_t> frame() {
    auto stats = gpu_->render(document_, scene_, camera_, overlays(), meshes_, out_);
    EXPECT_TRUE(stats.has_value());
    auto pixels = read_back_texture(device(), queue(), out_);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  }

  void move_by(float dx) {
    ASSERT_TRUE(document_.scene_mut(scene_)->edit_node(moved_, [&](domain::Node& n) {
      n.transform.translation.x += dx;
    }));
  }

  // Frames until tiling is on and every visible tile is cached (the frames
  // that keep the first picture render them), then one frame composited
  // whole from the tiles, whose picture the retained canvas keeps.
  void fill_tiles() {
    for (int i = 0; i < 16; ++i) frame();
    ASSERT_TRUE(gpu_->canvas_tiles().auto_on());
    ASSERT_EQ(gpu_->canvas_tiles().pending(), 0U);
    forget_retained_canvas();
    frame();
    ASSERT_TRUE(gpu_->canvas_key().has_value());
  }

  // Drops what the retained canvas shows without touching the tiles.
  void forget_retained_canvas() {
    gpu_->set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu_->set_text_preview(std::nullopt);
  }

  static std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance,
                               int* worst = nullptr) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4) {
      int d = 0;
      for (std::size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
      if (worst != nullptr) *worst = std::max(*worst, d);
      if (d > tolerance) ++n;
    }
    return n;
  }

  std::optional<Gpu> gpu_;
  gpu::Texture out_;
  domain::Document document_ = domain::Document::untitled();
  domain::SceneId scene_;
  domain::NodeId moved_;
  camera::Camera2d camera_;
  import::ImportedMeshes meshes_;
};

TEST_F(RetainedCanvasFrame, AMovedNodeRedrawsOnlyItsRectanglesWithThePixelsOfAWholeFrame) {
  platform::raise_memory_pressure();
  fill_tiles();

  const std::uint64_t partial = gpu_->partial_canvas_frames();
  std::vector<std::uint8_t> moved;
  for (float dx : {3.0F, -3.0F, 3.0F}) {  // the retained canvas over several edits
    move_by(dx);
    moved = frame();
  }
  EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 3) << "each edit drew over the retained canvas";

  // The same view drawn whole from the same tiles.
  forget_retained_canvas();
  const std::vector<std::uint8_t> whole = frame();
  EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 3);
  int worst = 0;
  EXPECT_EQ(differing(moved, whole, 0, &worst), 0U) << "largest difference " << worst;

  // And drawn without tiles at all (every renderer cache emptied first):
  // a tile composited over the dot grid rounds its edge pixels at most one
  // step away from drawing straight onto it, the whole tiled frame as much
  // as the one over the retained canvas.
  platform::raise_memory_pressure();
  const std::vector<std::uint8_t> redrawn = frame();
  worst = 0;
  EXPECT_EQ(differing(moved, redrawn, 1, &worst), 0U) << "largest difference " << worst;
  EXPECT_EQ(differing(moved, redrawn, 0), differing(whole, redrawn, 0));
}

// A node whose shadow reaches past its bounds: its edits redraw the whole
// live rectangles, with the pixels of a whole frame.
TEST_F(RetainedCanvasFrame, AMovedNodeWithAShadowHasThePixelsOfAWholeFrame) {
  ASSERT_TRUE(document_.scene_mut(scene_)->edit_node(moved_, [&](domain::Node& n) {
    n.effects.push_back(scene_draw::testing::drop_shadow({3, 2}, 4, 1));
  }));
  platform::raise_memory_pressure();
  fill_tiles();
  std::vector<std::uint8_t> moved;
  for (float dx : {3.0F, -3.0F, 3.0F}) {
    move_by(dx);
    moved = frame();
  }
  forget_retained_canvas();
  int worst = 0;
  EXPECT_EQ(differing(moved, frame(), 0, &worst), 0U) << "largest difference " << worst;
}

TEST_F(RetainedCanvasFrame, CopyingItIntoRectanglesLeavesEverySampleOutsideThemAsItWas) {
  // The frames' edges off the pixel grid leave many pixels whose samples
  // differ. A copy into narrow rectangles must not reach a sample of the
  // pixels beside them: theirs would then resolve to another colour.
  frame();
  const gpu::Texture& samples = gpu_->targets().msaa_colour;
  gpu::SurfaceConfiguration configuration;
  configuration.format = samples.format();
  configuration.width = kWidth;
  configuration.height = kHeight;
  auto copy = RetainedCanvas::make_copy(device(), configuration.format);
  ASSERT_TRUE(copy.has_value()) << copy.error().message();
  auto kept = RetainedCanvas::create(device(), configuration, *copy);
  auto probe = RetainedCanvas::create(device(), configuration, *copy);
  ASSERT_TRUE(kept.has_value() && probe.has_value());
  const auto resolved = [&] {
    gpu::CommandEncoder encoder = device().create_command_encoder("probe resolve");
    probe->resolve(encoder, samples, true);
    queue().submit({encoder.finish()});
    auto pixels = read_back_texture(device(), queue(), probe->texture());
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  };
  const std::vector<std::uint8_t> before = resolved();
  std::vector<ScissorRect> rects;
  for (std::uint32_t x = 7; x + 3 < kWidth; x += 11) rects.push_back({x, 5, 3, 200});
  rects.push_back({0, 250, kWidth, 4});
  gpu::CommandEncoder encoder = device().create_command_encoder("copy back");
  Staging staging;
  kept->resolve(encoder, samples, true);
  kept->reuse_samples(device(), UploadTarget(queue(), device(), encoder, staging), encoder, samples, rects);
  submit_with_staging(queue(), staging, std::move(encoder));
  const std::vector<std::uint8_t> after = resolved();
  ASSERT_EQ(before.size(), after.size());
  const auto inside = [&](std::uint32_t x, std::uint32_t y) {
    return std::ranges::any_of(rects, [&](const ScissorRect& r) {
      return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
  };
  std::size_t changed = 0;
  std::size_t mixed = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
      const bool same = std::equal(before.begin() + std::ptrdiff_t(i), before.begin() + std::ptrdiff_t(i + 4),
                                   after.begin() + std::ptrdiff_t(i));
      if (!inside(x, y)) changed += same ? 0 : 1;
    }
  }
  // The copied pixels hold the resolved picture in every sample: it
  // resolves to what the samples did (the copy covered them whole).
  for (const ScissorRect& r : rects) {
    for (std::uint32_t x = r.x; x < r.x + r.width; ++x) {
      const std::size_t i = (std::size_t{r.y + 1} * kWidth + x) * 4;
      mixed += std::abs(int(before[i]) - int(after[i])) > 1 ? 1 : 0;
    }
  }
  EXPECT_EQ(changed, 0U);
  EXPECT_EQ(mixed, 0U);
}

TEST_F(RetainedCanvasFrame, ItsCopyPipelineIsBuiltAheadWithTheRenderersOthersAndKeptAcrossAResize) {
  // What the first screen's thread builds while it shows: the first canvas
  // frame (and the first after the window grows) then compiles no copy.
  (void)device().build_pipelines_ahead(gpu_->canvas_format(), [] { return true; });
  testing::LogCapture log;
  frame();
  gpu_->resize(kWidth + 64, kHeight + 32);
  camera_.viewport = {float(kWidth + 64), float(kHeight + 32)};
  out_ = testing::OffscreenTarget::create(device(), kWidth + 64, kHeight + 32).resolve;
  frame();
  EXPECT_EQ(log.count("render pipeline compiled label=\"retained canvas copy\""), 0);
}

TEST_F(RetainedCanvasFrame, AnotherViewOrACacheChangeDrawsTheWholeCanvas) {
  platform::raise_memory_pressure();
  fill_tiles();
  const std::uint64_t partial = gpu_->partial_canvas_frames();
  auto drawn = gpu_->render_canvas(document_, scene_, camera_, overlays(), meshes_, out_);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(drawn->redrawn, 1U);
  EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 1) << "nothing changed: over the retained canvas";

  camera_.center.x += 7.0F;
  const std::vector<std::uint8_t> panned = frame();
  EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 1) << "a pan draws whole";
  forget_retained_canvas();
  EXPECT_EQ(differing(panned, frame(), 0), 0U);

  gpu_->set_grid_style(GridStyle{20.0f, 1.0f, {0x30, 0x17, 0x17}, {0x40, 0x40, 0x40}});
  frame();
  EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 1) << "a new grid style draws whole";
}

// A docked panel whose recorded list holds one group-opacity layer, as the
// panels' chrome lists do.
selection::RecordedOverlay panel_with_layer(std::array<float, 4> color, float clip_height = float(kHeight)) {
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {10, 10, 60, 40};
  q.color = color;
  scene_draw::DrawList content;
  content.push_quad(q);
  scene_draw::LayerDraw layer;
  layer.id = {7};
  layer.rect = {10, 10, 70, 50};
  layer.content = base::Shared<scene_draw::DrawList>(std::move(content));
  layer.opacity = 0.5F;
  scene_draw::DrawList list;
  list.push_layer(std::move(layer));
  selection::RecordedOverlay panel;
  panel.list = base::Shared<scene_draw::DrawList>(std::move(list));
  panel.camera.center = {float(kWidth) / 2, float(kHeight) / 2};
  panel.camera.viewport = {float(kWidth), float(kHeight)};
  panel.camera.zoom = 1.0F;
  panel.clip = {0, 0, 120, clip_height};
  return panel;
}

TEST_F(RetainedCanvasFrame, APanelLayerIsRenderedAgainOnlyWhenItsContentChanges) {
  selection::OverlayStack stack = overlays();
  stack.layers[3].recorded.push_back(panel_with_layer({0.2F, 0.6F, 0.3F, 1.0F}));
  const auto layer_renders = [&] {
    auto stats = gpu_->render(document_, scene_, camera_, stack, meshes_, out_);
    EXPECT_TRUE(stats.has_value());
    return stats ? stats->layer_textures_completed : ~std::uint64_t{0};
  };
  EXPECT_EQ(layer_renders(), 1U) << "first sight";
  EXPECT_EQ(layer_renders(), 0U) << "nothing changed";
  move_by(3.0F);
  EXPECT_EQ(layer_renders(), 0U) << "a node moved on the canvas; the panel shows the same";
  stack.layers[3].recorded.back() = panel_with_layer({0.2F, 0.6F, 0.3F, 1.0F});
  EXPECT_EQ(layer_renders(), 0U) << "the panel rebuilt its list with the same content";
  stack.layers[3].recorded.back() = panel_with_layer({0.9F, 0.1F, 0.3F, 1.0F});
  EXPECT_EQ(layer_renders(), 1U) << "the panel's content changed";
  EXPECT_EQ(layer_renders(), 0U);
}

// A docked panel of plain quads: a backdrop and a row of `count` swatches.
selection::RecordedOverlay plain_panel(float x, int count, float height = float(kHeight)) {
  scene_draw::DrawList list;
  scene_draw::QuadDraw back;
  back.axes = {1, 0, 0, 1};
  back.place = {x, 0, 60, height};
  back.color = {0.12F, 0.12F, 0.14F, 0.9F};
  list.push_quad(back);
  for (int i = 0; i < count; ++i) {
    scene_draw::QuadDraw swatch = back;
    swatch.place = {x + 6, 8 + float(i) * 14, 40.5F, 9.25F};
    swatch.color = {0.8F, float(i % 4) / 4.0F, 0.3F, 0.85F};
    swatch.radius = {3, 3, 3, 3};
    list.push_quad(swatch);
  }
  selection::RecordedOverlay panel;
  panel.list = base::Shared<scene_draw::DrawList>(std::move(list));
  panel.camera.center = {float(kWidth) / 2, float(kHeight) / 2};
  panel.camera.viewport = {float(kWidth), float(kHeight)};
  panel.camera.zoom = 1.0F;
  panel.clip = {x, 0, x + 60, height};
  return panel;
}

// Frames that start from the last finished picture and draw only their
// damage, each against the same frame drawn whole: a tiled edit under
// unchanged panels, an overlay alone moved, a panel's list changed and a
// panel moved, the node moved under a panel that covers it.
TEST_F(RetainedCanvasFrame, DamageFramesHaveThePixelsOfTheSameFrameDrawnWhole) {
  platform::raise_memory_pressure();
  // The outline with a name label over the node and a label that stays.
  const auto outline = [&] {
    selection::Overlay layer = overlays().layers[0];
    const domain::Node* node = document_.scene(scene_)->node(moved_);
    for (const auto& [text, at] : {std::pair{"Frame", base::Vec2{node->transform.translation.x, node->transform.translation.y - 14}},
                                   std::pair{"Page", base::Vec2{200, 400}}}) {
      scene_draw::TextDraw label;
      label.layout = std::make_shared<const text::ShapeRequest>(text::ShapeRequest::plain(text, "Inter", 12.0F));
      label.span_colors = {{0.9F, 0.9F, 0.9F, 1.0F}};
      label.position = at;
      layer.texts.push_back(std::move(label));
    }
    return layer;
  };
  selection::OverlayStack stack;
  stack.layers[0] = outline();
  stack.layers[3].recorded.push_back(plain_panel(440, 6));
  stack.layers[3].recorded.push_back(panel_with_layer({0.2F, 0.6F, 0.3F, 1.0F}, 40));
  const auto draw = [&] {
    auto stats = gpu_->render(document_, scene_, camera_, stack, meshes_, out_);
    EXPECT_TRUE(stats.has_value());
    auto pixels = read_back_texture(device(), queue(), out_);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  };
  for (int i = 0; i < 16; ++i) draw();
  ASSERT_TRUE(gpu_->canvas_tiles().auto_on());
  ASSERT_EQ(gpu_->canvas_tiles().pending(), 0U);
  forget_retained_canvas();
  draw();

  struct Step {
    const char* name;
    std::function<void()> change;
    bool partial_canvas;  // the canvas itself redrawn in rectangles
  };
  const std::vector<Step> steps = {
      {"a node moved under unchanged panels", [&] { move_by(3.0F); }, true},
      {"the node moved back, its outline and label with it",
       [&] {
         move_by(-3.0F);
         stack.layers[0] = outline();
       },
       true},
      {"the node and its label moved again",
       [&] {
         move_by(2.0F);
         stack.layers[0] = outline();
       },
       true},
      {"only the outline moved", [&] { stack.layers[0].quads[0].place[0] += 17.5F; }, false},
      {"a panel's list changed", [&] { stack.layers[3].recorded[0] = plain_panel(440, 9); }, false},
      {"a panel moved over the edited node",
       [&] {
         const domain::Node* node = document_.scene(scene_)->node(moved_);
         const float x = camera_.scene_to_screen({node->transform.translation.x, 0}).x - 30;
         stack.layers[3].recorded[0] = plain_panel(x, 9, 200);
       },
       false},
      {"the node moved under that panel", [&] { move_by(-2.0F); }, true},
      {"the layered panel changed its colour",
       [&] { stack.layers[3].recorded[1] = panel_with_layer({0.9F, 0.1F, 0.3F, 1.0F}, 40); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::uint64_t damage_frames = gpu_->damage_frames();
    const std::uint64_t partial = gpu_->partial_canvas_frames();
    const std::vector<std::uint8_t> damaged = draw();
    EXPECT_EQ(gpu_->damage_frames(), damage_frames + 1) << "drawn over the last picture";
    if (step.partial_canvas) {
      EXPECT_EQ(gpu_->partial_canvas_frames(), partial + 1);
    }
    // The same frame with no last picture: the whole canvas copied in and
    // every overlay drawn whole.
    Gpu::DamageTesting::forget_last_picture(*gpu_);
    const std::vector<std::uint8_t> whole = draw();
    EXPECT_EQ(gpu_->damage_frames(), damage_frames + 1) << "drawn whole";
    int worst = 0;
    EXPECT_EQ(differing(damaged, whole, 0, &worst), 0U) << "largest difference " << worst;
  }
  // The edits' canvas against the same view composited whole from tiles.
  const std::vector<std::uint8_t> last = draw();
  forget_retained_canvas();
  EXPECT_EQ(differing(last, draw(), 1), 0U) << "a tile composited rounds at most one step away from drawing live";
}

// Frames resolved into targets that take turns, as a swapchain's images
// do: each target takes only what changed since the frame it last received,
// and holds what the same frame resolved whole into a new target gives.
// A target written by something else in between is resolved whole again.
TEST_F(RetainedCanvasFrame, TargetsTakingTurnsHoldThePixelsOfTheFrameResolvedWhole) {
  platform::raise_memory_pressure();
  fill_tiles();
  std::vector<gpu::Texture> targets;
  for (int i = 0; i < 3; ++i) targets.push_back(testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve);
  selection::OverlayStack stack = overlays();
  const auto draw_into = [&](const gpu::Texture& target) {
    auto stats = gpu_->render(document_, scene_, camera_, stack, meshes_, target);
    EXPECT_TRUE(stats.has_value());
    auto pixels = read_back_texture(device(), queue(), target);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  };
  // Each target once, whole: none of them held anything.
  for (const gpu::Texture& t : targets) draw_into(t);

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"a node moved", [&] { move_by(3.0F); }},
      {"its outline followed", [&] { stack = overlays(); }},
      {"nothing changed", [] {}},
      {"the node moved back", [&] { move_by(-3.0F); }},
      {"an outline far away", [&] { stack.layers[0].quads.push_back(overlays().layers[0].quads[0]); stack.layers[0].quads.back().place[0] += 300; }},
      {"the node moved again", [&] { move_by(2.0F); }},
      {"its outline followed again", [&] { stack = overlays(); }},
  };
  std::size_t next = 0;
  const std::uint64_t partial = gpu_->partial_resolves();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::vector<std::uint8_t> turn = draw_into(targets[next++ % targets.size()]);
    // The same frame again into a target of its own: resolved whole.
    const std::uint64_t before = gpu_->partial_resolves();
    const std::vector<std::uint8_t> whole = draw_into(testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve);
    EXPECT_EQ(gpu_->partial_resolves(), before) << "a new target is resolved whole";
    int worst = 0;
    EXPECT_EQ(differing(turn, whole, 0, &worst), 0U) << "largest difference " << worst;
  }
  EXPECT_EQ(gpu_->partial_resolves(), partial + steps.size()) << "every turn resolved only what changed";

  // Another pass writes into the next target: it is resolved whole.
  const gpu::Texture& written = targets[next % targets.size()];
  gpu::CommandEncoder encoder = device().create_command_encoder("elsewhere");
  clear_target(encoder, *written.create_view(), 0xff00ff);
  queue().submit({encoder.finish()});
  const std::uint64_t before = gpu_->partial_resolves();
  const std::vector<std::uint8_t> after = draw_into(written);
  EXPECT_EQ(gpu_->partial_resolves(), before);
  EXPECT_EQ(differing(after, draw_into(testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve), 0), 0U);

  // And the last picture forgotten: every target's next frame draws whole,
  // with the same pixels.
  Gpu::DamageTesting::forget_last_picture(*gpu_);
  const std::vector<std::uint8_t> redrawn = draw_into(targets[0]);
  EXPECT_EQ(differing(redrawn, after, 0), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
