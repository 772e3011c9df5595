// The canvas's input on its own, over the real canvas tools and selection
// (input/testing/canvas_input_rig.hpp): click, Shift-click, Ctrl-press and
// marquee selection, a move drag as one undo step, the side and rotation
// handles under the pointer, snapping and Ctrl turning it off, the double
// click into groups and frames and its timing, wheel panning and zooming
// about the cursor, a path's points opened from its frame's edge, and the
// 3D gizmo's handles and rings dragged as one undo step. What
// crosses into other areas (the keys through the command runner, a new
// document, the creation tools' nodes and a path's point made by the edit
// verbs, the orbit camera's room, the prototype links, the comment tool, the drawn
// outlines and the pointer's cursor) is tested on the window
// (window_input_test.cpp).

#include <algorithm>
#include <chrono>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/command/command_kinds.hpp"
#include "editor/input/testing/canvas_pages.hpp"
#include "editor/input/testing/canvas_input_rig.hpp"
#include "editor/testing/double_click_cases.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fx = scene_draw::testing;
namespace ev = shell::events;

// The canvas road over the tools' page: frames A (100, 100)–(200, 200),
// B (150, 150)–(250, 250) above it and C (400, 100)–(450, 150) apart.
using Canvas = CanvasInputRig;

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
  EXPECT_EQ(canvas.steps(), 0U) << "clicks change no document";
  EXPECT_FALSE(canvas.tools.transform().drag().has_value());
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
  EXPECT_EQ(canvas.steps(), 0U)
      << "a drag back to the start is no step";
  EXPECT_EQ(canvas.transform(canvas.c).translation, (base::Vec3{400, 100, 0}));
}

