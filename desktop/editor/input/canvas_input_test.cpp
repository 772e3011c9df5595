// The editor's canvas input driven with window events, in process: click,
// Shift-click and marquee selection, a move drag as one undo step, wheel
// panning and zooming about the cursor, and the canvas keys; then, on
// lavapipe, the selection and hover outlines of a frame; and the pointer's
// cursor, once a code and over the selection's handles.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/input/pointer_cursor.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/double_click_cases.hpp"
#include "editor/testing/input_testing.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "editor/testing/window_testing.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/log_capture.hpp"
#include "renderer/testing/offscreen.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

struct CanvasTesting {
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  // A left click at (x, y) in window pixels: the move there, the press, the release.
  static void click(EditorWindow& w, double x, double y) {
    input(w, shell::events::CursorMoved{x, y});
    input(w, shell::events::MouseInput{true, shell::MouseButton::left});
    input(w, shell::events::MouseInput{false, shell::MouseButton::left});
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.context().view.camera = view;
    w.context().view.scale = scale;
  }
  static void install(EditorWindow& w, Gpu gpu) { w.install_gpu(std::make_unique<Gpu>(std::move(gpu))); }
  static const std::optional<camera::Camera3d>& orbit(EditorWindow& w) { return w.orbit(); }
  static const std::optional<CreateDrag>& create_drag(EditorWindow& w) { return w.areas().tools.create().drag(); }
  // A click on the top bar's Prototype (or Design) switch, as laid out for
  // the window's present size and selection.
  static void set_prototype_mode(EditorWindow& w, bool on) {
    w.areas().panel_controller.sync();
    const std::optional<ui::Rect> button =
        w.bands().top_bar().bounds(ui::role_id(on ? "top-bar/mode-prototype" : "top-bar/mode-design"));
    ASSERT_TRUE(button.has_value());
    const ui::Rect bar = w.bands().top_bar_rect();
    const double scale = w.context().view.scale;
    const double x = (bar.x + button->x + button->width / 2) * scale;
    const double y = (bar.y + button->y + button->height / 2) * scale;
    click(w, x, y);
    ASSERT_EQ(w.bands().prototype_mode(), on);
  }
  // The last click forgotten: the next press is no double click.
  static void forget_clicks(EditorWindow& w) { w.areas().tools.forget_repeat_click(); }
  static std::vector<canvas_chrome::PrototypeLink> links(EditorWindow& w) {
    return w.areas().canvas_frame.shown_prototype_links();
  }
  static void size(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale) {
    w.put_window_size(shell::PhysicalSize{width, height});
    w.context().view.scale = scale;
  }
  static CanvasFrame::FrameResult frame(EditorWindow& w, const std::optional<gpu::Texture>& capture) {
    CanvasFrame::FrameResult result;
    w.areas().canvas_frame.render_timed(result, capture);
    return result;
  }
};

namespace FLORN_UNIT {

using Testing = CanvasTesting;
namespace fx = scene_draw::testing;
namespace ev = shell::events;

// A scene of three frames: A, then B overlapping A and above it, then C
// apart. At zoom 1 with the view centred on (400, 300) of an 800 × 600
// viewport, scene points and window pixels coincide.
struct Canvas {
  Canvas() {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100, {1, 0, 0, 1}), 100, 100));
    b = fixture.add(fx::at(fx::frame(100, 100, {0, 0, 1, 1}), 150, 150));
    c = fixture.add(fx::at(fx::frame(50, 50, {0, 1, 0, 1}), 400, 100));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }

  void send(const shell::WindowEvent& event) { Testing::input(*window, event); }
  void modifiers(shell::Modifiers held) { send(ev::ModifiersChanged{held}); }
  void move(double x, double y) { send(ev::CursorMoved{x, y}); }
  void press(double x, double y) {
    move(x, y);
    send(ev::MouseInput{true, shell::MouseButton::left});
  }
  void release() { send(ev::MouseInput{false, shell::MouseButton::left}); }
  void click(double x, double y) {
    press(x, y);
    release();
  }
  void key(shell::LogicalKey key, shell::Modifiers held = 0) {
    send(ev::KeyboardInput{key, std::nullopt, true, false, held});
    send(ev::KeyboardInput{key, std::nullopt, false, false, held});
  }
  domain::Transform3 transform(const domain::NodeId& node) const {
    return window->context().session.document().scene(scene)->node(node)->transform;
  }
  std::vector<domain::NodeId> selection() const { return window->context().session.selection(); }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId a, b, c;
};

TEST(CanvasInput, AClickSelectsTheTopNodeShiftClickTogglesAndEmptyCanvasClears) {
  Canvas canvas;
  canvas.click(170, 170);  // A and B both lie here; B is drawn above
  EXPECT_EQ(canvas.selection(), std::vector{canvas.b});
  canvas.click(120, 120);  // only A
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a});

  canvas.modifiers(shell::Modifier::shift);
  canvas.click(420, 120);
  EXPECT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.c})) << "Shift adds at the end";
  canvas.click(120, 120);
  EXPECT_EQ(canvas.selection(), std::vector{canvas.c}) << "Shift on a selected node removes it";
  canvas.click(700, 400);
  EXPECT_EQ(canvas.selection(), std::vector{canvas.c}) << "Shift on empty canvas keeps the selection";

  canvas.modifiers(0);
  canvas.click(700, 400);
  EXPECT_TRUE(canvas.selection().empty());
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty()) << "clicks change no document";
  EXPECT_FALSE(canvas.window->areas().tools.transform().drag().has_value());
}

TEST(CanvasInput, ADragMovesTheSelectionAsOneUndoStep) {
  Canvas canvas;
  const domain::Transform3 before = canvas.transform(canvas.c);
  canvas.click(420, 120);
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty()) << "a still press records nothing";

  canvas.press(427, 120);  // 7 pixels from the click: not a double click
  for (int step = 1; step <= 5; ++step) canvas.move(427 + 10 * step, 120 + 8 * step);
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0})) << "the drag previews";
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty())
      << "nothing is recorded before the release";
  EXPECT_FALSE(canvas.window->context().session.gesture().has_value());
  canvas.release();

  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);
  EXPECT_TRUE(canvas.window->context().session.dirty());
  EXPECT_FALSE(canvas.window->areas().tools.transform().drag().has_value());

  canvas.key(std::string("z"), shell::Modifier::command);
  EXPECT_EQ(canvas.transform(canvas.c), before) << "one undo restores the press place";
  canvas.key(std::string("Z"), shell::Modifier::command | shell::Modifier::shift);
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{450, 140, 0}));
}

TEST(CanvasInput, ADragOfTwoNodesMovesBothAndEscapeCancelsADrag) {
  Canvas canvas;
  canvas.click(120, 120);
  canvas.modifiers(shell::Modifier::shift);
  canvas.click(420, 120);
  canvas.modifiers(0);
  ASSERT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.c}));

  canvas.press(425, 125);  // on C, which is selected: both move
  canvas.move(455, 125);
  canvas.release();
  EXPECT_EQ(canvas.transform(canvas.a).translation, (base::Vec3{130, 100, 0}));
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{430, 100, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);

  canvas.press(425 + 30, 125);
  canvas.move(500, 300);
  canvas.key(shell::NamedKey::escape);
  canvas.release();
  EXPECT_EQ(canvas.transform(canvas.a).translation, (base::Vec3{130, 100, 0})) << "Escape puts the drag back";
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1u);
}

TEST(CanvasInput, CtrlPressOnEmptyCanvasClearsUnlessShiftIsHeldAndADragBackRecordsNothing) {
  Canvas canvas;
  canvas.click(120, 120);
  canvas.modifiers(shell::Modifier::command | shell::Modifier::shift);
  canvas.click(700, 500);
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a}) << "Ctrl+Shift on empty canvas keeps the selection";
  canvas.modifiers(shell::Modifier::command);
  canvas.click(700, 500);
  EXPECT_TRUE(canvas.selection().empty()) << "Ctrl on empty canvas clears";

  canvas.modifiers(0);
  canvas.click(420, 120);
  canvas.press(427, 120);
  canvas.move(470, 160);
  canvas.move(427, 120);  // back where the press was
  canvas.release();
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty())
      << "a drag back to the start is no step";
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{400, 100, 0}));
}

TEST(CanvasInput, AMarqueeSelectsWhatItEnclosesAfterItsBase) {
  Canvas canvas;
  canvas.press(80, 80);
  canvas.move(150, 150);
  EXPECT_TRUE(canvas.selection().empty()) << "A is only partly inside";
  canvas.move(260, 260);
  ASSERT_TRUE(canvas.window->areas().tools.marquee().drag().has_value());
  EXPECT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.b}));
  canvas.move(210, 210);
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a}) << "the rectangle shrinks again";
  canvas.release();
  EXPECT_FALSE(canvas.window->areas().tools.marquee().drag().has_value());
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a});

  // With Shift the marquee keeps what was selected.
  canvas.modifiers(shell::Modifier::shift);
  canvas.press(380, 80);
  canvas.move(460, 160);
  canvas.release();
  EXPECT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.c}));
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty());
}

