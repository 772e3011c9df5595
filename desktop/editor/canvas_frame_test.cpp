// Frames of the editor window on lavapipe, drawn into a screenshot target:
// the frame statistics, the full-window screens and their report, the
// canvas frame's pixels, and what a dropped or outdated surface does.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/editor_areas.hpp"
#include "editor/documents/node_handle.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::window {

struct FrameTesting {
  static void install(EditorWindow& w, Gpu gpu) { w.install_gpu(std::make_unique<Gpu>(std::move(gpu))); }
  static void set_screen(EditorWindow& w, ScreenKind kind, bool onboarding) {
    w.areas().screens.set_kind(kind);
    w.areas().onboarding.put_shown(onboarding);
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.context().view.camera = view;
    w.context().view.scale = scale;
  }
  static Gpu& gpu(EditorWindow& w) { return *w.gpu(); }
  static camera::Camera2d& view(EditorWindow& w) { return w.context().view.camera; }
  // The left panel shown or hidden by the command its shortcut runs.
  static void show_left_panel(EditorWindow& w, bool shown) {
    if (w.bands().left_panel_shown() != shown) {
      w.areas().commands.execute_command(protocol::Command{protocol::Command::ToggleLeftPanel{}});
    }
  }
  // The pointer moved to `at` (window pixels), as the native window hands it.
  static void move_pointer(EditorWindow& w, base::Vec2 at) {
    w.route_window_input(shell::events::CursorMoved{double(at.x), double(at.y)});
  }
};

namespace FLORN_UNIT {

using Testing = FrameTesting;
constexpr std::uint32_t kSize = 640;  // the canvas between the panels, and the omnibar strip below the centre

class WindowFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    scene_draw::testing::SceneFixture fixture;
    fixture.add(scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), -10, -10));
    document.add_scene(fixture.scene);
    open_window(std::move(document), kSize, kSize);
    if (HasFatalFailure()) return;
    Testing::set_view(*window, {{0, 0}, {float(kSize), float(kSize)}, 1.0F}, 1.0);
  }

  CanvasFrame::FrameResult frame() {
    CanvasFrame::FrameResult result;
    window->areas().canvas_frame.render_timed(result, capture);
    return result;
  }

};

