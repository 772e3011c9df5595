// What each kind of frame reports, on lavapipe: the canvas frame, the frame
// that keeps its canvas, the prototype playback frame, the empty canvas and
// the 3D frame, drawn one after another over one scene and one overlay
// stack, so that no kind reports what another left in the renderers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 96;

// The tests compare these strings instead of the structs, so that a mismatch shows the differing
// count by name. A field added to `FrameStats` has to be added here too, or a wrong value in it
// goes unnoticed.
std::string describe(const FrameStats& s) {
  return fmt::format(
      "gpu_ms {} redrawn {} frames {} offscreen {} reserved {} {} {} quads {} glyphs {} path_tris {} mesh_tris {} "
      "instances {} ready_layers {} missing {} excess {} scene_textures {} layers {} shadow_masks {} "
      "ready_shadows {} blurs {} visited {} culled {} simplified {}",
      s.gpu_ms ? fmt::format("{}", *s.gpu_ms) : "none", s.redrawn, s.frames, s.offscreen_lists, s.reserved_a,
      s.reserved_b, s.reserved_c, s.quads, s.glyphs, s.path_tris, s.mesh_tris, s.instances, s.ready_layers,
      s.missing_textures, s.budget_excess, s.scene_textures_rendered, s.layer_textures_completed,
      s.shadow_masks_rendered, s.ready_shadows, s.blur_passes, s.visited, s.culled, s.simplified);
}

// One subpath with one solid fill: three points count as one triangle in the expectations below,
// four as two.
domain::Path filled(std::vector<base::Vec2> points) {
  domain::Path path;
  path.subpaths = {domain::Subpath::polyline(points, true)};
  path.fill = domain::Paint::one({0.9F, 0.6F, 0.1F, 1.0F});
  return path;
}

// Two quads, and a recorded list holding one filled square: the overlay
// pass draws its two triangles.
selection::OverlayStack two_quads_and_a_square() {
  selection::OverlayStack stack;
  scene_draw::QuadDraw q;
  q.axes = {1, 0, 0, 1};
  q.place = {20.0F, 20.0F, 50.0F, 30.0F};
  q.color = {0.1F, 0.5F, 1.0F, 1.0F};
  q.stroke_width = 1.5F;
  // Pushed by copy, so `q` can be changed and pushed again; the second quad keeps the axes and
  // colour of the first.
  stack.layers[0].quads.push_back(q);
  q.place = {24.0F, 54.0F, 20.0F, 8.0F};
  q.stroke_width = 0.0F;
  stack.layers[5].quads.push_back(q);
  scene_draw::DrawList recorded;
  recorded.push_path(scene_draw::PathDraw::chrome({}, filled({{90, 10}, {110, 10}, {110, 30}, {90, 30}})));
  // The list carries the same view as the tests' camera, with (64, 48) the middle of the 128 by 96
  // target, so the square from 90 to 110 across and 10 to 30 down lies inside it.
  stack.layers[3].recorded.push_back(
      {base::Shared<scene_draw::DrawList>(std::move(recorded)), {{64, 48}, {float(kWidth), float(kHeight)}, 1.0F}});
  return stack;
}

domain::Scene three_d() {
  // The scene is made the ordinary way and then rebuilt from its own parts with only the kind
  // replaced. `render_3d` answers empty stats for any other kind, which would fail the 3D rows.
  const domain::Scene made = domain::Scene::new_with_root("Object", {domain::SceneCamera::Orthographic{}});
  return domain::Scene(made.id(), made.name(), domain::SceneKind::ThreeD, made.camera(), made.prototype_device(),
                       made.root(), made.nodes());
}

// Holds one headless `Gpu` and one offscreen target per test; the frames of a test share them,
// which is what lets a count left over from one kind show up in the next.
class FrameStatsByKind : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the adapter, device and queue used below are its own.
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight);
    // A fatal failure here keeps the test body from running, so the bodies may dereference `gpu_`
    // unchecked.
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu_.emplace(std::move(*made));
    out_ = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
  }

  void TearDown() override {
    // The `Gpu` and its target are destroyed after this function, so the device has to be done
    // with their work before the base class takes its part down.
    wait_idle();
    GpuTest::TearDown();
  }

  // Empty until `SetUp` has a device to build it from.
  std::optional<Gpu> gpu_;
  gpu::Texture out_;
  import::ImportedMeshes meshes_;
};

