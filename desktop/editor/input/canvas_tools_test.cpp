// The canvas tools without a window: a real document session over three
// frames (and the nodes a test adds), the view and the chosen tool, and a
// small host that takes the tools' changes down the session's road (a
// preview inside an open gesture, else one history step) and counts them;
// each pointer event is handed to the tools as it would come.

#include "editor/testing/session_testing.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/testing/tool_host.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/window_tool_wiring.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
namespace fx = scene_draw::testing;

using Page = ToolPage;
using Host = ToolHost;

const Instant kStart = std::chrono::steady_clock::now();

PointerEvent at(float x, float y, shell::Modifiers modifiers = 0, Instant time = kStart, std::uint8_t clicks = 1) {
  return PointerEvent{{x, y}, {x, y}, modifiers, time, clicks};
}

// The window's two tools stood in for by calls that write down that they
// were asked and take the press only when told to.
struct Asked {
  std::vector<std::string> names;
  std::string taker;

  WindowToolCalls tool(std::string name) {
    WindowToolCalls calls;
    calls.press = [this, name](const PointerEvent&) {
      names.push_back(name);
      return name == taker;
    };
    return calls;
  }
  CanvasTools::WindowTools tools() {
    return {tool("prototype link"), tool("comment")};
  }
};

// A square path of anchors (300, 300), (400, 300), (400, 400), (300, 400).
domain::Node square_path() {
  const std::array<base::Vec2, 4> corners{base::Vec2{300, 300}, base::Vec2{400, 300}, base::Vec2{400, 400},
                                          base::Vec2{300, 400}};
  domain::Path payload;
  payload.subpaths = {domain::Subpath::polyline(corners, true)};
  return scene_draw::new_node_owned_name("Path", domain::NodeData{payload});
}

// A mesh gradient of two rows and two columns with points at `points` (0
// to 1 on each axis of a box).
domain::Paint mesh_of(const std::array<base::Vec2, 4>& points) {
  domain::Paint::MeshGradient mesh{2, 2, {}, true};
  for (const base::Vec2 at : points) mesh.points.push_back({at, {1, 1, 1, 1}});
  return domain::Paint{mesh};
}

// The frame's fill becomes the mesh gradient (as the page was made, no
// step), the frame alone is selected and the mesh's points are edited.
void edit_mesh(Host& host, CanvasTools& tools, const domain::NodeId& frame, const domain::Paint& mesh) {
  ASSERT_TRUE(domain::command::Command::apply(domain::command::SetFill{host.scene, frame, {mesh}},
                                              staged_document(host.session())));
  host.select({frame});
  tools.begin_mesh_points(path_edit::MeshPaintList::Fills, 0, 0);
  ASSERT_TRUE(tools.mesh_point().edit().on());
}

// ---------------------------------------------------------- press order

TEST(CanvasTools, APressIsOfferedInOrderAndStopsAtTheToolThatTakesIt) {
  // The window's stand-ins among the tools; the mesh point tool takes the
  // press on a point of the mesh gradient edited, the path edit tool any
  // press while a path's points are edited, the text entry tool one on the
  // text typed into, the create tool any while a drawing tool is chosen.
  const std::vector<std::string> order{"prototype link", "comment",    "mesh point",
                                       "path edit",      "text entry", "create"};
  const std::vector<std::string> own{"mesh point", "path edit", "text entry", "create"};
  // The stand-ins asked up to the taker.
  const auto asked_up_to = [&](std::size_t taker) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < order.size() && i <= taker; ++i) {
      if (std::ranges::find(own, order[i]) == own.end()) names.push_back(order[i]);
    }
    return names;
  };
  for (std::size_t taker = 0; taker <= order.size(); ++taker) {
    Host host({square_path()});
    Asked asked;
    if (taker < order.size()) asked.taker = order[taker];
    if (asked.taker == "create") host.tool = protocol::Tool::Rectangle;
    CanvasTools tools(host.tool_context(), asked.tools(), [] { return std::nullopt; });
    // A point of A's mesh gradient lies at (120, 120).
    if (asked.taker == "mesh point") edit_mesh(host, tools, host.a, mesh_of({{{0.2F, 0.2F}, {1, 0}, {0, 1}, {1, 1}}}));
    if (asked.taker == "text entry") host.typed = TypedText{host.scene, host.a};
    if (asked.taker == "path edit") {
      ASSERT_TRUE(tools.enter_path_edit(host.added.front()));
    }
    const std::vector<domain::NodeId> before = host.selection();
    // On frame A: past the window's tools the transform tool takes it.
    EXPECT_TRUE(tools.press(at(120, 120), domain::SceneKind::TwoD));
    EXPECT_EQ(asked.names, asked_up_to(taker)) << "taken by " << asked.taker;
    EXPECT_EQ(tools.mesh_point().active(), asked.taker == "mesh point") << "taken by " << asked.taker;
    EXPECT_EQ(tools.path_edit().active(), asked.taker == "path edit") << "taken by " << asked.taker;
    EXPECT_EQ(host.carets.size(), asked.taker == "text entry" ? 1U : 0U) << "taken by " << asked.taker;
    EXPECT_EQ(tools.create().active(), asked.taker == "create") << "taken by " << asked.taker;
    EXPECT_EQ(tools.transform().active(), taker == order.size()) << "taken by " << asked.taker;
    EXPECT_EQ(host.selection() == before, taker < order.size()) << "a tool before the transform took it";
  }

  // Empty canvas: the transform tool declines and the marquee takes it.
  Host host;
  Asked asked;
  CanvasTools tools(host.tool_context(), asked.tools(), [] { return std::nullopt; });
  EXPECT_TRUE(tools.press(at(700, 500), domain::SceneKind::TwoD));
  EXPECT_EQ(asked.names, asked_up_to(order.size()));
  EXPECT_FALSE(tools.create().active()) << "the Select tool draws nothing";
  EXPECT_FALSE(tools.transform().active());
  EXPECT_TRUE(tools.marquee().active());

  // A 3D scene asks only the prototype links, the comments and the
  // transform tool, which takes every press.
  const std::vector<CanvasTool*> spatial = tools.press_order(domain::SceneKind::ThreeD);
  ASSERT_EQ(spatial.size(), 3U);
  EXPECT_EQ(spatial.back(), &tools.transform());
  const std::vector<CanvasTool*> flat = tools.press_order(domain::SceneKind::TwoD);
  ASSERT_EQ(flat.size(), 8U);
  EXPECT_EQ(flat[6], &tools.transform());
  EXPECT_EQ(flat[7], &tools.marquee());
}