TEST(CanvasInput, AMarqueeSelectsWhatItEnclosesAfterItsBase) {
  Canvas canvas;
  canvas.press(80, 80);
  canvas.move(150, 150);
  EXPECT_TRUE(canvas.selection().empty()) << "A is only partly inside";
  canvas.move(260, 260);
  ASSERT_TRUE(canvas.tools.marquee().drag().has_value());
  EXPECT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.b}));
  canvas.move(210, 210);
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a}) << "the rectangle shrinks again";
  canvas.release();
  EXPECT_FALSE(canvas.tools.marquee().drag().has_value());
  EXPECT_EQ(canvas.selection(), std::vector{canvas.a});

  // With Shift the marquee keeps what was selected.
  canvas.modifiers(shell::Modifier::shift);
  canvas.press(380, 80);
  canvas.move(460, 160);
  canvas.release();
  EXPECT_EQ(canvas.selection(), (std::vector{canvas.a, canvas.c}));
  EXPECT_EQ(canvas.steps(), 0U);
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
    const base::Vec2 under = canvas.camera().screen_to_scene({250, 500});
    canvas.modifiers(c.held);
    canvas.send(c.wheel);
    const camera::Camera2d& view = canvas.camera();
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
  ASSERT_EQ(canvas.steps(), 1U);
  ASSERT_TRUE(canvas.history.apply_undo().value_or(false));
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
    ASSERT_TRUE(canvas.tools.transform().drag().has_value());
    EXPECT_EQ(canvas.tools.transform().drag()->mode, TransformDrag::Mode::Scale);
    canvas.move(c.to.x, c.to.y);
    canvas.release();
    canvas.modifiers(0);
    const domain::Transform3 t = canvas.transform(canvas.c);
    EXPECT_NEAR(t.scale.x, c.scale.x, 1e-5) << "a Select-tool side handle never changes x scale unless Shift";
    EXPECT_NEAR(t.scale.y, c.scale.y, 1e-5);
    EXPECT_NEAR(t.translation.x, c.x, 1e-3);
    EXPECT_EQ(t.translation.y, 100.0F) << "the opposite side stays";
    EXPECT_EQ(canvas.steps(), 1U);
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
    EXPECT_EQ(canvas.tools.transform().drag()->snapping.has_value(), !ctrl);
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
    ASSERT_TRUE(canvas.tools.transform().drag().has_value());
    EXPECT_EQ(canvas.tools.transform().drag()->mode, TransformDrag::Mode::Rotate);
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
    EXPECT_EQ(canvas.steps(), c.expected == 0 ? 0U : 1U);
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
    canvas.tools.forget_repeat_click();
    canvas.move(450 + c.at.x, 100 + c.at.y);
    EXPECT_EQ(canvas.cursor.handle_under_pointer().kind, c.cursor);
    canvas.send(ev::MouseInput{true, shell::MouseButton::left});
    const auto& drag = canvas.tools.transform().drag();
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
  CanvasInputRig rig(std::move(document));
  const auto send = [&](const shell::WindowEvent& event) { rig.send(event); };
  const auto click = [&](double x, double y) { rig.click(x, y); };
  const auto at = [&](const domain::NodeId& id) {
    return rig.document().scene(scene)->node(id)->transform.translation;
  };

  // A double click enters the frame at the right shape; Shift adds the
  // left one, whose point the other frame covers.
  click(245, 145);
  click(245, 145);
  ASSERT_EQ(rig.selection(), std::vector{right});
  send(ev::ModifiersChanged{shell::Modifier::shift});
  click(145, 145);
  send(ev::ModifiersChanged{0});
  ASSERT_EQ(rig.selection(), (std::vector{right, left}));

  // The left shape pressed and dragged: both move.
  rig.tools.forget_repeat_click();
  send(ev::CursorMoved{145, 145});
  send(ev::MouseInput{true, shell::MouseButton::left});
  send(ev::CursorMoved{165, 160});
  send(ev::CursorMoved{185, 175});
  send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_EQ(rig.selection(), (std::vector{right, left})) << "the press keeps the selection";
  EXPECT_EQ(at(left).x, 60.0F);
  EXPECT_EQ(at(left).y, 50.0F);
  EXPECT_EQ(at(right).x, 160.0F);
  EXPECT_EQ(at(right).y, 50.0F);
  EXPECT_EQ(at(holder).x, 100.0F) << "the frames stay";
  EXPECT_EQ(at(over).x, 110.0F);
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
    CanvasInputRig rig(std::move(document));
    const auto click = [&](double x, double y) { rig.click(x, y); };
    // The leaf's middle, (50 + 20 + 30 + 50) on both axes.
    click(150, 150);
    ASSERT_EQ(rig.selection(), std::vector{outer}) << "the outer container is taken whole";
    click(150, 150);
    EXPECT_EQ(rig.selection(), std::vector{c.found_is_leaf ? leaf : inner});
    EXPECT_EQ(rig.host.selection_operations.entered_container(), std::optional(outer));
    // Empty canvas first: a press on the selection would move it instead.
    rig.tools.forget_repeat_click();
    click(700, 550);
    ASSERT_TRUE(rig.selection().empty());
    rig.tools.forget_repeat_click();
    click(150, 150);
    EXPECT_EQ(rig.selection(), std::vector{inner}) << "a click takes the entered one's child";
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
    CanvasInputRig rig(document);
    const Instant t0 = std::chrono::steady_clock::now();
    const auto click = [&](double x, std::optional<Instant> at, Instant routed) {
      rig.host.editor.clock.hold_at(routed);
      rig.send(ev::CursorMoved{x, 150});
      rig.send(ev::MouseInput{true, shell::MouseButton::left, at});
      rig.send(ev::MouseInput{false, shell::MouseButton::left, at});
    };
    click(150, c.apart ? std::optional<Instant>(t0) : std::nullopt, t0);
    ASSERT_EQ(rig.selection(), std::vector{group});
    click(150 + c.dx, c.apart ? std::optional<Instant>(t0 + *c.apart) : std::nullopt, t0 + c.routed_apart);
    EXPECT_EQ(rig.selection(), c.is_double ? std::vector{child} : std::vector{group});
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

// --------------------------------------------------------------- snapping

// Two frames 50 apart in a row and a third to move, inside a frame 400
// wide, the third selected; scene points are pixels.
struct RowPage {
  domain::Document document = domain::Document::untitled();
  domain::NodeId holder, first, second, moving;
};

RowPage row_page() {
  RowPage page;
  fx::SceneFixture fixture;
  page.holder = fixture.add(fx::at(fx::frame(400, 200), 0, 300));
  page.first = fixture.add(fx::at(fx::frame(50, 50), 10, 20), page.holder);
  page.second = fixture.add(fx::at(fx::frame(50, 50), 110, 20), page.holder);
  page.moving = fixture.add(fx::at(fx::frame(50, 50), 300, 120), page.holder);
  page.document.add_scene(fixture.scene);
  return page;
}