TEST(CanvasInput, TheWheelPansAndZoomsAboutTheCursor) {
  struct Case {
    const char* name;
    shell::WindowEvent wheel;
    shell::Modifiers held;
    float zoom;           // expected zoom after the step
    base::Vec2 centre;    // expected centre when it pans
  };
  const float line_zoom = std::pow(1.12F, 2.0F);
  const Case cases[] = {
      {"pixels pan", ev::MouseWheelPixels{10, 20}, 0, 1.0F, {390, 280}},
      {"a diagonal line scroll pans", ev::MouseWheelLines{1, 1}, 0, 1.0F, {360, 260}},
      {"a vertical line scroll zooms", ev::MouseWheelLines{0, 2}, 0, line_zoom, {}},
      {"Ctrl and a line scroll zoom", ev::MouseWheelLines{1, 2}, shell::Modifier::command, line_zoom, {}},
      {"Ctrl and pixels zoom", ev::MouseWheelPixels{0, 100}, shell::Modifier::command, std::pow(1.003F, 100.0F), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.move(250, 500);
    const base::Vec2 under = canvas.window->context().view.camera.screen_to_scene({250, 500});
    canvas.modifiers(c.held);
    canvas.send(c.wheel);
    const camera::Camera2d& view = canvas.window->context().view.camera;
    EXPECT_NEAR(view.zoom, c.zoom, 1e-4);
    if (c.zoom == 1.0F) {
      EXPECT_NEAR(view.center.x, c.centre.x, 1e-3);
      EXPECT_NEAR(view.center.y, c.centre.y, 1e-3);
    } else {
      const base::Vec2 still = view.screen_to_scene({250, 500});
      EXPECT_NEAR(still.x, under.x, 1e-3) << "the point under the cursor stays";
      EXPECT_NEAR(still.y, under.y, 1e-3);
    }
  }
}

TEST(CanvasInput, EscapeClearsAndTheRemovalKeysActOnlyInPointEditing) {
  Canvas canvas;
  canvas.click(420, 120);
  canvas.key(shell::NamedKey::escape);
  EXPECT_TRUE(canvas.selection().empty());

  // "Remove selected points" is a point-editing action: outside a path
  // session neither key removes the selected layer.
  canvas.click(430, 130);
  canvas.key(std::string("x"));
  canvas.key(shell::NamedKey::delete_key);
  EXPECT_NE(canvas.window->context().session.document().scene(canvas.scene)->node(canvas.c), nullptr);
  EXPECT_EQ(canvas.selection().size(), 1U);
}

TEST(CanvasInput, TheHoverFollowsThePointerAndLosingFocusEndsADrag) {
  Canvas canvas;
  canvas.move(430, 130);
  ASSERT_TRUE(canvas.window->areas().canvas_input.hover().has_value());
  EXPECT_EQ(canvas.window->areas().canvas_input.hover()->node, canvas.c);
  canvas.move(700, 400);
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value());
  canvas.move(430, 30);
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value()) << "no hover under the top bar";

  const domain::Transform3 before = canvas.transform(canvas.c);
  canvas.press(420, 120);
  canvas.move(480, 160);
  canvas.send(ev::Focused{false});
  EXPECT_EQ(canvas.transform(canvas.c), before);
  EXPECT_FALSE(canvas.window->areas().tools.transform().drag().has_value());
  EXPECT_TRUE(canvas.window->context().session.history().undo_entries().empty());

  // A new document drops the hover of a node it does not hold, so its
  // outline is not drawn over the new canvas; the pointer has not moved.
  canvas.move(430, 130);
  ASSERT_TRUE(canvas.window->areas().canvas_input.hover().has_value());
  {
    domain::Document fresh = domain::Document::untitled();
    fresh.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    ASSERT_TRUE(
        canvas.window->areas().document_changes.replace_document(std::move(fresh), std::nullopt, nullptr).has_value());
  }
  EXPECT_FALSE(canvas.window->areas().canvas_input.hover().has_value()) << "the old node's outline stays after a new document";
}

TEST(CanvasInput, TheOrbitCameraFollowsTheStoredCameraOfA3dScene) {
  struct Case {
    const char* name;
    base::Vec3 eye;
    base::Vec3 target;
    float yaw, pitch, distance;
    base::Vec3 want_target;
  };
  const float pi = std::numbers::pi_v<float>;
  const Case cases[] = {
      {"straight above", {1, 11, 2}, {1, 1, 2}, 0.0F, pi / 2, 10.0F, {1, 1, 2}},
      {"far away", {0, 0, 25000}, {0, 0, 0}, 0.0F, 0.0F, 10000.0F, {0, 0, 0}},
      {"along x", {3, 0, 0}, {0, 0, 0}, pi / 2, 0.0F, 3.0F, {0, 0, 0}},
      {"eye on the target", {5, 5, 5}, {5, 5, 5}, pi / 4, pi / 6, 8.0F, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const domain::SceneCamera stored{domain::SceneCamera::Perspective{c.eye, c.target, 0.9F, 0.5F, 500.0F}};
    const domain::Scene flat = domain::Scene::new_with_root("Space", stored);
    domain::Document document = domain::Document::untitled();
    document.add_scene(domain::Scene(flat.id(), "Space", domain::SceneKind::ThreeD, stored, domain::PrototypeDevice{},
                                     flat.root(), flat.nodes()));
    auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
    ASSERT_TRUE(window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
    const std::optional<camera::Camera3d>& orbit = Testing::orbit(*window);
    ASSERT_TRUE(orbit.has_value());
    EXPECT_NEAR(orbit->yaw, c.yaw, 1e-5);
    EXPECT_NEAR(orbit->pitch, c.pitch, 1e-5);
    EXPECT_NEAR(orbit->distance, c.distance, 1e-3);
    EXPECT_EQ(orbit->target, c.want_target);
    EXPECT_EQ(orbit->width, 1.0F) << "no surface yet: the viewport is at least 1";
  }
  // A 2D scene has none.
  Canvas canvas;
  fx::SceneFixture flat;
  domain::Document document = domain::Document::untitled();
  document.add_scene(flat.scene);
  ASSERT_TRUE(
      canvas.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
  EXPECT_FALSE(Testing::orbit(*canvas.window).has_value());
}

// ------------------------------------------------------ handles and groups

TEST(CanvasInput, AMarqueedThreeNodeMoveIsOneUndoStep) {
  Canvas canvas;
  canvas.press(60, 60);
  canvas.move(500, 300);
  canvas.release();
  ASSERT_EQ(canvas.selection().size(), 3U);
  const domain::Transform3 a = canvas.transform(canvas.a);
  const domain::Transform3 b = canvas.transform(canvas.b);
  const domain::Transform3 c = canvas.transform(canvas.c);
  canvas.press(425, 125);
  canvas.move(445, 165);
  canvas.release();
  EXPECT_EQ(canvas.transform(canvas.b).translation, (base::Vec3{170, 190, 0}));
  ASSERT_EQ(canvas.window->context().session.history().undo_entries().size(), 1U);
  ASSERT_TRUE(canvas.window->areas().history_steps.apply_undo().value_or(false));
  EXPECT_EQ(canvas.transform(canvas.a), a);
  EXPECT_EQ(canvas.transform(canvas.b), b);
  EXPECT_EQ(canvas.transform(canvas.c), c);
}

TEST(CanvasInput, ASideHandleScalesOneAxisShiftFollowsYAndZeroIsNeverReached) {
  struct Case {
    const char* name;
    shell::Modifiers held;
    base::Vec2 to;       // where C's bottom side handle (425, 150) is dragged
    base::Vec2 scale;
    float x;             // C's x afterwards: it scales about its top side's middle
  };
  const Case cases[] = {
      {"down: only y grows", 0, {440, 170}, {1, 1.4F}, 400},
      {"with Shift both follow y", shell::Modifier::shift, {440, 170}, {1.4F, 1.4F}, 390},
      {"onto the top side stops at 0.001", 0, {425, 100}, {1, 0.001F}, 400},
      {"through it mirrors at -0.001", shell::Modifier::command, {425, 99.99}, {1, -0.001F}, 400},
      {"past it mirrors", 0, {425, 50}, {1, -1}, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    canvas.modifiers(c.held);
    canvas.press(425, 150);
    ASSERT_TRUE(canvas.window->areas().tools.transform().drag().has_value());
    EXPECT_EQ(canvas.window->areas().tools.transform().drag()->mode, TransformDrag::Mode::Scale);
    canvas.move(c.to.x, c.to.y);
    canvas.release();
    canvas.modifiers(0);
    const domain::Transform3 t = canvas.transform(canvas.c);
    EXPECT_NEAR(t.scale.x, c.scale.x, 1e-5) << "a Select-tool side handle never changes x scale unless Shift";
    EXPECT_NEAR(t.scale.y, c.scale.y, 1e-5);
    EXPECT_NEAR(t.translation.x, c.x, 1e-3);
    EXPECT_EQ(t.translation.y, 100.0F) << "the opposite side stays";
    EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1U);
  }
}

TEST(CanvasInput, CtrlHeldSnapsNothing) {
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "Ctrl held" : "snapping");
    Canvas canvas;
    canvas.click(432, 132);  // far enough from the press for no double click
    canvas.modifiers(ctrl ? shell::Modifier::command : 0);
    // C's left edge lands 3 units right of A's right edge (x = 200).
    canvas.press(425, 125);
    canvas.move(228, 125);
    EXPECT_EQ(canvas.window->areas().tools.transform().drag()->snapping.has_value(), !ctrl);
    canvas.release();
    canvas.modifiers(0);
    EXPECT_EQ(canvas.transform(canvas.c).translation.x, ctrl ? 203.0F : 200.0F);
  }
}

TEST(CanvasInput, TheRotationZoneTurnsAboutTheCentreInFifteenDegreeStepsWithShift) {
  const float pi = std::numbers::pi_v<float>;
  struct Case {
    const char* name;
    shell::Modifiers held;
    float degrees;   // how far the pointer turns about C's centre
    float expected;  // the turn C gets
  };
  const Case cases[] = {
      {"a quarter turn", 0, 90, 90},
      {"7 degrees with Shift is none", shell::Modifier::shift, 7, 0},
      {"8 degrees with Shift is 15", shell::Modifier::shift, 8, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    canvas.modifiers(c.held);
    canvas.press(460, 90);  // beyond C's top-right corner
    ASSERT_TRUE(canvas.window->areas().tools.transform().drag().has_value());
    EXPECT_EQ(canvas.window->areas().tools.transform().drag()->mode, TransformDrag::Mode::Rotate);
    const float turn = c.degrees * pi / 180;
    const base::Vec2 u{35, -35};
    canvas.move(425 + u.x * std::cos(turn) - u.y * std::sin(turn), 125 + u.x * std::sin(turn) + u.y * std::cos(turn));
    canvas.release();
    canvas.modifiers(0);
    const domain::Transform3 t = canvas.transform(canvas.c);
    const float got = 2 * std::atan2(t.rotation.z, t.rotation.w) * 180 / pi;
    EXPECT_NEAR(got, c.expected, 1e-3);
    // The centre stays where it was.
    const base::Affine2 placed = t.to_affine_2d();
    const base::Vec2 centre = placed.transform_point({25, 25});
    EXPECT_NEAR(centre.x, 425, 1e-3);
    EXPECT_NEAR(centre.y, 125, 1e-3);
    EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), c.expected == 0 ? 0U : 1U);
  }
}