// ---------------------------------------------------- a drag's lifetime

TEST(CanvasTools, AMoveDragPreviewsThenReleaseRecordsOneStepAndCancelRewinds) {
  for (const bool cancel : {false, true}) {
    Host host;
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    tools.set_primary_held(true);
    ASSERT_TRUE(tools.press(at(120, 120), domain::SceneKind::TwoD));
    EXPECT_EQ(host.selection(), std::vector{host.a});
    ASSERT_TRUE(tools.transform().active());
    EXPECT_TRUE(tools.move(at(150, 130)));
    EXPECT_EQ(host.place(host.a), (base::Vec3{130, 110, 0})) << "the preview follows the pointer";
    EXPECT_EQ(host.steps, 0) << "previews are no steps";

    if (cancel) {
      tools.settle();
      EXPECT_EQ(host.place(host.a), (base::Vec3{100, 100, 0})) << "cancel puts the node back";
      EXPECT_EQ(host.steps, 0);
      EXPECT_EQ(host.refreshes, 1);
    } else {
      tools.release(at(150, 130));
      EXPECT_EQ(host.place(host.a), (base::Vec3{130, 110, 0}));
      EXPECT_EQ(host.steps, 1) << "the whole drag is one step";
    }
    EXPECT_FALSE(tools.transform().active());
    EXPECT_FALSE(tools.busy());
    // The drag is over: a later movement moves nothing.
    const int steps = host.steps;
    EXPECT_FALSE(tools.move(at(300, 300)));
    tools.release(at(300, 300));
    EXPECT_EQ(host.place(host.a), cancel ? (base::Vec3{100, 100, 0}) : (base::Vec3{130, 110, 0}));
    EXPECT_EQ(host.steps, steps);
  }
}

TEST(CanvasTools, AMarqueeSelectsWhatItEnclosesAndCancelGivesBackTheSelectionItStartedFrom) {
  for (const bool cancel : {false, true}) {
    Host host;
    host.select({host.c});
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    // Shift keeps the selection the marquee starts from.
    ASSERT_TRUE(tools.press(at(90, 90, shell::Modifier::shift), domain::SceneKind::TwoD));
    ASSERT_TRUE(tools.marquee().active());
    EXPECT_TRUE(tools.move(at(210, 210)));
    EXPECT_EQ(host.selection(), (std::vector{host.c, host.a})) << "A lies inside; B reaches past it";
    if (cancel) {
      tools.cancel_marquee();
      EXPECT_EQ(host.selection(), std::vector{host.c});
    } else {
      tools.release(at(210, 210));
      EXPECT_EQ(host.selection(), (std::vector{host.c, host.a}));
    }
    EXPECT_FALSE(tools.marquee().active());
    (void)tools.move(at(400, 400));
    EXPECT_EQ(host.selection(), cancel ? std::vector{host.c} : (std::vector{host.c, host.a}))
        << "an ended marquee selects no more";
  }
}