struct Row {
  Row() : Row(row_page()) {}
  explicit Row(RowPage page)
      : holder(page.holder), first(page.first), second(page.second), moving(page.moving), rig(std::move(page.document)) {
    rig.host.selection_operations.set_selection({moving});
  }
  void send(const shell::WindowEvent& event) { rig.send(event); }
  // Drags the moving frame by (dx, dy) from inside it and answers its place.
  base::Vec3 drag_by(float dx, float dy, bool release = true) {
    send(ev::CursorMoved{325, 445});
    send(ev::MouseInput{true, shell::MouseButton::left});
    send(ev::CursorMoved{325 + dx, 445 + dy});
    if (release) send(ev::MouseInput{false, shell::MouseButton::left});
    return rig.document().scene(scene)->node(moving)->transform.translation;
  }
  domain::NodeId holder, first, second, moving;
  CanvasInputRig rig;
  const domain::SceneId& scene = rig.scene;
};

// The box path's page (input/testing/canvas_pages.hpp) on the canvas;
// scene points and window pixels coincide.
struct BoxPath {
  BoxPath() : BoxPath(box_path_page()) {}
  explicit BoxPath(BoxPathPage page) : scene(page.scene), path(page.path), canvas(std::move(page.document)) {}
  [[nodiscard]] const domain::Subpath& subpath() const {
    return canvas.document().scene(scene)->node(path)->data.get_if<domain::Path>()->subpaths.front();
  }
  [[nodiscard]] bool editing_points() const { return canvas.tools.path_edit().session().has_value(); }
  [[nodiscard]] std::size_t steps() const { return canvas.steps(); }
  // Opens the path's points with a double click in its middle.
  void open_points() {
    canvas.click(350, 350);
    canvas.click(350, 350);
    ASSERT_TRUE(editing_points());
    canvas.tools.forget_repeat_click();
  }

  domain::SceneId scene;
  domain::NodeId path;
  Canvas canvas;
};