// The expected numbers are written out by hand, except the walk's counters, which come from
// collecting the same scene with the same camera.
TEST_F(FrameStatsByKind, EachKindReportsItsOwnCounts) {
  // Three frames, a filled triangle and a two-letter text.
  SceneFixture fixture;
  // The frames stay inside the target, the lowest ending at 70 + 20 = 90 of 96 rows, so each of
  // them gives a quad.
  fixture.add(at(scene_draw::testing::frame(30, 20, {0.8F, 0.2F, 0.2F, 1}), 8, 8));
  fixture.add(at(scene_draw::testing::frame(30, 20, {0.2F, 0.7F, 0.3F, 1}), 8, 40));
  fixture.add(at(scene_draw::testing::frame(30, 20, {0.2F, 0.3F, 0.8F, 1}), 8, 70));
  fixture.add(at(scene_draw::new_node_owned_name("Path", domain::NodeData{filled({{60, 60}, {90, 60}, {75, 85}})}),
                 0, 0));
  fixture.add(at(scene_draw::testing::text("Hi", 14), 60, 10));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId page = document.add_scene(fixture.scene);
  const domain::SceneId space = document.add_scene(three_d());
  const camera::Camera2d camera{{64, 48}, {float(kWidth), float(kHeight)}, 1.0F};
  camera::Camera3d orbit;
  orbit.width = kWidth;
  orbit.height = kHeight;
  const selection::OverlayStack stack = two_quads_and_a_square();
  // The empty canvas and the 3D frame expect exactly these quads, so a changed stack stops the
  // test here instead of failing their rows.
  ASSERT_EQ(stack.quad_count(), 2U);
  // Serves twice: as the source of the expected counters and as the input of the playback row.
  const scene_draw::DrawList list = scene_draw::collect(fixture.scene, camera);
  ASSERT_EQ(list.quads.size(), 3U);

  // The scene: its list's 3 quads and counters, its 2 glyphs and its
  // triangle. The overlays' square is counted by the 3D frame alone.
  FrameStats scene;
  // `gpu_ms` stays unset in every row, because a `Gpu` without a surface has no frame timer.
  scene.redrawn = 1;
  scene.frames = 1;
  scene.quads = 3;
  scene.glyphs = 2;
  scene.path_tris = 1;
  scene.visited = list.visited;
  scene.culled = list.culled;
  scene.simplified = list.simplified;
  // Copied once `scene` is complete: a kept canvas reports the same counts and still counts as a
  // frame, only not as redrawn.
  FrameStats kept = scene;
  kept.redrawn = 0;
  // With no scene drawn, only the overlays' two quads are counted, and neither `redrawn` nor
  // `frames` moves.
  FrameStats empty;
  empty.quads = 2;
  // Both quads and both triangles come from the overlay stack; the 3D scene holds no mesh, so
  // `mesh_tris` stays 0.
  FrameStats space_frame;
  space_frame.redrawn = 1;
  space_frame.frames = 1;
  space_frame.quads = 2;
  space_frame.path_tris = 2;

  struct Row {
    const char* kind;
    std::function<std::expected<FrameStats, GpuError>()> render;
    FrameStats want;
  };
  const auto canvas = [&] { return gpu_->render(document, page, camera, stack, meshes_, out_); };
  // The order matters: the kept row repeats the call of the row before it with nothing changed,
  // and any frame put between the two could make it redraw. The 3D row comes after frames with
  // text and must still report 0 glyphs.
  const std::vector<Row> rows = {
      {"canvas", canvas, scene},
      {"kept canvas", canvas, kept},
      {"playback", [&] { return gpu_->render_playback_list(document, list, camera, stack, meshes_, out_); }, scene},
      {"empty canvas", [&] { return gpu_->render_empty_canvas(camera, stack, out_); }, empty},
      {"3D", [&] { return gpu_->render_3d(document, space, orbit, camera, stack, meshes_, out_); }, space_frame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const std::expected<FrameStats, GpuError> got = row.render();
    // Ends the test instead of going on, since later rows build on the state earlier ones leave.
    ASSERT_TRUE(got.has_value()) << got.error().message();
    EXPECT_EQ(describe(*got), describe(row.want));
  }
}

TEST_F(FrameStatsByKind, EveryFrameThatDrawsTracesTheTextureCachesFrameNumber) {
  // A frame that keeps its canvas draws no scene and traces nothing.
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(30, 20, {0.8F, 0.2F, 0.2F, 1}), 8, 8));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId page = document.add_scene(fixture.scene);
  const domain::SceneId space = document.add_scene(three_d());
  const camera::Camera2d camera{{64, 48}, {float(kWidth), float(kHeight)}, 1.0F};
  camera::Camera3d orbit;
  orbit.width = kWidth;
  orbit.height = kHeight;
  const selection::OverlayStack stack = two_quads_and_a_square();
  const scene_draw::DrawList list = scene_draw::collect(fixture.scene, camera);

  struct Row {
    const char* kind;
    std::function<std::expected<FrameStats, GpuError>()> render;
    bool traced;
  };
  const auto canvas = [&] { return gpu_->render(document, page, camera, stack, meshes_, out_); };
  const std::vector<Row> rows = {
      {"canvas", canvas, true},
      {"kept canvas", canvas, false},
      {"playback", [&] { return gpu_->render_playback_list(document, list, camera, stack, meshes_, out_); }, true},
      {"empty canvas", [&] { return gpu_->render_empty_canvas(camera, stack, out_); }, true},
      {"3D", [&] { return gpu_->render_3d(document, space, orbit, camera, stack, meshes_, out_); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    std::vector<std::string> traced;
    {
      // The capture lives for one row only, so the lines of one frame are never counted for the
      // next.
      const testing::LogCapture log(spdlog::level::trace);
      const std::expected<FrameStats, GpuError> got = row.render();
      ASSERT_TRUE(got.has_value()) << got.error().message();
      for (const std::string& line : log.messages()) {
        // Cuts at the line break if there is one; without it `find` gives `npos` and the whole
        // line is kept.
        if (line.starts_with("render frame")) traced.push_back(line.substr(0, line.find('\n')));
      }
    }
    std::vector<std::string> want;
    // Read after the frame, so this also checks that the cache's number has not moved on since the
    // trace was written.
    if (row.traced) want.push_back(fmt::format("render frame frame={}", gpu_->canvas_renderers().textures->frame()));
    // Comparing whole vectors also catches a frame that traces twice, or a kept one that traces at
    // all.
    EXPECT_EQ(traced, want);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