// What the tools draw is drawn again only when their stamp moves: every
// step of a drag (the press a tool takes, each move while it runs, its
// release or cancel) moves it, and a pointer that moves with no drag running
// leaves it where it was (no frame for nothing).
TEST(CanvasTools, EachStepOfADragMovesTheToolsStampAndAnIdleMoveDoesNot) {
  for (const bool marquee : {false, true}) {
    Host host;
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    tools.set_primary_held(true);
    const std::uint64_t before = tools.shown_stamp();
    (void)tools.move(at(150, 130));
    EXPECT_EQ(tools.shown_stamp(), before) << "no drag runs";
    ASSERT_TRUE(tools.press(marquee ? at(90, 90) : at(120, 120), domain::SceneKind::TwoD));
    ASSERT_TRUE(marquee ? tools.marquee().active() : tools.transform().active());
    const std::uint64_t pressed = tools.shown_stamp();
    EXPECT_GT(pressed, before) << "the press started a drag";
    (void)tools.move(at(210, 210));
    const std::uint64_t moved = tools.shown_stamp();
    EXPECT_GT(moved, pressed) << "the drag followed the pointer";
    tools.release(at(210, 210));
    EXPECT_GT(tools.shown_stamp(), moved) << "the drag ended";
    const std::uint64_t ended = tools.shown_stamp();
    (void)tools.move(at(300, 300));
    EXPECT_EQ(tools.shown_stamp(), ended) << "the drag is over";
    ASSERT_TRUE(tools.press(at(90, 90), domain::SceneKind::TwoD));
    const std::uint64_t again = tools.shown_stamp();
    tools.cancel_marquee();
    EXPECT_GT(tools.shown_stamp(), again) << "a cancelled drag is drawn gone";
  }
}

// -------------------------------------------------- mesh-gradient points

// A frame (300, 300)–(400, 400) whose fill is a mesh gradient of four
// points at its corners, selected, its points edited (or not, `on`).
struct MeshPoints {
  explicit MeshPoints(bool on = true) {
    edit_mesh(host, tools, host.added.front(), mesh_of({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}));
    if (!on) tools.end_mesh_points();
  }
  // Where the frame's fill has point `i` now.
  [[nodiscard]] base::Vec2 point(std::size_t i) const {
    const domain::Node* frame = host.document().scene(host.scene)->node(host.added.front());
    return std::get<domain::Paint::MeshGradient>(frame->data.get_if<domain::Frame>()->fill.front().kind)
        .points.at(i)
        .position;
  }

  Host host{{fx::at(fx::frame(100, 100), 300, 300)}};
  CanvasTools tools{host.tool_context(), {}, [] { return std::nullopt; }};
};

TEST(CanvasTools, AMeshPointPressTakesThePointWithinSixPointsOfIt) {
  struct Case {
    const char* name;
    bool on;
    float zoom;
    base::Vec2 at;
    std::optional<std::uint64_t> dragged;  // none: the press is not the tool's
  };
  const std::vector<Case> cases{
      {"a press near a point drags it", true, 1, {401, 299}, 1},
      {"the nearest corner first in order", true, 1, {300, 396}, 2},
      {"7 points away it is not the tool's", true, 1, {407, 300}, std::nullopt},
      {"zoomed in twice the reach halves", true, 2, {404, 300}, std::nullopt},
      {"zoomed in twice 3 units still reach", true, 2, {403, 300}, 1},
      {"with the points not edited no press is", false, 1, {400, 300}, std::nullopt},
  };
  for (const Case& c : cases) {
    MeshPoints points(c.on);
    points.host.camera().zoom = c.zoom;
    // Pixels no longer match scene points when zoomed: only the scene
    // point is read.
    const PointerEvent event{{0, 0}, c.at, 0, kStart, 1};
    const bool taken = points.tools.press_mesh_points(event);
    EXPECT_EQ(taken, c.dragged.has_value()) << c.name;
    EXPECT_EQ(points.tools.mesh_point().active(), c.dragged.has_value()) << c.name;
    EXPECT_EQ(points.host.gesture(), c.dragged.has_value()) << c.name << ": a point drag opens a gesture";
    if (c.dragged) {
      EXPECT_EQ(points.tools.mesh_point().edit().dragged, *c.dragged) << c.name;
    }
  }
}