// The whole edge of a selected path's frame is a resize handle; a double
// click there still opens its points, whether the first click selected the
// path or, on a path already selected, started a resize of it. A corner
// dragged afterwards moves its anchor; nothing is scaled.
TEST(CanvasInput, ADoubleClickOnAPathsFrameEdgeOpensItsPointsInsteadOfResizingIt) {
  for (const bool selected_first : {false, true}) {
    SCOPED_TRACE(selected_first ? "the path selected before" : "nothing selected before");
    BoxPath box;
    if (selected_first) box.canvas.host.selection_operations.set_selection({box.path});
    box.canvas.press(302, 350);  // 2 pixels inside the left edge
    EXPECT_EQ(box.canvas.selection(), std::vector{box.path});
    const std::optional<TransformDrag>& first = box.canvas.tools.transform().drag();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->mode == TransformDrag::Mode::Scale, selected_first)
        << "on a selected path the first press takes the edge's handle, else it selects and moves";
    box.canvas.release();
    box.canvas.press(302, 350);
    EXPECT_TRUE(box.editing_points()) << "the second press is a double click on the path";
    EXPECT_FALSE(box.canvas.tools.transform().active()) << "no resize starts";
    box.canvas.release();

    box.canvas.tools.forget_repeat_click();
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

TEST(CanvasSnapping, AMoveRepeatsTheGapBetweenSiblingsOrMeetsTheContainersEdge) {
  {
    // Left edge proposed at 213 on the siblings' row: the gap of 50 after
    // the second frame puts it at 210.
    Row row;
    const base::Vec3 placed = row.drag_by(-87, -100, false);
    EXPECT_EQ(placed.x, 210.0F);
    const auto& snapping = row.rig.tools.transform().drag()->snapping;
    ASSERT_TRUE(snapping.has_value());
    ASSERT_TRUE(snapping->spacing[0].has_value());
    EXPECT_EQ(snapping->spacing[0]->value, 50.0F);
    row.send(ev::MouseInput{false, shell::MouseButton::left});
    EXPECT_EQ(row.rig.steps(), 1U);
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
    ASSERT_TRUE(row.rig.session().apply_command(domain::command::SetVisible{row.scene, row.second, false}, SessionLocks{})
                    .has_value());
    row.rig.host.selection_operations.set_selection({row.moving});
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
    CanvasInputRig rig(std::move(document));
    rig.host.selection_operations.set_selection({moving});
    rig.send(ev::CursorMoved{435, 305});
    rig.send(ev::MouseInput{true, shell::MouseButton::left});
    rig.send(ev::CursorMoved{416.4, 305});
    ASSERT_TRUE(rig.tools.transform().drag().has_value());
    EXPECT_FLOAT_EQ(rig.document().scenes().front().node(moving)->transform.translation.x, c.x);
    const auto& snapping = rig.tools.transform().drag()->snapping;
    EXPECT_EQ(snapping.has_value() && snapping->guides && snapping->guides->first.has_value(), c.guide);
    rig.send(ev::MouseInput{false, shell::MouseButton::left});
  }
}

// The node a creation asks the edit verbs for (which make it, select it
// and record it as one step): its kind, where it starts and its width.
// A rectangle is asked for as a closed path from its corner, (0, 0), to
// (width, height).
struct Created {
  enum class Kind { Path, Line, Text, Frame } kind;
  float x = 0, width = 0, height = 0;
};

std::optional<Created> created(const protocol::Edit& edit) {
  using Kind = Created::Kind;
  if (const auto* path = std::get_if<protocol::Edit::NewPath>(&edit.value)) {
    Created made{Kind::Path, path->x};
    for (const domain::Subpath& subpath : path->subpaths) {
      for (const domain::Segment& segment : subpath.segments) {
        made.width = std::max(made.width, segment.to().x);
        made.height = std::max(made.height, segment.to().y);
      }
    }
    return made;
  }
  if (const auto* shape = std::get_if<protocol::Edit::NewShape>(&edit.value)) {
    if (!std::holds_alternative<domain::Shape::Line>(shape->shape.kind)) return std::nullopt;
    return Created{Kind::Line, shape->x, shape->width, shape->height};
  }
  if (const auto* text = std::get_if<protocol::Edit::NewText>(&edit.value)) return Created{Kind::Text, text->x};
  if (const auto* frame = std::get_if<protocol::Edit::NewFrame>(&edit.value)) {
    return Created{Kind::Frame, frame->x, frame->width, frame->height};
  }
  return std::nullopt;
}

TEST(CanvasSnapping, ARectangleDrawnBesideAFrameTakesItsEdge) {
  Canvas canvas(beside_a_frame_page());
  canvas.host.tool = protocol::Tool::Rectangle;
  canvas.send(ev::CursorMoved{100, 250});
  canvas.send(ev::MouseInput{true, shell::MouseButton::left});
  // The corner 4 short of the frame's left edge (300): the width snaps.
  canvas.send(ev::CursorMoved{296, 297});
  const std::optional<CreateDrag>& drag = canvas.tools.create().drag();
  ASSERT_TRUE(drag.has_value());
  ASSERT_TRUE(drag->outline.has_value());
  EXPECT_EQ(drag->outline->max_x, 300.0F);
  ASSERT_TRUE(drag->snapping.has_value());
  EXPECT_TRUE(drag->snapping->guides->first.has_value());
  canvas.send(ev::MouseInput{false, shell::MouseButton::left});
  // The edit verbs make the node, select it and record the step: the
  // tools ask them for it once.
  ASSERT_EQ(canvas.host.edits.size(), 1U);
  const std::optional<Created> made = created(canvas.host.edits.front());
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->kind, Created::Kind::Path);
  EXPECT_EQ(made->x, 100.0F);
  EXPECT_NEAR(made->width, 200.0F, 1e-3F) << "the snapped corner sets the width";
}

// A click snaps what it places beside the frame (its left edge at 300): a
// rectangle's default-size corner, a text's press point, a line's end.
TEST(CanvasSnapping, ACreationClickSnapsLikeADrag) {
  struct Case {
    const char* name;
    protocol::Tool tool;
    base::Vec2 at;
    Created::Kind kind;
    float x, width;  // of the node asked for; width 0: not measured
  };
  const Case cases[] = {
      {"a rectangle's corner 3 short of the edge", protocol::Tool::Rectangle, {197, 50}, Created::Kind::Path, 197, 103},
      {"a line's end 4 short of it", protocol::Tool::Line, {196, 150}, Created::Kind::Line, 196, 104},
      {"a text's press point 3 short of it", protocol::Tool::Text, {297, 250}, Created::Kind::Text, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(beside_a_frame_page());
    canvas.host.tool = c.tool;
    canvas.send(ev::CursorMoved{c.at.x, c.at.y});
    canvas.send(ev::MouseInput{true, shell::MouseButton::left});
    canvas.send(ev::MouseInput{false, shell::MouseButton::left});
    // The edit verbs make the node, select it and record the step.
    ASSERT_FALSE(canvas.host.edits.empty());
    const std::optional<Created> made = created(canvas.host.edits.front());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->kind, c.kind);
    EXPECT_EQ(made->x, c.x);
    if (c.width > 0) {
      EXPECT_NEAR(made->width, c.width, 1e-3F) << "the snapped end sets the width";
    }
  }
}