// A scene large enough to be drawn from tiles, in a window with its panels:
// frames after an edit, a pan or a zoom take the cheap roads (drawn over
// the last picture, composited from cached tiles) and show the pixels of
// the same view redrawn whole with every cache emptied.
class IncrementalWindowFrames : public WindowGpuTest {
 protected:
  static constexpr std::uint32_t kWidth = 1024;
  static constexpr std::uint32_t kHeight = 600;

  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    scene_draw::testing::SceneFixture fixture;
    // 1 000 frames in rows of 40, nine small frames in each.
    for (int i = 0; i < 1000; ++i) {
      const domain::Rgba fill{float(i % 7) / 7.0F, 0.4F, float(i % 3) / 3.0F, 1.0F};
      const domain::NodeId frame =
          fixture.add(scene_draw::testing::at(scene_draw::testing::frame(40, 40, fill), float(i % 40) * 50.0F + 0.3F,
                                              float(i / 40) * 50.0F + 0.6F));
      for (int k = 0; k < 9; ++k) {
        const domain::NodeId child = fixture.add(
            scene_draw::testing::at(scene_draw::testing::frame(4, 4, {1, 1, 1, 1}), float(k) * 4.0F, 0.0F), frame);
        if (k == 0 && i == 414) on_screen = child;  // in the middle of the view
        if (k == 0 && i == 999) off_screen = child;  // beyond its corner
      }
    }
    scene = document.add_scene(fixture.scene);
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, 0.75F}, 1.0);
  }

  std::vector<std::uint8_t> frame() {
    CanvasFrame::FrameResult result;
    window->areas().canvas_frame.render_timed(result, capture);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message());
    auto pixels = read_back_texture(device(), queue(), *capture);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? std::move(*pixels) : std::vector<std::uint8_t>{};
  }

  // Frames until tiling is on, the view's tiles are cached and the picture
  // is kept.
  void settle() {
    for (int i = 0; i < 40; ++i) {
      frame();
      if (gpu().canvas_key() && gpu().canvas_tiles().pending() == 0) break;
    }
    ASSERT_TRUE(gpu().canvas_tiles().auto_on());
    ASSERT_TRUE(gpu().canvas_key().has_value());
  }

  // The view drawn whole: every cache emptied, the kept picture dropped and
  // tiling held off for the frame.
  std::vector<std::uint8_t> whole() {
    platform::raise_memory_pressure();
    gpu().set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu().set_text_preview(std::nullopt);
    gpu().canvas_tiles().set_auto_on(false);
    return frame();
  }

  Gpu& gpu() { return Testing::gpu(*window); }

  static std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance,
                               int& worst) {
    std::size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4) {
      int d = 0;
      for (std::size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
      worst = std::max(worst, d);
      if (d > tolerance) ++n;
    }
    return n;
  }

  // Twelve of the frames in the middle of the canvas at `view`, between the
  // panels (every other one), selected.
  std::vector<domain::NodeId> select_in_middle(const camera::Camera2d& view) {
    const domain::Scene& page = *window->context().session.document().scene(scene);
    std::vector<domain::NodeId> selected;
    bool take = true;
    for (const domain::NodeId& id : page.node(page.root())->children) {
      const base::Vec2 at = view.scene_to_screen(
          {page.node(id)->transform.translation.x + 20.0F, page.node(id)->transform.translation.y + 20.0F});
      if (at.x > 320 && at.x < 700 && at.y > 120 && at.y < 480) {
        if (take) selected.push_back(id);
        take = !take;
      }
    }
    EXPECT_GE(selected.size(), 12U);
    if (selected.size() > 12) selected.resize(12);
    window->areas().selection_operations.set_selection(selected);
    return selected;
  }

  // Twelve frames selected in the middle of the view at zoom 1.5, below the
  // tiling threshold, then three frames drawn: the last one's picture is
  // kept.
  std::vector<domain::NodeId> select_in_middle_and_keep_the_picture() {
    const camera::Camera2d home{{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, 1.5F};
    std::vector<domain::NodeId> selected = select_in_middle(home);
    if (::testing::Test::HasFailure()) return selected;
    Testing::set_view(*window, home, 1.0);
    platform::raise_memory_pressure();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(gpu().canvas_tiles().auto_on());
    EXPECT_TRUE(gpu().canvas_key().has_value()) << "the picture is kept";
    return selected;
  }

  void move_all(const std::vector<domain::NodeId>& ids, float dx) {
    for (const domain::NodeId& id : ids) {
      domain::Transform3 place = window->context().session.document().scene(scene)->node(id)->transform;
      place.translation.x += dx;
      ASSERT_TRUE(window->areas().document_changes.apply_command(domain::command::SetTransform{scene, id, place}));
    }
  }

  domain::SceneId scene;
  domain::NodeId on_screen;
  domain::NodeId off_screen;
};