TEST(CanvasTools, AMeshPointDragIsOneStepOnReleaseAndRewoundOnCancel) {
  for (const bool cancel : {false, true}) {
    MeshPoints points;
    CanvasTools& tools = points.tools;
    const std::size_t steps = points.host.history_steps();
    ASSERT_TRUE(tools.press(at(400, 300), domain::SceneKind::TwoD));
    EXPECT_TRUE(tools.busy());
    EXPECT_TRUE(points.host.gesture()) << "the press opens the drag's gesture";
    // The point follows the pointer, held inside the frame's box.
    (void)tools.move(at(420, 310));
    EXPECT_EQ(points.point(1), (base::Vec2{1, 0.1F})) << "each movement previews the point";
    EXPECT_EQ(points.host.history_steps(), steps) << "previews are no steps";
    if (cancel) {
      tools.settle();
    } else {
      tools.release(at(420, 310));
    }
    EXPECT_EQ(points.point(1), cancel ? (base::Vec2{1, 0}) : (base::Vec2{1, 0.1F}));
    EXPECT_EQ(points.host.history_steps(), cancel ? steps : steps + 1) << "the whole drag is one step";
    EXPECT_EQ(points.host.commits, cancel ? 0 : 1);
    EXPECT_FALSE(points.host.gesture());
    EXPECT_FALSE(tools.mesh_point().active());
    EXPECT_TRUE(tools.mesh_point().edit().on()) << "the points stay edited";
    (void)tools.move(at(350, 380));
    EXPECT_EQ(points.point(1), cancel ? (base::Vec2{1, 0}) : (base::Vec2{1, 0.1F}))
        << "an ended drag follows nothing";
  }

  // A press away from the points while a drag waits ends it as a step.
  MeshPoints points;
  ASSERT_TRUE(points.tools.press_mesh_points(at(300, 300)));
  EXPECT_FALSE(points.tools.press_mesh_points(at(350, 350)));
  EXPECT_EQ(points.host.commits, 1);
  EXPECT_FALSE(points.host.gesture());
  EXPECT_FALSE(points.tools.mesh_point().active());

  // Selecting something else ends the editing: the next press is not the
  // mesh point tool's.
  MeshPoints elsewhere;
  elsewhere.host.select({elsewhere.host.a});
  EXPECT_FALSE(elsewhere.tools.press_mesh_points(at(300, 300)));
  EXPECT_FALSE(elsewhere.host.gesture());
}

// ----------------------------------------------------------- path points

// A square path's points edited: anchors 0 (300, 300), 1 (400, 300),
// 2 (400, 400) and 3 (300, 400), with the anchors in `selected` selected.
struct PathPoints {
  explicit PathPoints(std::vector<path_edit::PointRef> selected = {}) {
    EXPECT_TRUE(tools.enter_path_edit(host.added.front()));
    tools.select_path_points(std::move(selected));
  }
  [[nodiscard]] const path_edit::PathEditSession& session() const { return *tools.path_edit().session(); }
  // The path's anchor `point` as it stands.
  [[nodiscard]] std::optional<base::Vec2> anchor(std::uint64_t point) const {
    const domain::Node* path = host.document().scene(host.scene)->node(host.added.front());
    return path_edit::anchor_position(path->data.get_if<domain::Path>()->subpaths, path_edit::PointRef{0, point});
  }

  Host host{{square_path()}};
  CanvasTools tools{host.tool_context(), {}, [] { return std::nullopt; }};
};

TEST(CanvasTools, APathPointPressReadsTheAnchorItHitsAndItsModifiersFromTheEvent) {
  using path_edit::PointRef;
  using Press = path_edit::PathEditPress;
  enum class Grab : std::uint8_t { Anchors, Marquee };
  struct Case {
    const char* name;
    std::vector<PointRef> selected;
    base::Vec2 at;
    shell::Modifiers modifiers;
    std::uint8_t clicks;
    Grab grab;
    std::vector<PointRef> selected_after;
    bool collapse;      // a still release keeps the pressed anchor alone
    bool switches_kind; // a double click's point kind change is pending
  };
  const std::vector<Case> cases{
      {"a press near an anchor selects it alone", {{0, 0}}, {402, 301}, 0, 1, Grab::Anchors, {{0, 1}}, false, false},
      {"Shift adds the anchor", {{0, 0}}, {400, 300}, shell::Modifier::shift, 1, Grab::Anchors, {{0, 0}, {0, 1}},
       false, false},
      {"Shift takes a selected anchor out", {{0, 0}, {0, 1}}, {400, 300}, shell::Modifier::shift, 1, Grab::Anchors,
       {{0, 0}}, false, false},
      {"a press on one of several selected keeps them", {{0, 0}, {0, 1}}, {400, 300}, 0, 1, Grab::Anchors,
       {{0, 0}, {0, 1}}, true, false},
      {"a second click switches the anchor's kind", {{0, 1}}, {400, 300}, 0, 2, Grab::Anchors, {{0, 1}}, false, true},
      {"Option and a second click do not", {{0, 1}}, {400, 300}, shell::Modifier::alt, 2, Grab::Anchors, {{0, 1}},
       false, false},
      {"a press away from the points drags a marquee", {{0, 2}}, {350, 350}, 0, 1, Grab::Marquee, {{0, 2}}, false,
       false},
      {"so does one 7 points away", {}, {407, 300}, 0, 1, Grab::Marquee, {}, false, false},
  };
  for (const Case& c : cases) {
    PathPoints points(c.selected);
    ASSERT_TRUE(points.tools.press(at(c.at.x, c.at.y, c.modifiers, kStart, c.clicks), domain::SceneKind::TwoD))
        << c.name;
    ASSERT_TRUE(points.session().pending.has_value()) << c.name;
    const Press& pending = *points.session().pending;
    EXPECT_EQ(points.session().selected, c.selected_after) << c.name;
    EXPECT_EQ(pending.press_point, c.at) << c.name;
    EXPECT_EQ(points.host.gesture(), c.grab == Grab::Anchors) << c.name << ": a point drag opens a gesture";
    if (c.grab == Grab::Anchors) {
      const auto* moved = std::get_if<Press::MoveAnchors>(&pending.kind);
      ASSERT_NE(moved, nullptr) << c.name;
      EXPECT_EQ(moved->collapse, c.collapse) << c.name;
    } else {
      const auto* marquee = std::get_if<Press::Marquee>(&pending.kind);
      ASSERT_NE(marquee, nullptr) << c.name;
      EXPECT_TRUE(marquee->base.empty()) << c.name << ": without Shift the marquee starts afresh";
    }
    EXPECT_EQ(pending.point_kind_click.has_value(), c.switches_kind) << c.name;
  }
}

