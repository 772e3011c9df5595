// The canvas frame's draw list across camera changes, on lavapipe: a pan or
// a zoom whose view stays inside the rect the list was collected for (the
// view grown by 5 %) and inside the zoom band its choices hold for keeps
// the list, draws the pixels a fresh redraw of that view gives, and after a
// pan keeps the prepared quad, path and clip buffers; a view past the rect
// or a zoom past the band collects the list again.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/geometry/testing/segment_builders.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 192;

// A filled triangle path.
domain::Node triangle(float size, domain::Rgba fill) {
  domain::Path path;
  domain::Subpath outline;
  outline.start = {0, 0};
  outline.segments = {domain::testing::line({size, 0}), domain::testing::line({size / 2, size})};
  outline.closed = true;
  path.subpaths = {outline};
  path.fill = {domain::Paint::one(fill)};
  return scene_draw::new_node_owned_name("Path", domain::NodeData{path});
}

class CanvasList : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), kWidth, kHeight);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu_.emplace(std::move(*made));
    out_ = testing::OffscreenTarget::create(device(), kWidth, kHeight).resolve;
    // Scene units map to screen pixels exactly: (x − 86) × 1.5 + 128.
    home_.zoom = 1.5F;
    home_.viewport = {float(kWidth), float(kHeight)};
    home_.center = {86, 64};
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  // Frames, one clipping on whole pixels (a scissor) and one with rounded
  // corners (the stencil), a path, a label, a note, and text small enough
  // at zoom 1.5 (1.875 pixels) to be drawn as bars: the band is the zoom
  // octave [1, 2) cut at 2 / 1.25 = 1.6, where the text would be glyphs.
  void page() {
    SceneFixture f;
    // A prompt note under the rest, its run button (which only the note
    // overlay draws) in view.
    domain::Note note;
    note.kind = domain::NoteKind::Prompt;
    note.text = "Make it blue";
    f.add(at(scene_draw::new_node_owned_name("Note", domain::NodeData{note}), -150, 40));
    const domain::NodeId square = f.add(at(scene_draw::testing::frame(90, 60, {0.8F, 0.2F, 0.2F, 1}), 10, 12));
    f.add(at(scene_draw::testing::frame(50, 50, {0.2F, 0.3F, 0.9F, 1}), 60, 30), square);
    domain::Node rounded = scene_draw::testing::frame(70, 70, {0.2F, 0.7F, 0.3F, 0.8F});
    rounded.data.get_if<domain::Frame>()->corner_radius = {12, 12, 12, 12};
    const domain::NodeId round = f.add(at(std::move(rounded), 110, 40));
    f.add(at(scene_draw::testing::frame(40, 40, {0.9F, 0.9F, 0.1F, 1}), -10, -10), round);
    f.add(at(triangle(40, {0.6F, 0.1F, 0.8F, 1}), 20, 76));
    f.add(at(scene_draw::testing::text("Canvas", 14, {1, 1, 1, 1}), 60, 85));
    f.add(at(scene_draw::testing::text("tiny text", 1.25F, {1, 1, 1, 1}), 120, 12));
    // Far off to the right: nothing there narrows the band.
    f.add(at(scene_draw::testing::frame(80, 80, {0.1F, 0.8F, 0.8F, 1}), 1040, 40));
    scene_ = document_.add_scene(f.scene);
  }

  std::vector<std::uint8_t> frame(const camera::Camera2d& camera) {
    auto stats = gpu_->render(document_, scene_, camera, {}, meshes_, out_);
    EXPECT_TRUE(stats.has_value());
    auto read = read_back_texture(device(), queue(), out_);
    EXPECT_TRUE(read.has_value());
    return read.value_or(std::vector<std::uint8_t>{});
  }

  // The same view drawn from scratch: the kept picture and list dropped.
  std::vector<std::uint8_t> fresh(const camera::Camera2d& camera) {
    gpu_->set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu_->set_text_preview(std::nullopt);
    const std::uint64_t collections = gpu_->canvas_collections();
    std::vector<std::uint8_t> drawn = frame(camera);
    EXPECT_EQ(gpu_->canvas_collections(), collections + 1) << "a fresh redraw collects";
    return drawn;
  }

  // Pixels whose channels differ by more than 2.
  static std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return ~std::size_t{0};
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        if (!testing::near(testing::pixel_at(a, kWidth, x, y), testing::pixel_at(b, kWidth, x, y))) ++n;
      }
    }
    return n;
  }

  static camera::Camera2d panned(camera::Camera2d camera, float dx, float dy) {
    camera.center.x += dx / camera.zoom;
    camera.center.y += dy / camera.zoom;
    return camera;
  }

  static camera::Camera2d zoomed(camera::Camera2d camera, float factor) {
    camera.zoom_by_at(factor, camera.viewport.x / 2, camera.viewport.y / 2);
    return camera;
  }

  // The preparations of the canvas's quad, path and clip renderers.
  std::vector<std::uint64_t> preparations() {
    RendererSet& set = gpu_->canvas_renderers();
    return {set.quads->preparation(), set.paths->preparation(), set.clips->preparation()};
  }

  std::optional<Gpu> gpu_;
  gpu::Texture out_;
  domain::Document document_ = domain::Document::untitled();
  domain::SceneId scene_;
  camera::Camera2d home_;
  import::ImportedMeshes meshes_;
};