TEST_F(IncrementalWindowFrames, EditsPansAndZoomsShowThePixelsOfTheViewRedrawnWhole) {
  namespace cmd = domain::command;
  struct Case {
    const char* name;
    std::function<void()> step;
    // Whether the frame after the step draws over the last picture (an
    // edit) or composites the view from cached tiles (a camera move).
    bool over_last_picture;
  };
  const auto fill = [this](const domain::NodeId& id) {
    return [this, id] {
      ASSERT_TRUE(window->areas().document_changes.apply_command(
          cmd::SetFill{scene, id, {domain::Paint::one(domain::Rgba{0.9F, 0.2F, 0.1F, 1})}}));
    };
  };
  const auto move = [this](const domain::NodeId& id) {
    return [this, id] {
      domain::Transform3 place = window->context().session.document().scene(scene)->node(id)->transform;
      place.translation.x += 1.0F;
      ASSERT_TRUE(window->areas().document_changes.apply_command(cmd::SetTransform{scene, id, place}));
    };
  };
  const Case cases[] = {
      {"fill on screen", fill(on_screen), true},
      {"move on screen", move(on_screen), true},
      {"fill off screen", fill(off_screen), true},
      {"move off screen", move(off_screen), true},
      // 200 points to the right: the view's tiles and the ring around it
      // were cached while nothing moved.
      {"pan", [this] { Testing::view(*window).center.x += 200.0F / 0.75F; }, false},
      // One wheel step in and back: the tiles of the zoom the view
      // returns to are still cached.
      {"zoom",
       [this] {
         camera::Camera2d& view = Testing::view(*window);
         view.zoom_by_at(1.12F, view.viewport.x / 2, view.viewport.y / 2);
         frame();
         view.zoom_by_at(1.0F / 1.12F, view.viewport.x / 2, view.viewport.y / 2);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, 0.75F}, 1.0);
    platform::raise_memory_pressure();
    settle();
    if (HasFatalFailure()) return;
    c.step();
    if (HasFatalFailure()) return;
    const std::uint64_t partial = gpu().partial_canvas_frames();
    const std::uint64_t collections = gpu().canvas_collections();
    const std::uint64_t covered = gpu().covered_canvas_frames();
    const std::vector<std::uint8_t> incremental = frame();
    if (c.over_last_picture) {
      EXPECT_EQ(gpu().partial_canvas_frames(), partial + 1) << "drawn over the last picture";
    } else {
      EXPECT_EQ(gpu().canvas_collections(), collections) << "composited from the cached tiles";
      EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels, which keep their pixels";
    }
    int worst = 0;
    EXPECT_EQ(differing(incremental, whole(), 2, worst), 0U) << "largest difference " << worst;
  }
}

// A camera move draws the canvas only around the panels, which keep their
// pixels, also to a zoom never drawn before; the retained canvas then holds
// no picture under them. The move's frame, and the frame after the left
// panel hides and shows what lay under it, each show the pixels of the
// same view redrawn whole.
TEST_F(IncrementalWindowFrames, ACanvasDrawnAroundThePanelsShowsWhatAPanelLeaves) {
  struct Case {
    const char* name;
    std::function<void(camera::Camera2d&)> move;
  };
  const Case cases[] = {
      {"pan", [](camera::Camera2d& view) { view.center.x += 200.0F / 0.75F; }},
      {"zoom never drawn",
       [](camera::Camera2d& view) { view.zoom_by_at(1.12F, view.viewport.x / 2, view.viewport.y / 2); }},
  };
  for (const Case& c : cases) {
    for (const bool hide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hide ? ", then the left panel hides" : ""));
      Testing::show_left_panel(*window, true);
      Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, 0.75F}, 1.0);
      platform::raise_memory_pressure();
      settle();
      if (HasFatalFailure()) return;
      c.move(Testing::view(*window));
      const std::uint64_t covered = gpu().covered_canvas_frames();
      std::vector<std::uint8_t> shown = frame();
      EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels";
      if (hide) {
        Testing::show_left_panel(*window, false);
        shown = frame();
      }
      int worst = 0;
      EXPECT_EQ(differing(shown, whole(), 2, worst), 0U) << "largest difference " << worst;
    }
  }
  Testing::show_left_panel(*window, true);
}