TEST(CanvasSnapping, AShiftDrawnSquareFollowsTheAxisWhoseGuideItsCornerMeets) {
  Canvas canvas(beside_a_frame_page());
  canvas.host.tool = protocol::Tool::Frame;
  canvas.send(ev::CursorMoved{50, 0});
  canvas.send(ev::MouseInput{true, shell::MouseButton::left});
  canvas.send(ev::ModifiersChanged{shell::Modifier::shift});
  // The pointer is near no guide; the squared corner (246, 196) lies 4
  // short of the frame's top edge at 200, so both sides become 200.
  canvas.send(ev::CursorMoved{246, 20});
  const std::optional<CreateDrag>& drag = canvas.tools.create().drag();
  ASSERT_TRUE(drag.has_value());
  EXPECT_EQ(drag->outline, (domain::Bounds{50, 0, 250, 200}));
  ASSERT_TRUE(drag->snapping.has_value());
  EXPECT_FALSE(drag->snapping->guides->first.has_value()) << "no x guide: the right edge is at 250";
  ASSERT_TRUE(drag->snapping->guides->second.has_value());
  EXPECT_EQ(drag->snapping->guides->second->coordinate, 200.0F);
  canvas.send(ev::MouseInput{false, shell::MouseButton::left});
  canvas.send(ev::ModifiersChanged{0});
  // The frame the edit verbs are asked for.
  ASSERT_EQ(canvas.host.edits.size(), 1U);
  const std::optional<Created> made = created(canvas.host.edits.front());
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->kind, Created::Kind::Frame);
  EXPECT_EQ((base::Vec2{made->width, made->height}), (base::Vec2{200, 200}));

  // The pen shows where its point snaps; the anchor stays where it was
  // pressed.
  canvas.host.tool = protocol::Tool::Pen;
  canvas.send(ev::CursorMoved{500, 500});
  canvas.send(ev::MouseInput{true, shell::MouseButton::left});
  canvas.send(ev::MouseInput{false, shell::MouseButton::left});
  canvas.send(ev::CursorMoved{397, 450});
  ASSERT_TRUE(drag.has_value());
  ASSERT_TRUE(drag->snapping.has_value()) << "397 is 3 short of the frame's right edge";
  EXPECT_EQ(drag->snapping->guides->first->coordinate, 400.0F);
  EXPECT_EQ(drag->pen.front().anchor, (base::Vec2{500, 500}));
}


// ------------------------------------------------------------------ gizmo

// A unit box at the origin of a 3D scene seen from +z, selected, with an
// 800 × 600 orbit viewport; `placed` turns or scales it.
// The box selected in the open 3D scene, with the orbit camera and the
// meshes a new document gives the gizmo, over an 800 × 600 viewport.
struct Space {
  explicit Space(const domain::Transform3& placed = {}) : canvas(space_document(placed, box)) {
    canvas.host.gizmo.reset_orbit();
    canvas.host.gizmo.collect_open_scene();
    EXPECT_TRUE(canvas.host.orbit.has_value());
    if (canvas.host.orbit) {
      canvas.host.orbit->width = 800;
      canvas.host.orbit->height = 600;
    }
    canvas.host.selection_operations.set_selection({box});
  }
  void send(const shell::WindowEvent& event) { canvas.send(event); }
  // The gizmo's mode, as its keys set it (W, E, R through the command
  // runner).
  void mode(GizmoMode mode) { canvas.host.gizmo_state.set_gizmo_mode(mode); }
  // The screen point a third along the x handle from the centre.
  base::Vec2 on_x_handle(std::uint8_t mode) const {
    const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
    const gizmo::Gizmo g =
        gizmo::at(canvas.host.selection_operations.gizmo_target()->centre, axes, mode, *canvas.host.orbit, 1.0F);
    const base::Vec2 c = g.screen_centre;
    const base::Vec2 tip = g.handles[0].a_screen;
    return {c.x + (tip.x - c.x) * 0.66F, c.y + (tip.y - c.y) * 0.66F};
  }
  domain::Transform3 transform() const { return canvas.transform(box); }
  domain::NodeId box;
  Canvas canvas;
  const domain::SceneId& scene = canvas.scene;
};