TEST_F(CanvasList, AViewInsideTheCollectedRectAndBandKeepsTheListWithAFreshRedrawsPixels) {
  page();
  struct Case {
    std::string name;
    camera::Camera2d camera;
    // A pan at the same zoom keeps the prepared buffers too.
    bool keeps_buffers;
  };
  const std::vector<Case> cases = {
      {"a pan by a few pixels", panned(home_, 6, -4), true},
      {"a pan to the grown rect's edge", panned(home_, -12, 9), true},
      {"a zoom inside the band", zoomed(home_, 1.04F), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(home_);
    const std::vector<std::uint64_t> prepared = preparations();
    const std::uint64_t collections = gpu_->canvas_collections();
    const std::vector<std::uint8_t> reused = frame(c.camera);
    EXPECT_EQ(gpu_->canvas_collections(), collections) << "the list collected at home serves";
    if (c.keeps_buffers) {
      EXPECT_EQ(preparations(), prepared) << "only the camera was written";
    } else {
      EXPECT_NE(preparations(), prepared) << "another zoom prepares again";
    }
    // Back home, the same list still serves.
    frame(home_);
    EXPECT_EQ(gpu_->canvas_collections(), collections);
    const std::vector<std::uint8_t> reused_again = frame(c.camera);
    EXPECT_EQ(gpu_->canvas_collections(), collections);
    const std::vector<std::uint8_t> whole = fresh(c.camera);
    EXPECT_EQ(differing(reused, whole), 0U);
    EXPECT_EQ(differing(reused_again, whole), 0U);
  }
}

TEST_F(CanvasList, AViewPastTheCollectedRectOrAZoomPastTheBandCollectsAgain) {
  page();
  struct Case {
    std::string name;
    camera::Camera2d camera;
  };
  // The grown rect reaches 5 % of the larger side past each edge: 12.8
  // pixels.
  const std::vector<Case> cases = {
      {"a pan past the right edge", panned(home_, 14, 0)},
      {"a pan past the top edge", panned(home_, 0, -14)},
      {"a zoom out", zoomed(home_, 1.0F / 1.12F)},
      {"a zoom in past the band: the tiny text is drawn as glyphs", zoomed(home_, 1.1F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(home_);
    const std::uint64_t collections = gpu_->canvas_collections();
    const std::vector<std::uint8_t> drawn = frame(c.camera);
    EXPECT_EQ(gpu_->canvas_collections(), collections + 1);
    EXPECT_EQ(differing(drawn, fresh(c.camera)), 0U);
  }
}

TEST_F(CanvasList, EachCollectionStartsFromTheWholeBand) {
  page();
  fresh(home_);
  // Far to the right no choice depends on the zoom: the list collected
  // there holds for any zoom, whatever the list at home was bound to.
  camera::Camera2d away = home_;
  away.center.x += 960;  // the frame at x = 1040 in the middle
  frame(away);
  const std::uint64_t collections = gpu_->canvas_collections();
  const camera::Camera2d closer = zoomed(away, 1.1F);
  const std::vector<std::uint8_t> reused = frame(closer);
  EXPECT_EQ(gpu_->canvas_collections(), collections) << "a zoom in keeps the list";
  EXPECT_EQ(differing(reused, fresh(closer)), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