TEST(CanvasInput, APressRotatesExactlyWhereTheCursorShowsTheRotationZone) {
  using Kind = HandleHit::Kind;
  struct Case {
    const char* name;
    base::Vec2 at;  // from C's top-right corner (450, 100)
    Kind cursor;
    std::optional<TransformDrag::Mode> drag;  // none: a marquee on empty canvas
  };
  const Case cases[] = {
      {"10 beyond both edges", {10, -10}, Kind::Rotate, TransformDrag::Mode::Rotate},
      {"18 beyond both edges, 25 from the corner", {18, -18}, Kind::Rotate, TransformDrag::Mode::Rotate},
      {"25 beyond both edges", {25, -25}, Kind::None, std::nullopt},
      {"beside the right edge, below the top one", {6, 3}, Kind::None, std::nullopt},
      {"above the top edge, left of the right one", {-3, -6}, Kind::None, std::nullopt},
      {"on the corner", {2, -2}, Kind::Resize, TransformDrag::Mode::Scale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    Testing::forget_clicks(*canvas.window);
    canvas.move(450 + c.at.x, 100 + c.at.y);
    EXPECT_EQ(canvas.window->areas().pointer_cursor.handle_under_pointer().kind, c.cursor);
    canvas.send(ev::MouseInput{true, shell::MouseButton::left});
    const auto& drag = canvas.window->areas().tools.transform().drag();
    EXPECT_EQ(drag ? std::optional{drag->mode} : std::nullopt, c.drag);
    canvas.release();
  }
}

TEST(CanvasInput, PressingOneOfTwoSelectedShapesInAnEnteredFrameDragsBoth) {
  // Two shapes in a frame, and another frame above them that covers the
  // left one.
  fx::SceneFixture fixture;
  const domain::NodeId holder = fixture.add(fx::at(fx::frame(300, 200, {1, 1, 1, 1}), 100, 100));
  const auto shape = [](float x, float y) {
    domain::Path path;
    const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{50, 0}, base::Vec2{50, 50},
                                            base::Vec2{0, 50}};
    path.subpaths.push_back(domain::Subpath::polyline(corners, true));
    path.fill = domain::Paint::one(domain::Rgba{1, 0, 0, 1});
    return fx::at(scene_draw::new_node_owned_name("Rectangle", domain::NodeData{std::move(path)}), x, y);
  };
  const domain::NodeId left = fixture.add(shape(20, 20), holder);
  const domain::NodeId right = fixture.add(shape(120, 20), holder);
  const domain::NodeId over = fixture.add(fx::at(fx::frame(80, 80, {0, 0, 1, 0.5F}), 110, 110));
  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = fixture.scene.id();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  const auto send = [&](const shell::WindowEvent& event) { Testing::input(*window, event); };
  const auto click = [&](double x, double y) { Testing::click(*window, x, y); };
  const auto at = [&](const domain::NodeId& id) {
    return window->context().session.document().scene(scene)->node(id)->transform.translation;
  };

  // A double click enters the frame at the right shape; Shift adds the
  // left one, whose point the other frame covers.
  click(245, 145);
  click(245, 145);
  ASSERT_EQ(window->context().session.selection(), std::vector{right});
  send(ev::ModifiersChanged{shell::Modifier::shift});
  click(145, 145);
  send(ev::ModifiersChanged{0});
  ASSERT_EQ(window->context().session.selection(), (std::vector{right, left}));

  // The left shape pressed and dragged: both move.
  Testing::forget_clicks(*window);
  send(ev::CursorMoved{145, 145});
  send(ev::MouseInput{true, shell::MouseButton::left});
  send(ev::CursorMoved{165, 160});
  send(ev::CursorMoved{185, 175});
  send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_EQ(window->context().session.selection(), (std::vector{right, left})) << "the press keeps the selection";
  EXPECT_EQ(at(left).x, 60.0F);
  EXPECT_EQ(at(left).y, 50.0F);
  EXPECT_EQ(at(right).x, 160.0F);
  EXPECT_EQ(at(right).y, 50.0F);
  EXPECT_EQ(at(holder).x, 100.0F) << "the frames stay";
  EXPECT_EQ(at(over).x, 110.0F);
}

TEST(CanvasInput, AClickOnAGroupsChildTakesTheGroupAndADoubleClickTheChild) {
  fx::SceneFixture fixture;
  const domain::NodeId group = fixture.add(fx::at(fx::group(), 0, 0));
  const domain::NodeId child = fixture.add(fx::at(fx::frame(100, 100), 100, 100), group);
  (void)fixture.add(fx::at(fx::frame(100, 100), 300, 100), group);
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  const auto click = [&](double x, double y) { Testing::click(*window, x, y); };
  click(150, 150);
  EXPECT_EQ(window->context().session.selection(), std::vector{group}) << "an unentered group is taken whole";
  click(150, 150);
  EXPECT_EQ(window->context().session.selection(), std::vector{child}) << "the double click enters it";
  EXPECT_TRUE(window->context().session.history().undo_entries().empty());

  // `RequestDispatcher`'s "click" with count 2 is the same double click.
  auto fresh = EditorWindow::create(WindowConfig{}, window->context().session.document());
  Testing::set_view(*fresh, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  fresh->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::Click{150, 150, 2}});
  EXPECT_EQ(fresh->context().session.selection(), std::vector{child});
}

// Containers within containers: the double click enters the outer one and
// selects the node the hit test finds inside it, which through groups is the
// frame under the pointer itself, while a frame inside stands for its own
// children; a later click in the entered container takes its child.
TEST(CanvasInput, ADoubleClickIntoNestedContainersSelectsTheNodeFoundInside) {
  struct Case {
    const char* name;
    bool outer_group;
    bool inner_group;
    bool found_is_leaf;  // else the inner container is found
  };
  const Case cases[] = {
      {"a group in a group: the frame under the pointer", true, true, true},
      {"a group in a frame: the frame under the pointer", false, true, true},
      {"a frame in a group: the inner frame", true, false, false},
      {"a frame in a frame: the inner frame", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::SceneFixture fixture;
    const domain::NodeId outer = fixture.add(fx::at(c.outer_group ? fx::group() : fx::frame(400, 400), 50, 50));
    const domain::NodeId inner = fixture.add(fx::at(c.inner_group ? fx::group() : fx::frame(300, 300), 20, 20), outer);
    const domain::NodeId leaf = fixture.add(fx::at(fx::frame(100, 100), 30, 30), inner);
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
    const auto click = [&](double x, double y) { Testing::click(*window, x, y); };
    // The leaf's middle, (50 + 20 + 30 + 50) on both axes.
    click(150, 150);
    ASSERT_EQ(window->context().session.selection(), std::vector{outer}) << "the outer container is taken whole";
    click(150, 150);
    EXPECT_EQ(window->context().session.selection(), std::vector{c.found_is_leaf ? leaf : inner});
    EXPECT_EQ(window->areas().selection_operations.entered_container(), std::optional(outer));
    // Empty canvas first: a press on the selection would move it instead.
    Testing::forget_clicks(*window);
    click(700, 550);
    ASSERT_TRUE(window->context().session.selection().empty());
    Testing::forget_clicks(*window);
    click(150, 150);
    EXPECT_EQ(window->context().session.selection(), std::vector{inner}) << "a click takes the entered one's child";
  }
}

TEST(CanvasInput, ADoubleClickIsTimedByWhenItsClicksHappenedNotByWhenTheyAreRouted) {
  fx::SceneFixture fixture;
  const domain::NodeId group = fixture.add(fx::at(fx::group(), 0, 0));
  const domain::NodeId child = fixture.add(fx::at(fx::frame(100, 100), 100, 100), group);
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  for (const testing::DoubleClickCase& c : testing::kDoubleClickCases) {
    SCOPED_TRACE(c.what);
    auto window = EditorWindow::create(WindowConfig{}, document);
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
    const Instant t0 = std::chrono::steady_clock::now();
    const auto click = [&](double x, std::optional<Instant> at, Instant routed) {
      window->hold_clock_at(routed);
      Testing::input(*window, ev::CursorMoved{x, 150});
      Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left, at});
      Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left, at});
    };
    click(150, c.apart ? std::optional<Instant>(t0) : std::nullopt, t0);
    ASSERT_EQ(window->context().session.selection(), std::vector{group});
    click(150 + c.dx, c.apart ? std::optional<Instant>(t0 + *c.apart) : std::nullopt, t0 + c.routed_apart);
    EXPECT_EQ(window->context().session.selection(), c.is_double ? std::vector{child} : std::vector{group});
  }
}