TEST(CanvasGizmo, AnAxisHandleMovesOrScalesAlongItsAxisAsOneUndoStep) {
  for (const bool scaling : {false, true}) {
    SCOPED_TRACE(scaling ? "scale" : "move");
    Space space;
    ASSERT_TRUE(space.canvas.host.selection_operations.gizmo_target().has_value());
    if (scaling) space.mode(GizmoMode::Scale);
    const domain::Transform3 before = space.transform();
    const base::Vec2 at = space.on_x_handle(scaling ? gizmo::Scale : gizmo::Move);
    space.send(ev::CursorMoved{at.x, at.y});
    space.send(ev::MouseInput{true, shell::MouseButton::left});
    ASSERT_TRUE(space.canvas.tools.transform().drag().has_value()) << "the press grabs the handle";
    EXPECT_EQ(space.canvas.tools.transform().drag()->mode, TransformDrag::Mode::GizmoAxis);
    EXPECT_EQ(space.canvas.tools.transform().drag()->gizmo.scale, scaling);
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
    EXPECT_TRUE(space.canvas.session().history().undo_entries().empty()) << "a preview until the release";
    space.send(ev::MouseInput{false, shell::MouseButton::left});
    EXPECT_FALSE(space.canvas.tools.transform().drag().has_value());
    EXPECT_EQ(space.transform(), dragged);
    ASSERT_EQ(space.canvas.session().history().undo_entries().size(), 1U);
    ASSERT_TRUE(space.canvas.history.apply_undo().value_or(false));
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
    const std::optional<GizmoTarget> target = space.canvas.host.selection_operations.gizmo_target(mode);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->axes[0], (base::Vec3{1, 0, 0}));
    EXPECT_EQ(target->axes[2], (base::Vec3{0, 0, 1}));
  }
  space.mode(GizmoMode::Scale);
  const std::optional<GizmoTarget> target = space.canvas.host.selection_operations.gizmo_target(GizmoMode::Scale);
  ASSERT_TRUE(target.has_value());
  const std::array<base::Vec3, 3> expected{base::Vec3{0, 1, 0}, base::Vec3{-1, 0, 0}, base::Vec3{0, 0, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(target->axes[i].x, expected[i].x, 1e-5F) << i;
    EXPECT_NEAR(target->axes[i].y, expected[i].y, 1e-5F) << i;
    EXPECT_NEAR(target->axes[i].z, expected[i].z, 1e-5F) << i;
  }
  const gizmo::Gizmo g = gizmo::at(target->centre, target->axes, gizmo::Scale, *space.canvas.host.orbit, 1.0F);
  const base::Vec2 c = g.screen_centre;
  const base::Vec2 tip = g.handles[0].a_screen;
  EXPECT_NEAR(tip.x, c.x, 0.5F);
  EXPECT_LT(tip.y, c.y - 50.0F) << "the x handle points up the screen";
  const base::Vec2 at{c.x + (tip.x - c.x) * 0.66F, c.y + (tip.y - c.y) * 0.66F};
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.canvas.tools.transform().drag().has_value()) << "the press grabs the x handle";
  EXPECT_EQ(space.canvas.tools.transform().drag()->gizmo.index, 0U);
  space.send(ev::CursorMoved{at.x, at.y - 40});
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_GT(space.transform().scale.x, 1.2F);
  EXPECT_EQ(space.transform().scale.y, 1.0F);
  EXPECT_EQ(space.transform().scale.z, 1.0F);

  domain::Transform3 flat;
  flat.scale = {1.0F, 0.0F, 1.0F};
  Space squashed(flat);
  EXPECT_TRUE(squashed.canvas.host.selection_operations.gizmo_target(GizmoMode::Translate).has_value());
  EXPECT_FALSE(squashed.canvas.host.selection_operations.gizmo_target(GizmoMode::Scale).has_value());
}