TEST(CanvasTools, APathPointDragFollowsThePointerUntilItsReleaseOrCancel) {
  for (const bool cancel : {false, true}) {
    PathPoints points;
    CanvasTools& tools = points.tools;
    const std::size_t steps = points.host.history_steps();
    ASSERT_TRUE(tools.press(at(400, 300), domain::SceneKind::TwoD));
    EXPECT_TRUE(tools.path_edit().active());
    EXPECT_TRUE(tools.busy());
    EXPECT_EQ(tools.click_count(kStart + 100ms, {400, 300}), 2) << "the press may begin a double click";
    // Away from every edge and centre the anchor snaps to.
    EXPECT_TRUE(tools.move(at(412, 310)));
    EXPECT_EQ(points.anchor(1), (base::Vec2{412, 310})) << "each movement previews the anchor";
    EXPECT_EQ(points.host.history_steps(), steps) << "previews are no steps";
    if (cancel) {
      tools.settle();
    } else {
      tools.release(at(412, 310));
    }
    EXPECT_EQ(points.anchor(1), cancel ? (base::Vec2{400, 300}) : (base::Vec2{412, 310}));
    EXPECT_EQ(points.host.history_steps(), cancel ? steps : steps + 1) << "the whole drag is one step";
    EXPECT_FALSE(points.host.gesture());
    EXPECT_FALSE(tools.path_edit().active());
    EXPECT_TRUE(tools.path_edit().session().has_value()) << "the session outlives the drag";
    EXPECT_FALSE(tools.move(at(450, 320)));
    EXPECT_EQ(points.anchor(1), cancel ? (base::Vec2{400, 300}) : (base::Vec2{412, 310}))
        << "an ended drag follows nothing";
  }

  // Without a path whose points fit the session (another node selected),
  // the press ends the session and is not the tool's: the transform tool
  // takes it.
  PathPoints points;
  points.host.select({points.host.a});
  ASSERT_TRUE(points.tools.press(at(120, 120), domain::SceneKind::TwoD));
  EXPECT_FALSE(points.tools.path_edit().session().has_value());
  EXPECT_FALSE(points.tools.path_edit().active());
  EXPECT_TRUE(points.tools.transform().active());
}

// ------------------------------------------------------------- text entry

TEST(CanvasTools, APressWhileTypingMovesTheCaretOnTheTextOrEndsTheEntry) {
  enum class Taker : std::uint8_t { TextEntry, Transform, Marquee };
  struct Case {
    const char* name;
    base::Vec2 at;
    shell::Modifiers modifiers;
    bool elsewhere;  // the text is in another scene
    Taker taker;
    bool extend;
  };
  const std::vector<Case> cases{
      {"a press on the text moves the caret", {410, 120}, 0, false, Taker::TextEntry, false},
      {"Shift extends the selection", {410, 120}, shell::Modifier::shift, false, Taker::TextEntry, true},
      {"Command ends the entry and picks the node", {410, 120}, shell::Modifier::command, false, Taker::Transform,
       false},
      {"a press off the text ends the entry", {700, 500}, 0, false, Taker::Marquee, false},
      {"a text of another scene ends", {410, 120}, 0, true, Taker::Transform, false},
  };
  for (const Case& c : cases) {
    Host host;
    // C is the text typed into: its box is (400, 100)–(450, 150).
    host.typed = TypedText{c.elsewhere ? domain::SceneId::fresh() : host.scene, host.c};
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    ASSERT_TRUE(tools.press(at(c.at.x, c.at.y, c.modifiers), domain::SceneKind::TwoD)) << c.name;
    if (c.taker == Taker::TextEntry) {
      ASSERT_EQ(host.carets.size(), 1U) << c.name;
      EXPECT_EQ(host.carets.front().first, c.extend) << c.name;
      EXPECT_EQ(host.carets.front().second, (base::Vec2{10, 20})) << c.name << ": from the box's corner";
      EXPECT_EQ(host.entries_ended, 0) << c.name;
    } else {
      EXPECT_TRUE(host.carets.empty()) << c.name;
      EXPECT_EQ(host.entries_ended, 1) << c.name;
    }
    EXPECT_EQ(tools.transform().active(), c.taker == Taker::Transform) << c.name;
    EXPECT_EQ(tools.marquee().active(), c.taker == Taker::Marquee) << c.name;
  }
}