// A 2D drag's release names no gizmo axis or handle: both read 0, for a
// scale by a corner handle as for a move.
TEST(CanvasInput, ATwoDimensionalDragLogsAxisAndHandleKindZero) {
  struct Case {
    const char* name;
    double x, y;  // the press, on C's corner handle or inside it
  } cases[] = {{"scale", 450, 150}, {"move", 420, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    renderer::testing::LogCapture log;
    canvas.press(c.x, c.y);
    canvas.move(c.x + 30, c.y + 10);
    canvas.release();
    EXPECT_EQ(log.count("transformed about an axis nodes=1 axis=0 mode=0"), 1) << ::testing::PrintToString(log.messages());
  }
}

TEST(CanvasInput, TheScaleToolScalesContentThroughOneGestureEachMovementReplacingTheLast) {
  struct Case {
    const char* name;
    shell::Modifiers held;
    bool cancel;
    base::Vec2 size;  // C's stored size at the release (50 × 50 before)
  };
  const Case cases[] = {
      {"a corner scales proportionally", 0, false, {100, 100}},
      {"with Shift it follows each axis", shell::Modifier::shift, false, {100, 60}},
      {"Escape takes the whole drag back", 0, true, {50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas;
    canvas.click(425, 125);
    canvas.window->areas().commands.execute_command(
        florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Scale}});
    canvas.modifiers(c.held);
    canvas.press(450, 150);  // C's bottom right corner handle
    ASSERT_TRUE(canvas.window->areas().tools.transform().drag().has_value());
    EXPECT_TRUE(canvas.window->areas().tools.transform().drag()->preview);
    EXPECT_TRUE(canvas.window->context().session.gesture().has_value()) << "the drag previews inside a gesture";
    canvas.move(475, 155);
    canvas.move(500, 160);  // factors 2 and 1.2 from the press, not from the last movement
    const auto size_of_c = [&] {
      return *canvas.window->context().session.document().scene(canvas.scene)->node(canvas.c)->data.stored_size();
    };
    EXPECT_EQ(canvas.window->context().session.gesture()->commands.size(), 1U)
        << "each movement replaces the previous preview";
    if (c.cancel) {
      canvas.key(shell::NamedKey::escape);
    } else {
      canvas.release();
    }
    canvas.modifiers(0);
    EXPECT_FALSE(canvas.window->context().session.gesture().has_value());
    EXPECT_NEAR(size_of_c().x, c.size.x, 1e-3);
    EXPECT_NEAR(size_of_c().y, c.size.y, 1e-3);
    EXPECT_EQ(canvas.transform(canvas.c).scale, (base::Vec3{1, 1, 1})) << "the content scales, not the node";
    EXPECT_EQ(canvas.transform(canvas.c).translation.x, 400.0F) << "the opposite corner stays";
    EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), c.cancel ? 0U : 1U);
    if (!c.cancel) {
      ASSERT_TRUE(canvas.window->areas().history_steps.apply_undo().value_or(false));
      EXPECT_EQ(size_of_c(), (base::Vec2{50, 50})) << "one undo takes the whole scale back";
    }
  }
}

// --------------------------------------------------------------- snapping

// Two frames 50 apart in a row and a third to move, inside a frame 400
// wide; scene points are pixels.
struct Row {
  Row() {
    fx::SceneFixture fixture;
    holder = fixture.add(fx::at(fx::frame(400, 200), 0, 300));
    first = fixture.add(fx::at(fx::frame(50, 50), 10, 20), holder);
    second = fixture.add(fx::at(fx::frame(50, 50), 110, 20), holder);
    moving = fixture.add(fx::at(fx::frame(50, 50), 300, 120), holder);
    scene = fixture.scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
    window->areas().selection_operations.set_selection({moving});
  }
  void send(const shell::WindowEvent& event) { Testing::input(*window, event); }
  // Drags the moving frame by (dx, dy) from inside it and answers its place.
  base::Vec3 drag_by(float dx, float dy, bool release = true) {
    send(ev::CursorMoved{325, 445});
    send(ev::MouseInput{true, shell::MouseButton::left});
    send(ev::CursorMoved{325 + dx, 445 + dy});
    if (release) send(ev::MouseInput{false, shell::MouseButton::left});
    return window->context().session.document().scene(scene)->node(moving)->transform.translation;
  }
  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId holder, first, second, moving;
};

// A page holding one filled box path, (300, 300) to (400, 400), its anchors
// at its corners; scene points and window pixels coincide.
struct BoxPath {
  BoxPath() {
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{100, 0}, base::Vec2{100, 100},
                                            base::Vec2{0, 100}};
    domain::Path payload;
    payload.subpaths = {domain::Subpath::polyline(corners, true)};
    payload.fill = {domain::Paint{domain::Paint::Solid{{0, 0, 0, 1}, true}}};
    path = fixture.add(fx::at(scene_draw::new_node_owned_name("Path", domain::NodeData{payload}), 300, 300));
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
    canvas.window = EditorWindow::create(WindowConfig{}, std::move(document));
    canvas.scene = scene;
    Testing::set_view(*canvas.window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  }
  [[nodiscard]] const domain::Subpath& subpath() const {
    return canvas.window->context().session.document().scene(scene)->node(path)->data.get_if<domain::Path>()
        ->subpaths.front();
  }
  [[nodiscard]] bool editing_points() const { return canvas.window->areas().tools.path_edit().session().has_value(); }
  [[nodiscard]] std::size_t steps() const { return canvas.window->context().session.history().undo_entries().size(); }
  // Opens the path's points with a double click in its middle.
  void open_points() {
    canvas.click(350, 350);
    canvas.click(350, 350);
    ASSERT_TRUE(editing_points());
    Testing::forget_clicks(*canvas.window);
  }

  Canvas canvas;
  domain::SceneId scene;
  domain::NodeId path;
};

// The whole edge of a selected path's frame is a resize handle; a double
// click there still opens its points, whether the first click selected the
// path or, on a path already selected, started a resize of it. A corner
// dragged afterwards moves its anchor; nothing is scaled.
TEST(CanvasInput, ADoubleClickOnAPathsFrameEdgeOpensItsPointsInsteadOfResizingIt) {
  for (const bool selected_first : {false, true}) {
    SCOPED_TRACE(selected_first ? "the path selected before" : "nothing selected before");
    BoxPath box;
    if (selected_first) box.canvas.window->areas().selection_operations.set_selection({box.path});
    box.canvas.press(302, 350);  // 2 pixels inside the left edge
    EXPECT_EQ(box.canvas.selection(), std::vector{box.path});
    const std::optional<TransformDrag>& first = box.canvas.window->areas().tools.transform().drag();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->mode == TransformDrag::Mode::Scale, selected_first)
        << "on a selected path the first press takes the edge's handle, else it selects and moves";
    box.canvas.release();
    box.canvas.press(302, 350);
    EXPECT_TRUE(box.editing_points()) << "the second press is a double click on the path";
    EXPECT_FALSE(box.canvas.window->areas().tools.transform().active()) << "no resize starts";
    box.canvas.release();

    Testing::forget_clicks(*box.canvas.window);
    box.canvas.press(400, 400);  // the bottom-right anchor
    box.canvas.move(385, 385);
    box.canvas.move(373, 377);
    box.canvas.release();
    EXPECT_EQ(box.canvas.transform(box.path).scale, (base::Vec3{1, 1, 1})) << "the path is not scaled";
    const base::Vec2 corner = box.subpath().segments[1].to();
    EXPECT_NEAR(corner.x, 73.0F, 1.0F) << "the anchor follows the pointer";
    EXPECT_NEAR(corner.y, 77.0F, 1.0F);
    EXPECT_EQ(box.subpath().segments[0].to(), (base::Vec2{100, 0})) << "the other anchors stay";
  }
}