// Zoomed in so far that tiling stays off, a pan at the same zoom moves the
// retained canvas by the whole pixels the view moved and draws, around the
// panels, only what that uncovered (from the second step on also beside
// the panels, where the retained canvas held no picture after the first):
// by whole pixels, by fractions and on both axes, the last step's frame
// shows the pixels of the view redrawn whole.
TEST_F(IncrementalWindowFrames, APanBelowTheTilingThresholdMovesTheRetainedCanvas) {
  constexpr float kZoom = 1.5F;
  struct Case {
    const char* name;
    base::Vec2 by;  // window pixels
  };
  const Case cases[] = {
      {"whole pixels to the right", {24, 0}},
      {"fractions up and to the left", {-13.4F, -7.7F}},
      {"both axes", {40, 30}},
  };
  for (const Case& c : cases) {
    for (const int steps : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", steps " + std::to_string(steps));
      Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, kZoom}, 1.0);
      platform::raise_memory_pressure();
      for (int i = 0; i < 3; ++i) frame();
      ASSERT_FALSE(gpu().canvas_tiles().auto_on());
      ASSERT_TRUE(gpu().canvas_key().has_value()) << "the picture is kept";
      const std::uint64_t shifted = gpu().shifted_canvas_frames();
      const std::uint64_t covered = gpu().covered_canvas_frames();
      std::vector<std::uint8_t> shown;
      for (int i = 0; i < steps; ++i) {
        Testing::view(*window).center = Testing::view(*window).center + c.by / kZoom;
        shown = frame();
      }
      EXPECT_EQ(gpu().shifted_canvas_frames(), shifted + std::uint64_t(steps)) << "the retained canvas moved";
      EXPECT_EQ(gpu().covered_canvas_frames(), covered + std::uint64_t(steps)) << "drawn around the panels";
      int worst = 0;
      EXPECT_EQ(differing(shown, whole(), 2, worst), 0U) << "largest difference " << worst;
    }
  }
}