// The selection's 3D bounds and the gizmo follow the box through the drag
// and stay where the release left it, and go back with the undo.
TEST(CanvasGizmo, TheSelectionsBoundsAndTheGizmoFollowAMoveDrag) {
  Space space;
  const auto bounds = [&]() -> std::optional<pick::WorldBox> {
    const std::optional<SelectionEntry> entry = space.canvas.host.selection_operations.selection_entry(space.box);
    if (!entry) return std::nullopt;
    const auto* spatial = std::get_if<SelectionEntry::Spatial>(&entry->value);
    if (spatial == nullptr) return std::nullopt;
    return spatial->bounds;
  };
  const std::optional<pick::WorldBox> before = bounds();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(space.canvas.host.selection_operations.gizmo_target().has_value());
  const base::Vec3 centre = space.canvas.host.selection_operations.gizmo_target()->centre;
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
    ASSERT_TRUE(space.canvas.host.selection_operations.gizmo_target().has_value());
    EXPECT_NEAR(space.canvas.host.selection_operations.gizmo_target()->centre.x, centre.x + moved, 1e-4F);
  };
  space.send(ev::CursorMoved{at.x + 40, at.y});
  follows("while dragging");
  space.send(ev::CursorMoved{at.x + 60, at.y});
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  follows("after the release");
  ASSERT_TRUE(space.canvas.history.apply_undo().value_or(false));
  EXPECT_EQ(bounds(), before);
  EXPECT_NEAR(space.canvas.host.selection_operations.gizmo_target()->centre.x, centre.x, 1e-5F);
}

TEST(CanvasGizmo, ARingTurnsSmoothlyPastHalfATurnAndTheReleaseIsOneUndoStep) {
  Space space;
  space.mode(GizmoMode::Rotate);
  const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
  const gizmo::Gizmo g = gizmo::at(space.canvas.host.selection_operations.gizmo_target()->centre, axes, gizmo::Rotate,
                                   *space.canvas.host.orbit, 1.0F);
  // The z ring faces the camera: a circle on screen around the centre.
  const base::Vec2 c = g.screen_centre;
  const base::Vec2 on = g.handles[2].a_screen;
  const float radius = std::hypot(on.x - c.x, on.y - c.y);
  const float start = std::atan2(on.y - c.y, on.x - c.x);
  space.send(ev::CursorMoved{on.x, on.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.canvas.tools.transform().drag().has_value());
  ASSERT_EQ(space.canvas.tools.transform().drag()->mode, TransformDrag::Mode::GizmoRing);
  ASSERT_EQ(space.canvas.tools.transform().drag()->gizmo.index, 2U);
  // Three quarters of a turn in steps of 30 degrees, through ±180.
  for (int step = 1; step <= 9; ++step) {
    const float angle = start + static_cast<float>(step) * std::numbers::pi_v<float> / 6.0F;
    space.send(ev::CursorMoved{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
  }
  const float turned = space.canvas.tools.transform().drag()->gizmo.turned;
  EXPECT_NEAR(std::abs(turned), 1.5F * std::numbers::pi_v<float>, 0.05F) << "the turn never jumps at half a turn";
  const domain::Transform3 dragged = space.transform();
  EXPECT_NEAR(std::abs(dragged.rotation.z), std::sin(0.75F * std::numbers::pi_v<float>), 0.03F);
  EXPECT_NEAR(dragged.rotation.x, 0.0F, 1e-5);
  EXPECT_NEAR(dragged.rotation.y, 0.0F, 1e-5);
  EXPECT_TRUE(space.canvas.session().history().undo_entries().empty());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(space.canvas.session().history().undo_entries().size(), 1U);
  ASSERT_TRUE(space.canvas.history.apply_undo().value_or(false));
  EXPECT_EQ(space.transform().rotation, (domain::Transform3{}.rotation));
}

TEST(CanvasGizmo, APressWithoutMovementOrOnALockedNodeRecordsNothing) {
  Space space;
  const base::Vec2 at = space.on_x_handle(gizmo::Move);
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(space.canvas.tools.transform().drag().has_value());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
  EXPECT_TRUE(space.canvas.session().history().undo_entries().empty());

  ASSERT_TRUE(space.canvas.session()
                  .apply_command(domain::command::SetLocked{space.scene, space.box, true}, SessionLocks{})
                  .has_value());
  space.canvas.host.selection_operations.set_selection({space.box});
  space.send(ev::CursorMoved{at.x, at.y});
  space.send(ev::MouseInput{true, shell::MouseButton::left});
  EXPECT_FALSE(space.canvas.tools.transform().drag().has_value());
  space.send(ev::MouseInput{false, shell::MouseButton::left});
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