// In point editing a press on a segment adds a point there, the closing
// edge of a closed contour included, as one undo step; a press 7 pixels
// off every segment adds none.
TEST(CanvasInput, InPointEditingAPressOnASegmentAddsAPointThere) {
  struct Case {
    const char* name;
    base::Vec2 at;
    std::size_t segments;           // after the press (3 before: the closing edge is implicit)
    std::optional<base::Vec2> added;  // the new anchor, in the path's space
  };
  const Case cases[] = {
      {"the top edge", {330, 302}, 4, base::Vec2{30, 0}},
      {"the closing edge", {298, 360}, 5, base::Vec2{0, 60}},
      {"7 pixels off the right edge", {407, 350}, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxPath box;
    box.open_points();
    const std::size_t steps = box.steps();
    box.canvas.press(c.at.x, c.at.y);
    box.canvas.release();
    EXPECT_TRUE(box.editing_points());
    ASSERT_EQ(box.subpath().segments.size(), c.segments);
    EXPECT_EQ(box.steps(), steps + (c.added ? 1U : 0U));
    if (!c.added) continue;
    const auto& segments = box.subpath().segments;
    const bool found = std::ranges::any_of(segments, [&](const domain::Segment& segment) {
      return (segment.to() - *c.added).length() < 0.05F;
    });
    EXPECT_TRUE(found) << "a point where the press was, on the segment";
    EXPECT_TRUE(box.subpath().closed);
  }
}

// In point editing a press on empty space forgets the last click. Inside
// the filled box, away from its points, a press is empty space to the point
// editing but lands on the path for the canvas: after Escape ends the point
// editing, a quick press there is a first click, which selects the path and
// opens no points again. Two quick presses on an anchor are a double click
// and turn it smooth.
TEST(CanvasInput, InPointEditingAPressOnEmptySpaceIsNoHalfOfADoubleClick) {
  BoxPath box;
  box.open_points();
  box.canvas.click(350, 350);
  box.canvas.key(shell::NamedKey::escape);
  ASSERT_FALSE(box.editing_points());
  box.canvas.click(350, 350);
  EXPECT_FALSE(box.editing_points()) << "no double click on the path";
  EXPECT_EQ(box.canvas.selection(), std::vector{box.path});

  BoxPath anchors;
  anchors.open_points();
  anchors.canvas.click(400, 300);
  anchors.canvas.click(400, 300);
  EXPECT_FALSE(std::ranges::all_of(anchors.subpath().segments, [](const domain::Segment& segment) {
    return std::holds_alternative<domain::Segment::Line>(segment.kind);
  })) << "a double click on an anchor turns it smooth";
}

TEST(CanvasSnapping, AMoveRepeatsTheGapBetweenSiblingsOrMeetsTheContainersEdge) {
  {
    // Left edge proposed at 213 on the siblings' row: the gap of 50 after
    // the second frame puts it at 210.
    Row row;
    const base::Vec3 placed = row.drag_by(-87, -100, false);
    EXPECT_EQ(placed.x, 210.0F);
    const auto& snapping = row.window->areas().tools.transform().drag()->snapping;
    ASSERT_TRUE(snapping.has_value());
    ASSERT_TRUE(snapping->spacing[0].has_value());
    EXPECT_EQ(snapping->spacing[0]->value, 50.0F);
    row.send(ev::MouseInput{false, shell::MouseButton::left});
    EXPECT_EQ(row.window->context().session.history().undo_entries().size(), 1U);
  }
  {
    // Right edge proposed at 396, four short of the container's edge.
    Row row;
    const base::Vec3 placed = row.drag_by(46, 0);
    EXPECT_EQ(placed.x, 350.0F);
    EXPECT_EQ(placed.y, 120.0F);
  }
  {
    // The container's centre (200) is no target.
    Row row;
    EXPECT_EQ(row.drag_by(-73, 0).x, 227.0F);
  }
  {
    // A hidden sibling is no candidate: without it there is no gap to repeat.
    Row row;
    domain::Document document = row.window->context().session.document();
    ASSERT_TRUE(domain::command::Command::apply(
                    domain::command::SetVisible{row.scene, row.second, false}, document)
                    .has_value());
    ASSERT_TRUE(
        row.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
    Testing::set_view(*row.window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
    row.window->areas().selection_operations.set_selection({row.moving});
    EXPECT_EQ(row.drag_by(-87, -100).x, 213.0F);
  }
}

// A sibling 10.4 wide at (400, 500) and a 10 × 10 frame at (430, 300)
// dragged so its left edge nears 410.4: it takes the sibling's edge, and
// with snap to pixel it lands on the whole 410, where no guide is left.
TEST(CanvasSnapping, SnapToPixelDropsTheGuideTheRoundedNodeNoLongerMeets) {
  struct Case {
    bool whole;
    float x;
    bool guide;
  } cases[] = {{false, 410.4F, true}, {true, 410.0F, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole ? "snap to pixel" : "free");
    fx::SceneFixture fixture;
    (void)fixture.add(fx::at(fx::frame(10.4F, 10), 400, 500));
    const domain::NodeId moving = fixture.add(fx::at(fx::frame(10, 10), 430, 300));
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    (void)document.set_snap_to_pixel(c.whole);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
    window->areas().selection_operations.set_selection({moving});
    Testing::input(*window, ev::CursorMoved{435, 305});
    Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, ev::CursorMoved{416.4, 305});
    ASSERT_TRUE(window->areas().tools.transform().drag().has_value());
    EXPECT_FLOAT_EQ(window->context().session.document().scenes().front().node(moving)->transform.translation.x, c.x);
    const auto& snapping = window->areas().tools.transform().drag()->snapping;
    EXPECT_EQ(snapping.has_value() && snapping->guides && snapping->guides->first.has_value(), c.guide);
    Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  }
}

// A window on a page holding one frame 100 × 100 at (300, 100); scene
// points are pixels.
std::unique_ptr<EditorWindow> beside_a_frame() {
  fx::SceneFixture fixture;
  (void)fixture.add(fx::at(fx::frame(100, 100), 300, 100));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Testing::set_view(*window, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  return window;
}

TEST(CanvasSnapping, ARectangleDrawnBesideAFrameTakesItsEdge) {
  auto window = beside_a_frame();
  window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Rectangle}});
  Testing::input(*window, ev::CursorMoved{100, 250});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  // The corner 4 short of the frame's left edge (300): the width snaps.
  Testing::input(*window, ev::CursorMoved{296, 297});
  const std::optional<CreateDrag>& drag = Testing::create_drag(*window);
  ASSERT_TRUE(drag.has_value());
  ASSERT_TRUE(drag->outline.has_value());
  EXPECT_EQ(drag->outline->max_x, 300.0F);
  ASSERT_TRUE(drag->snapping.has_value());
  EXPECT_TRUE(drag->snapping->guides->first.has_value());
  Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  const domain::Scene& scene = window->context().session.document().scenes().front();
  ASSERT_EQ(window->context().session.selection().size(), 1U);
  const domain::Node* made = scene.node(window->context().session.selection().front());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform.translation.x, 100.0F);
  const auto bounds = scene_draw::subtree_world_bounds(scene, made->id);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_NEAR(bounds->max_x - bounds->min_x, 200.0F, 1e-3F) << "the snapped corner sets the width";
  EXPECT_EQ(window->context().session.history().undo_entries().size(), 1U);
}

// A click snaps what it places beside the frame (its left edge at 300): a
// rectangle's default-size corner, a text's press point, a line's end.
TEST(CanvasSnapping, ACreationClickSnapsLikeADrag) {
  struct Case {
    const char* name;
    florn::protocol::Tool tool;
    base::Vec2 at;
    float x, width;  // of the node after the click; width 0: not measured
  };
  const Case cases[] = {
      {"a rectangle's corner 3 short of the edge", florn::protocol::Tool::Rectangle, {197, 50}, 197, 103},
      {"a line's end 4 short of it", florn::protocol::Tool::Line, {196, 150}, 196, 104},
      {"a text's press point 3 short of it", florn::protocol::Tool::Text, {297, 250}, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = beside_a_frame();
    window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{c.tool}});
    Testing::input(*window, ev::CursorMoved{c.at.x, c.at.y});
    Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
    const domain::Scene& scene = window->context().session.document().scenes().front();
    ASSERT_EQ(window->context().session.selection().size(), 1U);
    const domain::Node* made = scene.node(window->context().session.selection().front());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform.translation.x, c.x);
    if (c.width > 0) {
      // A shape's stored size (a line's stroke reaches past its ends), else
      // the path's drawn bounds.
      std::optional<float> width;
      if (const std::optional<base::Vec2> size = made->data.stored_size()) width = size->x;
      if (const auto bounds = scene_draw::subtree_world_bounds(scene, made->id); !width && bounds) {
        width = bounds->max_x - bounds->min_x;
      }
      ASSERT_TRUE(width.has_value());
      EXPECT_NEAR(*width, c.width, 1e-3F) << "the snapped end sets the width";
    }
    EXPECT_EQ(window->context().session.history().undo_entries().size(), 1U);
  }
}

// A press with the image tool forgets the last click like every creation
// press, so that it is never the second half of a double click.
TEST(CanvasInput, TheImageToolsPressForgetsTheLastClick) {
  auto window = beside_a_frame();
  Testing::input(*window, ev::CursorMoved{350, 150});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_TRUE(InputTesting::repeat_click(*window).at.has_value()) << "the click on the frame is recorded";
  window->areas().commands.execute_command(
      florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Image}});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(Testing::create_drag(*window).has_value()) << "the image tool took the press";
  EXPECT_FALSE(InputTesting::repeat_click(*window).at.has_value());
  // Choosing another tool drops the placement before its release asks for a file.
  window->areas().commands.execute_command(
      florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Select}});
  EXPECT_FALSE(Testing::create_drag(*window).has_value());
}

// At 81% zoom pointer positions fall between scene units: with snap to
// pixel a rectangle is drawn and then moved on whole units, and without it
// (a new document's setting) it keeps where the pointer put it.
TEST(CanvasSnapping, ARectangleDrawnAndMovedAt81PercentLandsOnWholeUnitsWithSnapToPixel) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "snap to pixel" : "free");
    fx::SceneFixture fixture;
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    (void)document.set_snap_to_pixel(whole);
    auto window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::set_view(*window, {{400, 300}, {800, 600}, 0.81F}, 1.0);
    window->areas().commands.execute_command(
        florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Rectangle}});
    Testing::input(*window, ev::CursorMoved{100, 250});
    Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, ev::CursorMoved{377, 527});
    Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
    ASSERT_EQ(window->context().session.selection().size(), 1U);
    const domain::NodeId made = window->context().session.selection().front();
    const auto placed = [&] {
      const domain::Scene& scene = window->context().session.document().scenes().front();
      const auto bounds = scene_draw::subtree_world_bounds(scene, made);
      EXPECT_TRUE(bounds.has_value());
      const base::Vec2 extent = bounds ? base::Vec2{bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y}
                                       : base::Vec2{};
      return std::pair{scene.node(made)->transform.translation, extent};
    };
    const auto [at, size] = placed();
    const float x0 = 400.0F + (100.0F - 400.0F) / 0.81F;
    const float y0 = 300.0F + (250.0F - 300.0F) / 0.81F;
    if (whole) {
      EXPECT_EQ(at.x, std::round(x0));
      EXPECT_EQ(at.y, std::round(y0));
      EXPECT_EQ(size.x, std::round(277.0F / 0.81F));
      EXPECT_EQ(size.y, std::round(277.0F / 0.81F));
    } else {
      EXPECT_NEAR(at.x, x0, 1e-3F);
      EXPECT_NE(at.x, std::round(at.x));
      EXPECT_NEAR(size.x, 277.0F / 0.81F, 1e-3F);
    }

    // Moved 7 points right and 3 down: 8.64 and 3.70 scene units.
    window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Select}});
    Testing::input(*window, ev::CursorMoved{200, 350});
    Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, ev::CursorMoved{207, 353});
    Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
    const base::Vec3 moved = placed().first;
    if (whole) {
      EXPECT_EQ(moved.x, std::round(at.x + 7.0F / 0.81F));
      EXPECT_EQ(moved.y, std::round(at.y + 3.0F / 0.81F));
    } else {
      EXPECT_NEAR(moved.x, at.x + 7.0F / 0.81F, 1e-3F);
      EXPECT_NEAR(moved.y, at.y + 3.0F / 0.81F, 1e-3F);
    }
  }
}