// Zoomed in so far that tiling stays off, a wheel step redraws the canvas
// around the panels straight from its list and leaves the retained canvas
// to be resolved by the frame that next reads it. Whatever that frame is
// (a selection drawn over the kept picture, a pan that moves the retained
// canvas, another wheel step, a panel hidden), it shows the pixels of the
// same view redrawn whole.
TEST_F(IncrementalWindowFrames, TheFrameAfterAZoomBelowTheTilingThresholdShowsTheViewRedrawnWhole) {
  constexpr float kZoom = 1.5F;
  struct Case {
    const char* name;
    std::function<void()> next;
  };
  const auto wheel = [this](float factor) {
    camera::Camera2d& view = Testing::view(*window);
    view.zoom_by_at(factor, view.viewport.x / 2, view.viewport.y / 2);
  };
  const Case cases[] = {
      {"a selection over the kept picture", [this] { window->areas().selection_operations.set_selection({on_screen}); }},
      {"a pan by whole pixels", [this] { Testing::view(*window).center.x += 24.0F / Testing::view(*window).zoom; }},
      {"another wheel step", [&] { wheel(1.12F); }},
      {"the left panel hidden", [this] { Testing::show_left_panel(*window, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->areas().selection_operations.set_selection({});
    Testing::show_left_panel(*window, true);
    Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, kZoom}, 1.0);
    platform::raise_memory_pressure();
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_FALSE(gpu().canvas_tiles().auto_on());
    ASSERT_TRUE(gpu().canvas_key().has_value()) << "the picture is kept";
    wheel(1.12F);
    const std::uint64_t covered = gpu().covered_canvas_frames();
    frame();
    EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels";
    c.next();
    const std::vector<std::uint8_t> shown = frame();
    int worst = 0;
    EXPECT_EQ(differing(shown, whole(), 2, worst), 0U) << "largest difference " << worst;
  }
  window->areas().selection_operations.set_selection({});
  Testing::show_left_panel(*window, true);
}

// Zoomed in so far that tiling stays off, a move of many selected frames
// redraws the canvas around the panels with the outlines of the selection
// over it, more outlines than the damage keeps apart: the move's frame, the
// next move's and the frame after the selection is dropped (the outlines'
// pixels restored from the retained canvas, which took the canvas under
// them from that frame's samples) each show the pixels of the same view
// redrawn whole.
TEST_F(IncrementalWindowFrames, AMoveOfManySelectedFramesShowsTheViewRedrawnWholeAndLeavesTheRetainedCanvasWhole) {
  const std::vector<domain::NodeId> selected = select_in_middle_and_keep_the_picture();
  if (HasFailure()) return;
  const auto move_all = [&](float dx) { this->move_all(selected, dx); };
  for (const float dx : {16.0F, 16.0F}) {
    move_all(dx);
    if (HasFatalFailure()) return;
    const std::uint64_t covered = gpu().covered_canvas_frames();
    const std::uint64_t damaged = gpu().damage_frames();
    const std::uint64_t partial = gpu().partial_canvas_frames();
    const std::vector<std::uint8_t> moved = frame();
    EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels";
    EXPECT_EQ(gpu().partial_canvas_frames(), partial + 1) << "only where the frames were and are drawn again";
    EXPECT_EQ(gpu().damage_frames(), damaged + 1) << "the overlays drawn only in the damage";
    int worst = 0;
    EXPECT_EQ(differing(moved, whole(), 2, worst), 0U) << "largest difference " << worst;
    // The whole redraw dropped the kept picture: the frames after it start
    // from one drawn around the panels again.
    for (int i = 0; i < 2; ++i) frame();
  }
  move_all(16.0F);
  if (HasFatalFailure()) return;
  frame();
  window->areas().selection_operations.set_selection({});
  const std::vector<std::uint8_t> dropped = frame();
  EXPECT_EQ(window->areas().canvas_frame.frame_times().last.redrawn, 0U) << "the kept picture, copied back";
  int worst = 0;
  EXPECT_EQ(differing(dropped, whole(), 2, worst), 0U) << "largest difference " << worst;
}

// A drag in small steps redraws each step over most of what the step
// before it redrew and left owed to the retained canvas: the rest of that
// (where the frames were two steps back) is resolved into it, so the frame
// that copies the kept picture back once the selection is dropped shows the
// pixels of the view redrawn whole.
TEST_F(IncrementalWindowFrames, ADragInSmallStepsLeavesTheRetainedCanvasWhole) {
  const std::vector<domain::NodeId> selected = select_in_middle_and_keep_the_picture();
  if (HasFailure()) return;
  for (int step = 0; step < 5; ++step) {
    move_all(selected, 5.0F);
    if (HasFatalFailure()) return;
    const std::uint64_t partial = gpu().partial_canvas_frames();
    frame();
    EXPECT_EQ(gpu().partial_canvas_frames(), partial + 1) << "step " << step << " drawn again in pieces";
  }
  window->areas().selection_operations.set_selection({});
  const std::vector<std::uint8_t> dropped = frame();
  EXPECT_EQ(window->areas().canvas_frame.frame_times().last.redrawn, 0U) << "the kept picture, copied back";
  int worst = 0;
  EXPECT_EQ(differing(dropped, whole(), 2, worst), 0U) << "largest difference " << worst;
}

// Below the tiling threshold, a move of frames that carry drop shadows and
// texts they clip draws again only where the frames were and are, around
// the panels; a move of a text no frame clips (its glyphs may reach past
// its box) draws the canvas around the panels whole. Each frame shows the
// pixels of the same view redrawn whole.
TEST_F(IncrementalWindowFrames, AMoveOfShadowedFramesWithClippedTextsIsDrawnOnlyWhereTheyWereAndAre) {
  namespace cmd = domain::command;
  namespace t = scene_draw::testing;
  constexpr float kZoom = 1.5F;
  const camera::Camera2d home{{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, kZoom};
  const std::vector<domain::NodeId> selected = select_in_middle(home);
  if (HasFailure()) return;
  // Nothing stays selected: the inspector keeps its pixels through the
  // moves, and so do all the panels.
  window->areas().selection_operations.set_selection({});
  for (const domain::NodeId& id : selected) {
    ASSERT_TRUE(window->areas().document_changes.apply_command(cmd::SetEffects{scene, id, {t::drop_shadow({3, 4}, 5, 0)}}));
    // Wider than its 40-point frame: the frame clips it.
    ASSERT_TRUE(window->areas().document_changes.apply_command(
        cmd::InsertNode{scene, id, 9, cmd::Boxed<domain::Node>(t::at(t::text("Card title", 11), 2, 12))}));
  }
  const domain::Node loose = t::at(t::text("Loose", 14, {0.1F, 0.1F, 0.6F, 1}), 560, 440);
  const domain::NodeId text = loose.id;
  const domain::NodeId root = window->context().session.document().scene(scene)->root();
  ASSERT_TRUE(
      window->areas().document_changes.apply_command(cmd::InsertNode{scene, root, 1000, cmd::Boxed<domain::Node>(loose)}));
  Testing::set_view(*window, home, 1.0);
  platform::raise_memory_pressure();
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_FALSE(gpu().canvas_tiles().auto_on());
  ASSERT_TRUE(gpu().canvas_key().has_value()) << "the picture is kept";

  const auto check = [&](const char* what, const std::function<void()>& edit, bool in_pieces) {
    SCOPED_TRACE(what);
    edit();
    if (HasFatalFailure()) return;
    const std::uint64_t covered = gpu().covered_canvas_frames();
    const std::uint64_t partial = gpu().partial_canvas_frames();
    const std::vector<std::uint8_t> moved = frame();
    EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels";
    EXPECT_EQ(gpu().partial_canvas_frames(), partial + (in_pieces ? 1 : 0)) << "drawn again in pieces";
    int worst = 0;
    EXPECT_EQ(differing(moved, whole(), 2, worst), 0U) << "largest difference " << worst;
    // The whole redraw dropped the kept picture.
    for (int i = 0; i < 2; ++i) frame();
  };
  // A frame below them, which the pointer comes to hover as they move: its
  // outline lies outside what the frames drew.
  std::optional<domain::NodeId> below;
  const domain::Scene& page = *window->context().session.document().scene(scene);
  for (const domain::NodeId& id : page.node(page.root())->children) {
    const base::Vec2 c = home.scene_to_screen(
        {page.node(id)->transform.translation.x + 20.0F, page.node(id)->transform.translation.y + 20.0F});
    if (c.x > 400 && c.x < 600 && c.y > 590 && c.y < 610) below = id;
  }
  ASSERT_TRUE(below.has_value());
  check("the shadowed frames move", [&] { move_all(selected, 16.0F); }, true);
  check("they move on, and the frame below them is hovered",
        [&] {
          move_all(selected, 16.0F);
          // The pointer comes to a point of it that no canvas control covers.
          const base::Vec3 place =
              window->context().session.document().scene(scene)->node(*below)->transform.translation;
          const auto hovered = [&] {
            const std::optional<NodeHandle>& hover = window->areas().canvas_input.hover();
            return hover && hover->node == *below;
          };
          for (float dy = 2; dy < 40 && !hovered(); dy += 4) {
            for (float dx = 2; dx < 40 && !hovered(); dx += 4) {
              const base::Vec2 at = home.scene_to_screen({place.x + dx, place.y + dy});
              if (at.y < float(kHeight)) Testing::move_pointer(*window, at);
            }
          }
          ASSERT_TRUE(hovered());
        },
        true);
  window->areas().canvas_input.forget_hover();
  for (int i = 0; i < 2; ++i) frame();
  move_all(selected, -16.0F);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 2; ++i) frame();
  check("they move back", [&] { move_all(selected, -16.0F); }, true);
  check("the loose text moves", [&] { move_all({text}, 12.0F); }, false);
}

// A panel whose content changes while the canvas moves is drawn again, not
// kept: in the frame of a pan drawn around the unchanged panels, a top-bar
// button the pointer came to rest on shows its hover highlight, and the
// inspector shows the selected node's new place. The frame shows the
// pixels of the same view redrawn whole.
TEST_F(IncrementalWindowFrames, APanelThatChangesDuringAPanShowsItsChange) {
  struct Case {
    const char* name;
    bool selected;
    // Changes one panel; answers that panel's rectangle (window points).
    std::function<ui::Rect()> change;
  };
  const Case cases[] = {
      {"hover on a top-bar button", false,
       [this] {
         std::optional<ui::Target> button;
         for (float x = 4; x < float(kWidth) && !button; x += 8) button = window->bands().hovered_control(x, 24);
         EXPECT_TRUE(button.has_value()) << "a button in the top bar";
         if (button) {
           Testing::move_pointer(*window, {button->anchor.x + button->anchor.width / 2,
                                           button->anchor.y + button->anchor.height / 2});
         }
         return window->bands().top_bar_rect();
       }},
      {"the inspector's place of a moved node", true,
       [this] {
         domain::Transform3 place = window->context().session.document().scene(scene)->node(on_screen)->transform;
         place.translation.x += 7.0F;
         EXPECT_TRUE(window->areas().document_changes.apply_command(domain::command::SetTransform{scene, on_screen, place}));
         return window->bands().inspector_rect();
       }},
  };
  // Pixels of `rect` (window points at scale 1) that differ by more than 2.
  const auto changed_in = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                             const ui::Rect& rect) {
    std::size_t n = 0;
    const auto x0 = std::size_t(std::max(rect.x, 0.0F));
    const auto y0 = std::size_t(std::max(rect.y, 0.0F));
    const std::size_t x1 = std::min(std::size_t(rect.x + rect.width), std::size_t(kWidth));
    const std::size_t y1 = std::min(std::size_t(rect.y + rect.height), std::size_t(kHeight));
    for (std::size_t y = y0; y < y1; ++y) {
      for (std::size_t x = x0; x < x1; ++x) {
        const std::size_t i = (y * kWidth + x) * 4;
        for (std::size_t c = 0; c < 4 && i + c < a.size() && i + c < b.size(); ++c) {
          if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
            ++n;
            break;
          }
        }
      }
    }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->areas().selection_operations.set_selection(c.selected ? std::vector<domain::NodeId>{on_screen} : std::vector<domain::NodeId>{});
    Testing::move_pointer(*window, {float(kWidth) / 2, float(kHeight) / 2});
    Testing::set_view(*window, {{700.3F, 520.2F}, {float(kWidth), float(kHeight)}, 0.75F}, 1.0);
    platform::raise_memory_pressure();
    settle();
    if (HasFatalFailure()) return;
    const std::vector<std::uint8_t> still = frame();
    const ui::Rect panel = c.change();
    Testing::view(*window).center.x += 40.0F / 0.75F;
    const std::uint64_t covered = gpu().covered_canvas_frames();
    const std::vector<std::uint8_t> moved = frame();
    EXPECT_EQ(gpu().covered_canvas_frames(), covered + 1) << "drawn around the panels that kept their pixels";
    EXPECT_GT(changed_in(still, moved, panel), 0U) << "the panel's change shows";
    int worst = 0;
    EXPECT_EQ(differing(moved, whole(), 2, worst), 0U) << "largest difference " << worst;
  }
  window->areas().selection_operations.set_selection({});
}