// -------------------------------------------------------------- creation

TEST(CanvasTools, ACreateDragPreviewsItsOutlineThenReleaseMakesTheNodeAsOneStepAndCancelRewinds) {
  for (const bool cancel : {false, true}) {
    Host host;
    host.tool = protocol::Tool::Ellipse;
    const std::size_t before = host.node_count();
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    tools.set_primary_held(true);
    ASSERT_TRUE(tools.press(at(300, 300), domain::SceneKind::TwoD));
    ASSERT_TRUE(tools.create().active());
    EXPECT_TRUE(host.gesture()) << "the press opens the drag's gesture";
    EXPECT_TRUE(tools.move(at(360, 330)));
    EXPECT_EQ(tools.create().drag()->outline, (domain::Bounds{300, 300, 360, 330})) << "the outline follows";
    EXPECT_EQ(host.node_count(), before) << "the outline is only drawn";

    if (cancel) {
      tools.settle();
      EXPECT_FALSE(host.gesture()) << "the gesture is given up";
      EXPECT_TRUE(host.edits.empty());
      EXPECT_EQ(host.tool, protocol::Tool::Ellipse) << "the tool stays chosen";
      EXPECT_TRUE(host.selection().empty());
    } else {
      tools.release(at(360, 330));
      EXPECT_FALSE(host.gesture());
      EXPECT_EQ(host.commits, 1) << "the new node is one step";
      EXPECT_EQ(host.node_count(), before + 1);
      ASSERT_EQ(host.selection().size(), 1U) << "the new node is selected";
      EXPECT_EQ(host.place(host.selection().front()), (base::Vec3{300, 300, 0}));
      EXPECT_EQ(host.tool, protocol::Tool::Select) << "back to the Select tool";
    }
    EXPECT_FALSE(tools.create().active());
    EXPECT_FALSE(tools.busy());
    // The drag is over: a later movement and release make nothing.
    EXPECT_FALSE(tools.move(at(400, 400)));
    tools.release(at(400, 400));
    EXPECT_EQ(host.commits, cancel ? 0 : 1);
    EXPECT_EQ(host.node_count(), cancel ? before : before + 1);
  }
}

TEST(CanvasTools, ACreateDragTakesItsModifiersFromEachEvent) {
  struct Case {
    const char* name;
    base::Vec2 to;
    shell::Modifiers modifiers;  // held at the release only
    domain::Bounds box;          // x, y, width, height of the new shape
  };
  const std::vector<Case> cases{
      {"a drag makes the box it spans", {360, 330}, 0, {300, 300, 60, 30}},
      {"Shift squares it", {360, 330}, shell::Modifier::shift, {300, 300, 60, 60}},
      {"Alt draws it about the press", {360, 330}, shell::Modifier::alt, {240, 270, 120, 60}},
      {"Shift and Alt: a square about the press", {360, 330}, shell::Modifier::shift | shell::Modifier::alt,
       {240, 240, 120, 120}},
      {"a click takes the default size", {300, 300}, 0, {300, 300, 100, 100}},
      {"Alt and a click: the default size about the press", {300, 300}, shell::Modifier::alt, {250, 250, 100, 100}},
      {"the corner snaps to C's left edge", {397, 330}, 0, {300, 300, 100, 30}},
      {"Command keeps the corner under the pointer", {397, 330}, shell::Modifier::command, {300, 300, 97, 30}},
  };
  for (const Case& c : cases) {
    Host host;
    host.tool = protocol::Tool::Ellipse;
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    tools.set_primary_held(true);
    ASSERT_TRUE(tools.press(at(300, 300), domain::SceneKind::TwoD)) << c.name;
    (void)tools.move(at(c.to.x, c.to.y));
    tools.release(at(c.to.x, c.to.y, c.modifiers));
    ASSERT_EQ(host.edits.size(), 1U) << c.name;
    const auto* shape = std::get_if<protocol::Edit::NewShape>(&host.edits.front().value);
    ASSERT_NE(shape, nullptr) << c.name;
    EXPECT_EQ((domain::Bounds{shape->x, shape->y, shape->width, shape->height}), c.box) << c.name;
    EXPECT_EQ(host.commits, 1) << c.name;
  }
}