TEST(CanvasSnapping, AShiftDrawnSquareFollowsTheAxisWhoseGuideItsCornerMeets) {
  auto window = beside_a_frame();
  window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Frame}});
  Testing::input(*window, ev::CursorMoved{50, 0});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, ev::ModifiersChanged{shell::Modifier::shift});
  // The pointer is near no guide; the squared corner (246, 196) lies 4
  // short of the frame's top edge at 200, so both sides become 200.
  Testing::input(*window, ev::CursorMoved{246, 20});
  const std::optional<CreateDrag>& drag = Testing::create_drag(*window);
  ASSERT_TRUE(drag.has_value());
  EXPECT_EQ(drag->outline, (domain::Bounds{50, 0, 250, 200}));
  ASSERT_TRUE(drag->snapping.has_value());
  EXPECT_FALSE(drag->snapping->guides->first.has_value()) << "no x guide: the right edge is at 250";
  ASSERT_TRUE(drag->snapping->guides->second.has_value());
  EXPECT_EQ(drag->snapping->guides->second->coordinate, 200.0F);
  Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  Testing::input(*window, ev::ModifiersChanged{0});
  const domain::Node* made =
      window->context().session.document().scenes().front().node(window->context().session.selection().front());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->data.stored_size(), (base::Vec2{200, 200}));

  // The pen shows where its point snaps; the anchor stays where it was
  // pressed.
  window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Pen}});
  Testing::input(*window, ev::CursorMoved{500, 500});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  Testing::input(*window, ev::CursorMoved{397, 450});
  ASSERT_TRUE(drag.has_value());
  ASSERT_TRUE(drag->snapping.has_value()) << "397 is 3 short of the frame's right edge";
  EXPECT_EQ(drag->snapping->guides->first->coordinate, 400.0F);
  EXPECT_EQ(drag->pen.front().anchor, (base::Vec2{500, 500}));
}

// ------------------------------------------------------------------ gizmo

// A unit box at the origin of a 3D scene seen from +z, selected, with an
// 800 × 600 orbit viewport; `placed` turns or scales it.
struct Space {
  explicit Space(const domain::Transform3& placed = {}) {
    const domain::SceneCamera stored{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}};
    const domain::Scene flat = domain::Scene::new_with_root("Space", stored);
    domain::Scene space(flat.id(), "Space", domain::SceneKind::ThreeD, stored, domain::PrototypeDevice{}, flat.root(),
                        flat.nodes());
    domain::Mesh mesh;
    mesh.source.kind = domain::MeshSource::Box{{1, 1, 1}};
    domain::Node node = scene_draw::new_node_owned_name("Box", domain::NodeData{mesh});
    node.transform = placed;
    box = node.id;
    EXPECT_TRUE(space.insert(space.root(), std::move(node), 0).has_value());
    scene = space.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(space));
    window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
    EXPECT_TRUE(window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
    EXPECT_TRUE(Testing::orbit(*window).has_value());
    window->size_orbit(800, 600);
    window->areas().selection_operations.set_selection({box});
  }
  void send(const shell::WindowEvent& event) { Testing::input(*window, event); }
  // The screen point a third along the x handle from the centre.
  base::Vec2 on_x_handle(std::uint8_t mode) const {
    const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
    const gizmo::Gizmo g = gizmo::at(window->areas().selection_operations.gizmo_target()->centre, axes, mode, *Testing::orbit(*window), 1.0F);
    const base::Vec2 c = g.screen_centre;
    const base::Vec2 tip = g.handles[0].a_screen;
    return {c.x + (tip.x - c.x) * 0.66F, c.y + (tip.y - c.y) * 0.66F};
  }
  domain::Transform3 transform() const {
    return window->context().session.document().scene(scene)->node(box)->transform;
  }
  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId box;
};

TEST(CanvasGizmo, AnAxisHandleMovesOrScalesAlongItsAxisAsOneUndoStep) {
  for (const bool scaling : {false, true}) {
    SCOPED_TRACE(scaling ? "scale" : "move");
    Space space;
    ASSERT_TRUE(space.window->areas().selection_operations.gizmo_target().has_value());
    if (scaling) space.window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::Key{"r", true}});
    const domain::Transform3 before = space.transform();
    const base::Vec2 at = space.on_x_handle(scaling ? gizmo::Scale : gizmo::Move);
    space.send(ev::CursorMoved{at.x, at.y});
    space.send(ev::MouseInput{true, shell::MouseButton::left});
    ASSERT_TRUE(space.window->areas().tools.transform().drag().has_value()) << "the press grabs the handle";
    EXPECT_EQ(space.window->areas().tools.transform().drag()->mode, TransformDrag::Mode::GizmoAxis);
    EXPECT_EQ(space.window->areas().tools.transform().drag()->gizmo.scale, scaling);
    space.send(ev::CursorMoved{at.x + 60, at.y});
    const domain::Transform3 dragged = space.transform();
    if (scaling) {
      EXPECT_GT(dragged.scale.x, 1.0F);
      EXPECT_EQ(dragged.scale.y, 1.0F);
      EXPECT_EQ(dragged.translation, before.translation);
    } else {
      EXPECT_GT(dragged.translation.x, 0.1F);
      EXPECT_NEAR(dragged.translation.y, 0.0F, 1e-5);
      EXPECT_NEAR(dragged.translation.z, 0.0F, 1e-5);
    }
    EXPECT_TRUE(space.window->context().session.history().undo_entries().empty()) << "a preview until the release";
    space.send(ev::MouseInput{false, shell::MouseButton::left});
    EXPECT_FALSE(space.window->areas().tools.transform().drag().has_value());
    EXPECT_EQ(space.transform(), dragged);
    ASSERT_EQ(space.window->context().session.history().undo_entries().size(), 1U);
    ASSERT_TRUE(space.window->areas().history_steps.apply_undo().value_or(false));
    EXPECT_EQ(space.transform(), before);
  }
}

// On a box turned a quarter about z the scale gizmo's x handle points along
// the box's own x axis (up the screen), and dragging it stretches the box
// along that axis alone; moving and turning keep the world axes. An own
// axis scaled to nothing gives no scale gizmo.
TEST(CanvasGizmo, TheScaleHandlesFollowATurnedNodesOwnAxes) {
  const float half = std::sqrt(0.5F);
  domain::Transform3 turned;
  turned.rotation = base::Quat{0.0F, 0.0F, half, half};
  Space space(turned);
  for (const GizmoMode mode : {GizmoMode::Translate, GizmoMode::Rotate}) {
    const std::optional<GizmoTarget> target = space.window->areas().selection_operations.gizmo_target(mode);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->axes[0], (base::Vec3{1, 0, 0}));
    EXPECT_EQ(target->axes[2], (base::Vec3{0, 0, 1}));
  }
  space.window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::Key{"r", true}});
  const std::optional<GizmoTarget> target = space.window->areas().selection_operations.gizmo_target(GizmoMode::Scale);
  ASSERT_TRUE(target.has_value());
  const std::array<base::Vec3, 3> expected{base::Vec3{0, 1, 0}, base::Vec3{-1, 0, 0}, base::Vec3{0, 0, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(target->axes[i].x, expected[i].x, 1e-5F) << i;
    EXPECT_NEAR(target->axes[i].y, expected[i].y, 1e-5F) << i;
    EXPECT_NEAR(target->axes[i].z, expected[i].z, 1e-5F) << i;
  }
  const gizmo::Gizmo g = gizmo::at(target->centre, target->axes, gizmo::Scale, *Testing::orbit(*space.window), 1.0F);
  const base::Vec2 c = g.screen_centre;
  const base::Vec2 tip = g.handles[0].a_screen;
  EXPECT_NEAR(tip.x, c.x, 0.5F);
  EXPECT_LT(tip.y, c.y - 50.0F) << "the x handle points up the screen";
  const base::Vec2 at{c.x + (tip.x - c.x) * 0.66F, c.y + (tip.y - c.y) * 0.66F};
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.window->areas().tools.transform().drag().has_value()) << "the press grabs the x handle";
  EXPECT_EQ(space.window->areas().tools.transform().drag()->gizmo.index, 0U);
  space.send(ev::CursorMoved{at.x, at.y - 40});
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_GT(space.transform().scale.x, 1.2F);
  EXPECT_EQ(space.transform().scale.y, 1.0F);
  EXPECT_EQ(space.transform().scale.z, 1.0F);

  domain::Transform3 flat;
  flat.scale = {1.0F, 0.0F, 1.0F};
  Space squashed(flat);
  EXPECT_TRUE(squashed.window->areas().selection_operations.gizmo_target(GizmoMode::Translate).has_value());
  EXPECT_FALSE(squashed.window->areas().selection_operations.gizmo_target(GizmoMode::Scale).has_value());
}