TEST_F(WindowFrames, OneFrameGivesItsTimeForBothPercentilesAndTheRingKeeps120) {
  const auto first = frame();
  ASSERT_TRUE(first.has_value()) << first.error().message();
  const FrameTimes& times = window->areas().canvas_frame.frame_times();
  EXPECT_EQ(times.frames, 1u);
  ASSERT_EQ(times.ring.size(), 1u);
  EXPECT_EQ(times.cpu_p50_ms, times.cpu_ms);
  EXPECT_EQ(times.cpu_p99_ms, times.cpu_ms);
  EXPECT_GE(times.cpu_ms, 0.0);
  EXPECT_EQ(times.last.frames, 1u);
  EXPECT_EQ(first->included,
            (std::vector<std::string>{"canvas", "top-bar", "left-panel", "inspector", "native-overlays"}));
  // Each frame is awaited: back-to-back frames with the panels' lists trip
  // a renderer fault on lavapipe (see the band frames' disabled reproducer).
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(frame().has_value());
    wait_idle();
  }
  EXPECT_EQ(times.frames, 121u);
  EXPECT_EQ(times.ring.size(), 120u);
  EXPECT_LE(times.cpu_p50_ms, times.cpu_p99_ms);
}

TEST_F(WindowFrames, ARedFrameCentredOnTheOriginShowsAtTheCanvasCentre) {
  ASSERT_TRUE(window->context().session.open_scene().has_value());
  const auto result = frame();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
  const renderer::testing::Rgba centre = renderer::testing::pixel_at(*pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_TRUE(renderer::testing::near(centre, {255, 0, 0, 255})) << centre.r << " " << centre.g << " " << centre.b << " "
                                                       << centre.a;
  const renderer::testing::Rgba corner = renderer::testing::pixel_at(*pixels, kSize, 2, 2);
  EXPECT_FALSE(renderer::testing::near(corner, {255, 0, 0, 255})) << "the canvas around it";
}

TEST_F(WindowFrames, FullWindowScreensDrawAloneOnboardingFirst) {
  struct Case {
    ScreenKind screen;
    bool onboarding;
    protocol::SurfaceKind want;
  };
  for (const Case& c : {Case{ScreenKind::Settings, true, protocol::SurfaceKind::Onboarding},
                        Case{ScreenKind::Welcome, true, protocol::SurfaceKind::Onboarding},
                        Case{ScreenKind::Settings, false, protocol::SurfaceKind::Settings},
                        Case{ScreenKind::Welcome, false, protocol::SurfaceKind::Welcome}}) {
    SCOPED_TRACE(protocol::surface_kind_word(c.want));
    Testing::set_screen(*window, c.screen, c.onboarding);
    const auto result = frame();
    ASSERT_TRUE(result.has_value()) << result.error().message();
    ASSERT_EQ(result->surfaces.size(), 1u);
    EXPECT_EQ(result->surfaces[0].kind, c.want);
    EXPECT_EQ(result->source, "canvas-render");
    EXPECT_EQ(window->areas().canvas_frame.frame_times().frames, 0u) << "screens are not counted";
  }
}

TEST_F(WindowFrames, AWelcomeFrameReportsItsSurfaceAtTheDisplayScale) {
  Testing::set_view(*window, {{0, 0}, {float(kSize), float(kSize)}, 1.0F}, 2.0);
  Testing::set_screen(*window, ScreenKind::Welcome, false);
  const auto result = frame();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  ASSERT_EQ(result->surfaces.size(), 1u);
  EXPECT_EQ(result->surfaces[0].kind, protocol::SurfaceKind::Welcome);
  EXPECT_EQ(result->surfaces[0].rect, (std::array<float, 4>{0, 0, 1440, 960}));
}

TEST_F(WindowFrames, ADroppedOrOutdatedSurfaceCountsNothing) {
  ASSERT_TRUE(frame().has_value());
  CanvasFrame& frames = window->areas().canvas_frame;
  const auto settle = [&](GpuError error, bool busy) {
    return frames.settle(std::unexpected(std::move(error)), 0, busy, 1.0F, {}, std::chrono::steady_clock::now());
  };
  const FrameTimes before = frames.frame_times();
  const auto timed_out = settle(GpuError(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Timeout{}}), false);
  EXPECT_TRUE(timed_out.has_value()) << "the report comes back";
  EXPECT_EQ(frames.frame_times().frames, before.frames);
  EXPECT_EQ(frames.frame_times().ring, before.ring);
  EXPECT_EQ(frames.frame_times().cpu_ms, before.cpu_ms);

  // While a capture holds the surface, the reconfigure waits.
  const auto outdated = settle(GpuError(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Outdated{}}), true);
  EXPECT_TRUE(outdated.has_value());
  EXPECT_TRUE(window->areas().exports.surface_refresh_pending());
  EXPECT_EQ(frames.frame_times().frames, before.frames);

  // Anything else is the frame's error.
  const auto other = settle(GpuError(GpuErrorCases::NoSurface{}), false);
  EXPECT_FALSE(other.has_value());
}

TEST_F(WindowFrames, FlashesAskForFramesWhileTheyShow) {
  const domain::SceneId scene = *window->context().session.open_scene();
  window->areas().canvas_frame.queue_target_highlight(FlashTarget{scene, std::nullopt});
  ASSERT_TRUE(frame().has_value());
  ASSERT_TRUE(window->areas().canvas_frame.activity_flash().current.has_value());
  EXPECT_TRUE(window->areas().canvas_frame.activity_flash().active());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