TEST(CanvasTools, ThePenAddsAnAnchorAPressToOnePathThatFinishingRecordsAsOneStep) {
  for (const bool cancel : {false, true}) {
    Host host;
    host.tool = protocol::Tool::Pen;
    const std::size_t before = host.node_count();
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    tools.set_primary_held(true);
    ASSERT_TRUE(tools.press(at(300, 300), domain::SceneKind::TwoD));
    tools.release(at(300, 300));
    EXPECT_TRUE(tools.create().pen_in_progress());
    EXPECT_EQ(host.node_count(), before) << "one anchor makes no path yet";
    // The second anchor, its handle pulled out by the drag.
    ASSERT_TRUE(tools.press(at(400, 300), domain::SceneKind::TwoD));
    (void)tools.move(at(420, 300));
    tools.release(at(420, 300));
    EXPECT_EQ(host.node_count(), before + 1) << "two anchors make the path, inside the gesture";
    ASSERT_TRUE(tools.create().pen_in_progress());
    ASSERT_EQ(tools.create().drag()->pen.size(), 2U);
    EXPECT_EQ(tools.create().drag()->pen.back().handle, (base::Vec2{20, 0}));
    EXPECT_TRUE(host.gesture());
    EXPECT_EQ(host.commits, 0);

    if (cancel) {
      tools.settle();
      EXPECT_EQ(host.node_count(), before) << "giving up the gesture takes the path back";
      EXPECT_EQ(host.commits, 0);
      EXPECT_EQ(host.tool, protocol::Tool::Pen);
    } else {
      tools.finish_pen(false);
      EXPECT_EQ(host.commits, 1) << "the whole path is one step";
      EXPECT_EQ(host.node_count(), before + 1);
      ASSERT_EQ(host.selection().size(), 1U);
      const domain::Node* path = host.document().scene(host.scene)->node(host.selection().front());
      ASSERT_NE(path, nullptr);
      ASSERT_NE(path->data.get_if<domain::Path>(), nullptr);
      EXPECT_EQ(path->data.get_if<domain::Path>()->subpaths.front().segments.size(), 1U);
      EXPECT_EQ(host.tool, protocol::Tool::Select);
    }
    EXPECT_FALSE(host.gesture());
    EXPECT_FALSE(tools.create().active());
  }
}

TEST(CanvasTools, APanFollowsThePointerUntilItsOwnWayEnds) {
  Host host;
  CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
  ASSERT_TRUE(tools.begin_middle_pan({100, 100}));
  EXPECT_FALSE(tools.begin_space_pan({100, 100})) << "one pan at a time";
  tools.move_pan(at(130, 80));
  EXPECT_EQ(host.camera().center, (base::Vec2{370, 320}));
  tools.release_pan(at(130, 80));
  EXPECT_TRUE(tools.pan().active()) << "the primary button does not end a middle-button pan";
  EXPECT_FALSE(tools.end_space_pan());
  tools.end_middle_pan();
  EXPECT_FALSE(tools.pan().active());
  tools.move_pan(at(200, 200));
  EXPECT_EQ(host.camera().center, (base::Vec2{370, 320})) << "an ended pan moves the view no more";
}

// A double click on the page: a frame is entered with its child under the
// point selected, a text is typed into, a path's points open (a press on the
// edge of a selected node's frame is a handle's); a frame with nothing
// inside under the point stays whole.
TEST(CanvasTools, ADoubleClickEntersAFrameTypesIntoATextOrOpensAPathsPoints) {
  Page page;
  fx::SceneFixture fixture;
  const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
  const domain::NodeId child = fixture.add(fx::at(fx::frame(40, 40), 10, 10), frame);
  // The path is filled, so a press inside its square lands on it.
  domain::Node filled = square_path();
  filled.data.get_if<domain::Path>()->fill = {domain::Paint{domain::Paint::Solid{{0, 0, 0, 1}, true}}};
  const domain::NodeId path = fixture.add(std::move(filled));
  const domain::NodeId text = fixture.add(fx::at(fx::text("Hello", 40), 500, 100));
  page.scene = fixture.scene.id();
  page.document.add_scene(fixture.scene);

  struct Case {
    const char* name;
    domain::NodeId pressed;
    base::Vec2 at;
    std::optional<domain::NodeId> entered;
    std::vector<domain::NodeId> selection;
    bool typed;
    bool points;
  };
  const std::vector<Case> cases{
      {"a frame is entered, its child under the point selected", frame, {120, 125}, frame, {child}, false, false},
      {"a frame with nothing inside under the point stays whole", frame, {180, 180}, std::nullopt, {frame}, false,
       false},
      {"a text is typed into", text, {510, 115}, std::nullopt, {text}, true, false},
      {"a path's points open", frame, {350, 350}, std::nullopt, {path}, false, true},
  };
  for (const Case& c : cases) {
    Host host{page};
    host.select({c.pressed});
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    ASSERT_TRUE(tools.press(at(c.at.x, c.at.y, 0, kStart, 2), domain::SceneKind::TwoD)) << c.name;
    EXPECT_EQ(host.selection_operations.entered_slot(), c.entered) << c.name;
    EXPECT_EQ(host.selection(), c.selection) << c.name;
    EXPECT_EQ(host.typed_into, c.typed ? std::vector<domain::NodeId>{text} : std::vector<domain::NodeId>{}) << c.name;
    EXPECT_EQ(tools.path_edit().session().has_value(), c.points) << c.name;
    EXPECT_FALSE(tools.transform().active()) << c.name;
  }
}