// The selection's 3D bounds and the gizmo follow the box through the drag
// and stay where the release left it, and go back with the undo.
TEST(CanvasGizmo, TheSelectionsBoundsAndTheGizmoFollowAMoveDrag) {
  Space space;
  const auto bounds = [&]() -> std::optional<pick::WorldBox> {
    const std::optional<SelectionEntry> entry = space.window->areas().selection_operations.selection_entry(space.box);
    if (!entry) return std::nullopt;
    const auto* spatial = std::get_if<SelectionEntry::Spatial>(&entry->value);
    if (spatial == nullptr) return std::nullopt;
    return spatial->bounds;
  };
  const std::optional<pick::WorldBox> before = bounds();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(space.window->areas().selection_operations.gizmo_target().has_value());
  const base::Vec3 centre = space.window->areas().selection_operations.gizmo_target()->centre;
  const base::Vec2 at = space.on_x_handle(gizmo::Move);
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  const auto follows = [&](const char* when) {
    SCOPED_TRACE(when);
    const float moved = space.transform().translation.x;
    ASSERT_GT(moved, 0.1F);
    const std::optional<pick::WorldBox> now = bounds();
    ASSERT_TRUE(now.has_value());
    EXPECT_NEAR(now->min.x, before->min.x + moved, 1e-4F);
    EXPECT_NEAR(now->max.x, before->max.x + moved, 1e-4F);
    EXPECT_NEAR(now->min.y, before->min.y, 1e-4F);
    ASSERT_TRUE(space.window->areas().selection_operations.gizmo_target().has_value());
    EXPECT_NEAR(space.window->areas().selection_operations.gizmo_target()->centre.x, centre.x + moved, 1e-4F);
  };
  space.send(ev::CursorMoved{at.x + 40, at.y});
  follows("while dragging");
  space.send(ev::CursorMoved{at.x + 60, at.y});
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  follows("after the release");
  ASSERT_TRUE(space.window->areas().history_steps.apply_undo().value_or(false));
  EXPECT_EQ(bounds(), before);
  EXPECT_NEAR(space.window->areas().selection_operations.gizmo_target()->centre.x, centre.x, 1e-5F);
}

TEST(CanvasGizmo, ARingTurnsSmoothlyPastHalfATurnAndTheReleaseIsOneUndoStep) {
  Space space;
  space.window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::Key{"e", true}});
  const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
  const gizmo::Gizmo g = gizmo::at(space.window->areas().selection_operations.gizmo_target()->centre, axes, gizmo::Rotate,
                                   *Testing::orbit(*space.window), 1.0F);
  // The z ring faces the camera: a circle on screen around the centre.
  const base::Vec2 c = g.screen_centre;
  const base::Vec2 on = g.handles[2].a_screen;
  const float radius = std::hypot(on.x - c.x, on.y - c.y);
  const float start = std::atan2(on.y - c.y, on.x - c.x);
  space.send(ev::CursorMoved{on.x, on.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.window->areas().tools.transform().drag().has_value());
  ASSERT_EQ(space.window->areas().tools.transform().drag()->mode, TransformDrag::Mode::GizmoRing);
  ASSERT_EQ(space.window->areas().tools.transform().drag()->gizmo.index, 2U);
  // Three quarters of a turn in steps of 30 degrees, through ±180.
  for (int step = 1; step <= 9; ++step) {
    const float angle = start + static_cast<float>(step) * std::numbers::pi_v<float> / 6.0F;
    space.send(ev::CursorMoved{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
  }
  const float turned = space.window->areas().tools.transform().drag()->gizmo.turned;
  EXPECT_NEAR(std::abs(turned), 1.5F * std::numbers::pi_v<float>, 0.05F) << "the turn never jumps at half a turn";
  const domain::Transform3 dragged = space.transform();
  EXPECT_NEAR(std::abs(dragged.rotation.z), std::sin(0.75F * std::numbers::pi_v<float>), 0.03F);
  EXPECT_NEAR(dragged.rotation.x, 0.0F, 1e-5);
  EXPECT_NEAR(dragged.rotation.y, 0.0F, 1e-5);
  EXPECT_TRUE(space.window->context().session.history().undo_entries().empty());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(space.window->context().session.history().undo_entries().size(), 1U);
  ASSERT_TRUE(space.window->areas().history_steps.apply_undo().value_or(false));
  EXPECT_EQ(space.transform().rotation, (domain::Transform3{}.rotation));
}

TEST(CanvasGizmo, TheOrbitCameraSpansTheWindowAfterAResize) {
  Space space;
  space.send(ev::Resized{shell::PhysicalSize{1000, 700}});
  ASSERT_TRUE(Testing::orbit(*space.window).has_value());
  EXPECT_EQ(Testing::orbit(*space.window)->width, 1000.0F);
  EXPECT_EQ(Testing::orbit(*space.window)->height, 700.0F);
}

TEST(CanvasGizmo, APressWithoutMovementOrOnALockedNodeRecordsNothing) {
  Space space;
  const base::Vec2 at = space.on_x_handle(gizmo::Move);
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.window->areas().tools.transform().drag().has_value());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_TRUE(space.window->context().session.history().undo_entries().empty());

  domain::Document document = space.window->context().session.document();
  ASSERT_TRUE(domain::command::Command::apply(domain::command::SetLocked{space.scene, space.box, true}, document)
                  .has_value());
  ASSERT_TRUE(
      space.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
  space.window->size_orbit(800, 600);
  space.window->areas().selection_operations.set_selection({space.box});
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  EXPECT_FALSE(space.window->areas().tools.transform().drag().has_value());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
}

// --------------------------------------------------------- prototype links

// A 1280 × 800 window at scale 1, scene points on window pixels, the
// canvas area x 280 to 1000 below the top bar. "Home" (400..500, 100..200)
// leads to "Next" (700..800) on screen, with "Cover" lying over Home's right
// edge; "Button" (400..460, 300..340) leads to a frame far off screen and
// back.
struct Linked {
  Linked() {
    fx::SceneFixture fixture;
    next = fixture.add(fx::at(fx::frame(100, 100), 700, 100));
    far = fixture.add(fx::at(fx::frame(100, 100), 5000, 5000));
    domain::Node home_node = fx::at(fx::frame(100, 100), 400, 100);
    home_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{next}}));
    home = fixture.add(std::move(home_node));
    cover = fixture.add(fx::at(fx::frame(40, 40), 480, 130));
    domain::Node button_node = fx::at(fx::frame(60, 40), 400, 300);
    button_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{far}}));
    button_node.interactions.push_back(navigate(domain::InteractionTarget{domain::InteractionTarget::Back{}}));
    button = fixture.add(std::move(button_node));
    scene = fixture.scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    Testing::size(*window, 1280, 800, 1.0);
    Testing::set_view(*window, {{640, 400}, {1280, 800}, 1.0F}, 1.0);
  }
  static domain::Interaction navigate(domain::InteractionTarget to) {
    domain::Interaction interaction;
    interaction.action.kind = domain::Action::Navigate{std::move(to)};
    return interaction;
  }
  void click(double x, double y) {
    Testing::input(*window, ev::CursorMoved{x, y});
    Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
    Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId scene;
  domain::NodeId home, next, far, cover, button;
};

TEST(CanvasPrototypeLinks, InPrototypeModeALinksMarkSelectsItsSourceAndItsLabelItsDestination) {
  Linked l;
  const auto only = [](const domain::NodeId& id) { return std::vector{id}; };
  // Where the press lands; what it selects in design mode, then in
  // prototype mode.
  struct Expect {
    const char* where;
    double x, y;
    std::vector<domain::NodeId> design, prototype;
  };
  const std::vector<Expect> cases = {
      // Home's start mark, under Cover: the source, not the node on top.
      {"the start mark", 500, 150, only(l.cover), only(l.home)},
      {"the start mark's corner", 503.5, 153.5, only(l.cover), only(l.home)},
      // Beside Next's edge, on no node: the arrowhead is Next's.
      {"the arrowhead", 695, 150, {}, only(l.next)},
      // The pill of the link to the frame off screen, right of Button.
      {"the pill", 490, 320, {}, only(l.far)},
      // The back stub ends 32 points left of Button: it has no destination.
      {"the back stub's end", 368, 320, {}, only(l.button)},
      {"past the mark", 505, 150, only(l.cover), only(l.cover)},
  };
  for (const bool prototype : {false, true}) {
    for (const Expect& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (prototype ? " in prototype mode" : " in design mode"));
      Testing::set_prototype_mode(*l.window, prototype);
      l.window->areas().selection_operations.set_selection({});
      Testing::forget_clicks(*l.window);
      l.click(c.x, c.y);
      EXPECT_EQ(l.window->context().session.selection(), prototype ? c.prototype : c.design);
      EXPECT_FALSE(l.window->areas().tools.transform().drag().has_value());
      EXPECT_TRUE(l.window->context().session.history().undo_entries().empty());
    }
  }
}

TEST(CanvasPrototypeLinks, ALinkToADeletedFrameSelectsNothingAndDesignModeDrawsNoLinks) {
  Linked l;
  domain::Document document = l.window->context().session.document();
  ASSERT_TRUE(domain::command::Command::apply(domain::command::RemoveNode{l.scene, l.next}, document).has_value());
  ASSERT_TRUE(l.window->areas().document_changes.replace_document(std::move(document), std::nullopt, nullptr).has_value());
  Testing::size(*l.window, 1280, 800, 1.0);
  Testing::set_view(*l.window, {{640, 400}, {1280, 800}, 1.0F}, 1.0);
  Testing::set_prototype_mode(*l.window, true);
  const std::vector<canvas_chrome::PrototypeLink> links = Testing::links(*l.window);
  ASSERT_EQ(links.size(), 3U);
  ASSERT_TRUE(links[0].pill.has_value()) << "a gone destination gets a pill";
  EXPECT_TRUE(links[0].name.empty());
  l.window->areas().selection_operations.set_selection({l.home});
  l.click(links[0].pill->min_x + 4, (links[0].pill->min_y + links[0].pill->max_y) / 2);
  EXPECT_TRUE(l.window->context().session.selection().empty());

  Testing::set_prototype_mode(*l.window, false);
  EXPECT_TRUE(Testing::links(*l.window).empty());
}

// ---------------------------------------------------------------- comments

TEST(CanvasComments, TheCommentToolPlacesTheNextNumberedCommentOnTheNodeUnderIt) {
  Canvas canvas;
  const auto comment_at = [&](double x, double y) -> const domain::Node* {
    canvas.window->areas().commands.execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{florn::protocol::Tool::Comment}});
    canvas.click(x, y);
    const domain::Scene* scene = canvas.window->context().session.document().scene(canvas.scene);
    const domain::Node* root = scene->node(scene->root());
    return scene->node(root->children.back());
  };
  const domain::Node* first = comment_at(120, 130);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Comment #1");
  const auto* note = first->data.get_if<domain::Note>();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->number, 1U);
  ASSERT_TRUE(note->target.has_value());
  EXPECT_EQ(note->target->node, canvas.a);
  EXPECT_EQ(note->target->point, (base::Vec2{20, 30})) << "in the node's own space";
  EXPECT_EQ(first->transform.translation, (base::Vec3{120, 130, 0}));
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 1U);

  const domain::Node* second = comment_at(700, 500);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name, "Comment #2");
  EXPECT_FALSE(second->data.get_if<domain::Note>()->target->node.has_value()) << "empty canvas: no anchor";
  EXPECT_EQ(canvas.window->context().session.history().undo_entries().size(), 2U);
}

// ------------------------------------------------------------------ pixels

// At scale 3 the panels take 840 pixels on each side and 144 on top: the
// frames sit on the canvas between them, scene points equal to pixels.
constexpr std::uint32_t kWidth = 1900;
constexpr std::uint32_t kHeight = 256;
constexpr float kLeft = 840.0F;
constexpr float kTop = 140.0F;

class CanvasFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    fx::SceneFixture fixture;
    hovered = domain::NodeId::fresh();
    // A prototype link from the first frame to the second: drawn only in
    // prototype mode.
    domain::Node first = fx::at(fx::frame(40, 100, {1, 1, 1, 1}), kLeft + 40, kTop + 40);
    first.interactions.push_back(Linked::navigate(domain::InteractionTarget{domain::InteractionTarget::Artboard{hovered}}));
    selected = fixture.add(std::move(first));
    domain::Node second = fx::at(fx::frame(40, 100, {1, 1, 1, 1}), kLeft + 140, kTop + 40);
    second.id = hovered;
    fixture.add(std::move(second));
    document.add_scene(fixture.scene);
    open_window(std::move(document), kWidth, kHeight);
    if (HasFatalFailure()) return;
    // Scale 3: outlines three pixels wide, handles 21; scene = pixels.
    Testing::set_view(*window, {{kWidth / 2.0F, kHeight / 2.0F}, {float(kWidth), float(kHeight)}, 1.0F}, 3.0);
  }

  // The pixel at (x, y) from the canvas's top-left corner.
  renderer::testing::Rgba probe(std::uint32_t x, std::uint32_t y) {
    auto pixels = read_back_texture(device(), queue(), *capture);
    EXPECT_TRUE(pixels.has_value());
    if (!pixels) return {};
    return renderer::testing::pixel_at(*pixels, kWidth, x + static_cast<std::uint32_t>(kLeft),
                                      y + static_cast<std::uint32_t>(kTop));
  }

  domain::NodeId selected, hovered;
};

TEST_F(CanvasFrames, ASelectionAndAHoverDrawTheOutlineColour) {
  const auto& bytes = window->theme_palette().bytes;
  const renderer::testing::Rgba outline{bytes[50], bytes[51], bytes[52], 255};
  const auto describe = [](const renderer::testing::Rgba& p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
  };

  // Nothing selected or hovered: white frames on the canvas.
  ASSERT_TRUE(Testing::frame(*window, capture).has_value());
  EXPECT_FALSE(renderer::testing::near(probe(40, 40), outline)) << describe(probe(40, 40));
  EXPECT_FALSE(renderer::testing::near(probe(160, 38), outline)) << describe(probe(160, 38));

  Testing::input(*window, ev::CursorMoved{kLeft + 60, kTop + 60});
  Testing::input(*window, ev::MouseInput{true, shell::MouseButton::left});
  Testing::input(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(window->context().session.selection(), std::vector{selected});
  Testing::input(*window, ev::CursorMoved{kLeft + 160, kTop + 60});
  ASSERT_TRUE(window->areas().canvas_input.hover().has_value());
  ASSERT_EQ(window->areas().canvas_input.hover()->node, hovered);

  const auto result = Testing::frame(*window, capture);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  // The selected frame's top-left handle is centred on its corner.
  EXPECT_TRUE(renderer::testing::near(probe(40, 40), outline)) << describe(probe(40, 40));
  EXPECT_TRUE(renderer::testing::near(probe(60, 38), outline)) << "its outline: " << describe(probe(60, 38));
  // The hovered frame: the outline three pixels above its top edge, no handles.
  EXPECT_TRUE(renderer::testing::near(probe(160, 38), outline)) << describe(probe(160, 38));
  EXPECT_FALSE(renderer::testing::near(probe(142, 42), outline)) << "no handle: " << describe(probe(142, 42));
}

TEST_F(CanvasFrames, InPrototypeModeALinkRunsFromItsSourcesMarkToItsDestination) {
  const auto& bytes = window->theme_palette().bytes;
  const renderer::testing::Rgba link{bytes[50], bytes[51], bytes[52], 255};
  const auto describe = [](const renderer::testing::Rgba& p) {
    return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
  };
  Testing::size(*window, kWidth, kHeight, 3.0);
  // Between the frames, on the line at the height of their middles (below
  // the frame labels); on the first frame's right edge, the start mark.
  ASSERT_TRUE(Testing::frame(*window, capture).has_value());
  EXPECT_FALSE(renderer::testing::near(probe(100, 90), link)) << "design mode: " << describe(probe(100, 90));
  Testing::set_prototype_mode(*window, true);
  const auto result = Testing::frame(*window, capture);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_TRUE(renderer::testing::near(probe(100, 90), link)) << describe(probe(100, 90));
  EXPECT_TRUE(renderer::testing::near(probe(74, 98), link)) << "the mark: " << describe(probe(74, 98));
  EXPECT_FALSE(renderer::testing::near(probe(100, 102), link)) << "off the line: " << describe(probe(100, 102));
}

TEST(PointerCursor, TheSameCodeReachesTheWindowOnce) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->areas().pointer_cursor.set(kCursorResizeEastWest);
  window->areas().pointer_cursor.set(kCursorResizeEastWest);
  EXPECT_EQ(window->areas().control_connection.cursor_changes(), 1U);
  window->areas().pointer_cursor.set(kCursorRotate);
  window->areas().pointer_cursor.set(kCursorDefault);
  EXPECT_EQ(window->areas().control_connection.cursor_changes(), 3U);
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorDefault);
}

// A 100 × 100 frame at (500, 300) in a 1280 × 720 window whose pixels are
// scene points, selected by a click in its middle: the pointer moving
// over its handles shows the arrow each one resizes along, and the plain
// arrow once the pan key is held or away from the frame.
TEST(PointerCursor, MovingOverTheSelectedFramesHandlesShowsTheirArrows) {
  namespace fx = scene_draw::testing;
  namespace ev = shell::events;
  using Routing = InputTesting;
  fx::SceneFixture fixture;
  const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 500, 300));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Routing::set_view(*window, {{640, 360}, {1280, 720}, 1.0F}, 1.0);
  window->put_window_size(shell::PhysicalSize{1280, 720});
  Routing::route(*window, ev::CursorMoved{550, 350});
  Routing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  Routing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(window->context().session.selection(), std::vector{frame});

  struct Case {
    const char* name;
    double x, y;
    std::uint8_t code;
  } cases[] = {{"right edge", 600, 350, kCursorResizeEastWest},
               {"top edge", 550, 300, kCursorResizeNorthSouth},
               {"top-left corner", 500, 300, kCursorResizeNorthWestSouthEast},
               {"top-right corner", 600, 300, kCursorResizeNorthEastSouthWest},
               {"beyond the top-left corner", 490, 290, kCursorRotate},
               {"inside", 550, 350, kCursorDefault},
               {"back on the right edge", 600, 350, kCursorResizeEastWest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routing::route(*window, ev::CursorMoved{c.x, c.y});
    EXPECT_EQ(window->areas().control_connection.cursor_code(), c.code);
  }
  // Space readies a pan: the press would pan, not resize.
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::string(" "), true, false, 0});
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorDefault);
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::nullopt, false, false, 0});
  EXPECT_EQ(window->areas().control_connection.cursor_code(), kCursorResizeEastWest);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