// --------------------------------------------- the event as the argument

TEST(CanvasTools, APressReadsItsModifiersClickCountAndTimeFromTheEvent) {
  struct Case {
    const char* name;
    shell::Modifiers modifiers;
    std::uint8_t clicks;
    bool a_selected_first;
    std::vector<int> selection;  // 0 = A, 1 = B
    bool drags;
  };
  const std::vector<Case> cases{
      {"a plain press selects and drags", 0, 1, false, {0}, true},
      {"Shift adds without a drag", shell::Modifier::shift, 1, false, {1, 0}, false},
      {"Shift takes a selected node out", shell::Modifier::shift, 1, true, {}, false},
      {"a second click is a double click, no drag", 0, 2, true, {0}, false},
      {"Command picks the node itself", shell::Modifier::command, 1, false, {0}, true},
  };
  for (const Case& c : cases) {
    Host host;
    host.select(c.a_selected_first ? std::vector{host.a} : std::vector{host.b});
    CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
    ASSERT_TRUE(tools.press(at(120, 125, c.modifiers, kStart, c.clicks), domain::SceneKind::TwoD)) << c.name;
    std::vector<domain::NodeId> expected;
    for (const int i : c.selection) expected.push_back(i == 0 ? host.a : host.b);
    EXPECT_EQ(host.selection(), expected) << c.name;
    // A's a frame with nothing inside: a double click leaves it whole.
    EXPECT_EQ(host.selection_operations.entered_slot(), std::nullopt) << c.name;
    EXPECT_EQ(tools.transform().active(), c.drags) << c.name;
  }

  // A plain press records itself as the first of a double click: the next
  // press counts 2 within 0.5 s and 6 pixels of it, by the events' times.
  Host host;
  CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
  ASSERT_TRUE(tools.press(at(120, 120, 0, kStart), domain::SceneKind::TwoD));
  tools.release(at(120, 120, 0, kStart));
  EXPECT_EQ(tools.click_count(kStart + 400ms, {124, 120}), 2);
  EXPECT_EQ(tools.click_count(kStart + 600ms, {120, 120}), 1) << "too late";
  EXPECT_EQ(tools.click_count(kStart + 100ms, {130, 120}), 1) << "too far";
  // A marquee press forgets it.
  ASSERT_TRUE(tools.press(at(700, 500, 0, kStart + 100ms), domain::SceneKind::TwoD));
  tools.release(at(700, 500));
  EXPECT_EQ(tools.click_count(kStart + 200ms, {120, 120}), 1);
}

TEST(CanvasTools, ARotateDragTakesShiftFromEachMovementAndKeepsItsHandlesCursor) {
  Host host;
  host.select({host.c});
  CanvasTools tools(host.tool_context(), {}, [] { return std::nullopt; });
  tools.set_primary_held(true);
  // Just outside C's top-left corner: the rotation zone.
  const std::optional<FrameHandle> zone = tools.transform().handle_at({394, 94});
  ASSERT_TRUE(zone.has_value());
  ASSERT_EQ(zone->kind, FrameHandle::Kind::Rotate);
  ASSERT_TRUE(tools.press(at(394, 94), domain::SceneKind::TwoD));
  ASSERT_TRUE(tools.cursor().has_value());
  EXPECT_EQ(tools.cursor()->kind, HandleHit::Kind::Rotate) << "the drag keeps the rotate cursor";

  // About C's centre (425, 125), a turn of about 20 degrees; Shift held in
  // the event rounds it to 15.
  const auto angle = [&] {
    const domain::Transform3& t = host.document().scene(host.scene)->node(host.c)->transform;
    return 2.0F * std::atan2(t.rotation.z, t.rotation.w) * 180.0F / std::numbers::pi_v<float>;
  };
  const base::Vec2 centre{425, 125};
  const base::Vec2 grab = base::Vec2{394, 94} - centre;
  const float turn = 20.0F * std::numbers::pi_v<float> / 180.0F;
  const base::Vec2 turned{grab.x * std::cos(turn) - grab.y * std::sin(turn),
                          grab.x * std::sin(turn) + grab.y * std::cos(turn)};
  const base::Vec2 to = centre + turned;
  (void)tools.move(at(to.x, to.y));
  EXPECT_NEAR(angle(), 20.0F, 0.01F);
  (void)tools.move(at(to.x, to.y, shell::Modifier::shift));
  EXPECT_NEAR(angle(), 15.0F, 0.01F);
  tools.release(at(to.x, to.y, shell::Modifier::shift));
  EXPECT_NEAR(angle(), 15.0F, 0.01F);
  EXPECT_EQ(host.steps, 1);
  EXPECT_FALSE(tools.cursor().has_value()) << "the cursor is the pointer's again";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
