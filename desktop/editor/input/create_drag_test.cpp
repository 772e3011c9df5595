// The geometry of create drags: shape outlines from clicks and drags with
// Shift and Alt, line endpoints, and the pen's subpath; then the drawing
// tools on the canvas tools without a window (testing/tool_host.hpp), the
// pointer handed to them as the canvas input hands it, what they ask of
// `ProtocolEdits` recorded and the nodes it makes written into a real
// document session, and a drag dropped with its gesture by a change of
// tool.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/input/testing/tool_host.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace base = florn::base;
namespace shell = florn::shell;
using florn::protocol::Tool;

constexpr float kTolerance = 1e-4F;

window::CreateDrag drag_of(Tool tool, base::Vec2 start, base::Vec2 current, shell::Modifiers modifiers = 0) {
  window::CreateDrag drag;
  drag.tool = tool;
  drag.start = start;
  drag.current = current;
  drag.modifiers = modifiers;
  return drag;
}

TEST(CreateOutline, ClicksTakeTheDefaultSizeAndDragsSpanTheirPoints) {
  struct Case {
    const char* name;
    window::CreateDrag drag;
    domain::Bounds expected;
  };
  const Case cases[] = {
      {"click", drag_of(Tool::Rectangle, {10, 20}, {10, 20}), {10, 20, 110, 120}},
      {"click with Alt is centred", drag_of(Tool::Rectangle, {10, 20}, {10, 20}, shell::Modifier::alt),
       {-40, -30, 60, 70}},
      {"sideways drag keeps 100 high", drag_of(Tool::Rectangle, {10, 20}, {70, 20}), {10, 20, 70, 120}},
      {"up and left", drag_of(Tool::Frame, {100, 100}, {40, 60}), {40, 60, 100, 100}},
      {"Shift squares", drag_of(Tool::Ellipse, {0, 0}, {30, -10}, shell::Modifier::shift), {0, -30, 30, 0}},
      {"Alt from the centre", drag_of(Tool::Ellipse, {0, 0}, {30, 10}, shell::Modifier::alt), {-30, -10, 30, 10}},
      {"a text click", drag_of(Tool::Text, {5, 5}, {5, 5}), {5, 5, 105, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window::create_outline(c.drag, true, false).box, c.expected);
  }
  // Before the release a flat drag stays flat.
  EXPECT_EQ(window::create_outline(drag_of(Tool::Rectangle, {10, 20}, {70, 20}), false, false).box,
            (domain::Bounds{10, 20, 70, 20}));
  EXPECT_EQ(window::create_outline(drag_of(Tool::Rectangle, {0.4F, 0.6F}, {10.2F, 0.6F}), true, true).box,
            (domain::Bounds{0, 1, 10, 101}))
      << "snapping to pixels rounds the origin and the size";
}

TEST(LineEndpoints, AClickIsAHundredLongAndShiftTurnsToFortyFiveDegrees) {
  const auto click = window::line_endpoints(drag_of(Tool::Line, {10, 10}, {10, 10}), false);
  EXPECT_EQ(click.end, (base::Vec2{110, 10}));
  const auto centred = window::line_endpoints(drag_of(Tool::Line, {10, 10}, {10, 10}, shell::Modifier::alt), false);
  EXPECT_EQ(centred.start, (base::Vec2{-40, 10}));
  EXPECT_EQ(centred.end, (base::Vec2{60, 10}));

  const float length = 100.0F;
  const base::Vec2 thirty{length * std::cos(0.5235988F), length * std::sin(0.5235988F)};
  const auto turned = window::line_endpoints(drag_of(Tool::Line, {0, 0}, thirty, shell::Modifier::shift), false);
  EXPECT_NEAR(turned.end.x, length / std::sqrt(2.0F), kTolerance);
  EXPECT_NEAR(turned.end.y, length / std::sqrt(2.0F), kTolerance);
  // Snapped to pixels, both ends of the turned line are whole, still at 45°.
  const auto whole = window::line_endpoints(
      drag_of(Tool::Line, {0.4F, 0.6F}, base::Vec2{0.4F, 0.6F} + thirty, shell::Modifier::shift), true);
  EXPECT_EQ(whole.start, (base::Vec2{0, 1}));
  EXPECT_EQ(whole.end, (base::Vec2{71, 71}));
}

TEST(PenSubpath, CornersMakeLinesAHandleMakesItsNeighboursCubic) {
  const std::vector<window::PenPoint> corners{{{0, 0}, {0, 0}}, {{10, 0}, {0, 0}}, {{10, 10}, {0, 0}}};
  const auto open = window::pen_subpath(corners, false);
  ASSERT_TRUE(open.has_value());
  ASSERT_EQ(open->segments.size(), 2U);
  for (const auto& segment : open->segments) EXPECT_TRUE(std::holds_alternative<domain::Segment::Line>(segment.kind));
  const auto closed = window::pen_subpath(corners, true);
  EXPECT_EQ(closed->segments.size(), 2U) << "closing corners adds no segment";
  EXPECT_TRUE(closed->closed);

  std::vector<window::PenPoint> handled = corners;
  handled[1].handle = {10, 0};
  const auto curved = window::pen_subpath(handled, false);
  ASSERT_EQ(curved->segments.size(), 2U);
  const auto* first = std::get_if<domain::Segment::Cubic>(&curved->segments[0].kind);
  const auto* second = std::get_if<domain::Segment::Cubic>(&curved->segments[1].kind);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->control2, (base::Vec2{0, 0})) << "the incoming control is anchor − handle";
  EXPECT_EQ(second->control1, (base::Vec2{20, 0}));

  handled = corners;
  handled[0].handle = {0, 5};
  EXPECT_EQ(window::pen_subpath(handled, true)->segments.size(), 3U) << "a handle on the first anchor closes with a curve";
  EXPECT_FALSE(window::pen_subpath({{{999999.5F, 0}, {1, 0}}}, false).has_value());
  EXPECT_FALSE(window::pen_subpath({{{NAN, 0}, {0, 0}}}, false).has_value());
}

// An empty 2D page on the tools' host, the view centred on `centre` of
// 800 × 600 at zoom 1 (scene points and window pixels coincide for the
// default centre). The pointer reaches the tools as the canvas input hands
// it on: the scene point under its pixel, the modifiers held, the press
// counted by the tools' own double-click record, the primary button held
// from the press to the release.
window::ToolPage empty_page(bool snap_to_pixel = false) {
  window::ToolPage page;
  page.scene = page.document.add_scene(
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  // As the document grid's edit leaves it.
  if (snap_to_pixel) (void)page.document.set_snap_to_pixel(true);
  return page;
}

struct Drawing {
  explicit Drawing(base::Vec2 centre = {400, 300}, float zoom = 1.0F, bool snap_to_pixel = false)
      : host(empty_page(snap_to_pixel)) {
    host.camera() = {centre, {800, 600}, zoom};
  }
  window::PointerEvent event() {
    const window::Instant now = host.editor.clock.now();
    return window::PointerEvent{pointer, host.camera().screen_to_scene(pointer), held, now,
                                tools.click_count(now, pointer)};
  }
  void tool(Tool tool) { host.tool = tool; }
  void modifiers(shell::Modifiers modifiers) {
    held = modifiers;
    tools.note_modifiers(modifiers);
  }
  void move(double x, double y) {
    pointer = {static_cast<float>(x), static_cast<float>(y)};
    (void)tools.move(event());
  }
  void press(double x, double y) {
    move(x, y);
    tools.set_primary_held(true);
    (void)tools.press(event(), domain::SceneKind::TwoD);
  }
  void release() {
    tools.set_primary_held(false);
    tools.release(event());
  }
  void click(double x, double y) {
    press(x, y);
    release();
  }
  void drag(base::Vec2 from, base::Vec2 to) {
    press(from.x, from.y);
    move((from.x + to.x) / 2, (from.y + to.y) / 2);
    move(to.x, to.y);
    release();
  }
  // Enter or Escape with the Pen chosen or a path under way: what the key
  // handling asks of the tools then.
  void finish_path() { tools.finish_pen(false); }
  const domain::Scene& scene() const { return *host.document().scene(host.scene); }
  std::vector<domain::NodeId> nodes() const { return scene().node(scene().root())->children; }
  const domain::Node& last() const { return *scene().node(nodes().back()); }
  std::size_t steps() const { return host.history_steps(); }
  bool undo() {
    auto undone = host.session().undo(window::SessionLocks{});
    return undone.has_value() && undone->has_value();
  }
  // The edits of kind `E` asked of `ProtocolEdits`, in order.
  template <typename E>
  std::vector<E> asked() const {
    std::vector<E> found;
    for (const florn::protocol::Edit& edit : host.edits) {
      if (const auto* one = std::get_if<E>(&edit.value)) found.push_back(*one);
    }
    return found;
  }

  window::ToolHost host;
  window::CanvasTools tools{host.tool_context(), {}, [] { return std::nullopt; }};
  base::Vec2 pointer;
  shell::Modifiers held = 0;
};

using Edit = florn::protocol::Edit;

// A press with a drawing tool opens its drag and the drag's gesture; a
// change of tool cancels the drag (what the command runner asks of the
// tools then: CreateKeys.ChoosingAnotherToolCancelsTheCreateDragAndTheSameToolLeavesIt),
// which abandons the gesture with it and records no step.
TEST(CreateDrag, APressWithADrawingToolOpensAGestureAndAChangeOfToolDropsIt) {
  Drawing d;
  d.tool(Tool::Rectangle);
  d.press(200, 200);
  ASSERT_TRUE(d.tools.create().drag().has_value());
  EXPECT_TRUE(d.host.gesture());
  EXPECT_EQ(d.tools.create().drag()->start, (base::Vec2{200, 200}));
  d.move(260, 230);
  EXPECT_EQ(d.tools.create().drag()->outline, (domain::Bounds{200, 200, 260, 230}));

  d.tools.cancel_create();
  d.tool(Tool::Ellipse);
  EXPECT_FALSE(d.tools.create().drag().has_value());
  EXPECT_FALSE(d.host.gesture()) << "the drag's gesture is abandoned with it";
  EXPECT_TRUE(d.host.session().history().undo_entries().empty());
}


// The node, its place and direction, the one step, the selection, the
// Select tool and the text typed into; the kind of node and its defaults
// (a rectangle's corners, a text's size) as asked of `ProtocolEdits`, which
// makes it.
TEST(CreateDrag, ClicksAndDragsMakeOneNodeAsOneStepSelectItAndReturnToSelect) {
  struct Case {
    const char* name;
    Tool tool;
    shell::Modifiers modifiers;
    base::Vec2 from, to;
    base::Vec2 position, scale;
  };
  const Case cases[] = {
      {"a rectangle click is 100 × 100 at the point", Tool::Rectangle, 0, {200, 150}, {200, 150}, {200, 150}, {1, 1}},
      {"with Alt it is centred on the point", Tool::Rectangle, shell::Modifier::alt, {200, 150}, {200, 150},
       {150, 100}, {1, 1}},
      {"a sideways drag", Tool::Rectangle, 0, {200, 150}, {260, 150}, {200, 150}, {1, 1}},
      {"a line drawn right to left", Tool::Line, 0, {300, 200}, {220, 200}, {300, 200}, {-1, 1}},
      {"a frame dragged up and left", Tool::Frame, 0, {300, 300}, {250, 240}, {250, 240}, {1, 1}},
      {"a text click", Tool::Text, 0, {100, 100}, {100, 100}, {100, 100}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    d.tool(c.tool);
    d.modifiers(c.modifiers);
    d.drag(c.from, c.to);
    d.modifiers(0);
    ASSERT_EQ(d.nodes().size(), 1U);
    const domain::Node& made = d.last();
    EXPECT_EQ(made.transform.translation.x, c.position.x);
    EXPECT_EQ(made.transform.translation.y, c.position.y);
    EXPECT_EQ(made.transform.scale.x, c.scale.x);
    EXPECT_EQ(made.transform.scale.y, c.scale.y);
    EXPECT_EQ(d.steps(), 1U) << "the creation is one undo step";
    EXPECT_EQ(d.host.commits, 1);
    EXPECT_FALSE(d.host.gesture());
    EXPECT_EQ(d.host.selection(), std::vector{made.id});
    EXPECT_EQ(d.host.tool, Tool::Select);
    if (c.tool == Tool::Rectangle) {
      ASSERT_EQ(d.asked<Edit::NewPath>().size(), 1U) << "a rectangle is asked for as a path";
      const auto* path = made.data.get_if<domain::Path>();
      ASSERT_NE(path, nullptr);
      ASSERT_EQ(path->subpaths.size(), 1U);
      const float width = c.from == c.to ? 100.0F : c.to.x - c.from.x;
      const auto& corners = path->subpaths.front();
      EXPECT_TRUE(corners.closed);
      ASSERT_EQ(corners.segments.size(), 3U);
      EXPECT_EQ(corners.segments[1].to(), (base::Vec2{width, 100})) << "the dragged width × 100";
    }
    if (c.tool == Tool::Text) {
      const auto texts = d.asked<Edit::NewText>();
      ASSERT_EQ(texts.size(), 1U);
      EXPECT_EQ(texts.front().size, 16.0F) << "a new text is asked for at 16 points";
      EXPECT_EQ(d.host.typed_into, std::vector{made.id}) << "a new text is typed into at once";
    } else {
      EXPECT_TRUE(d.host.typed_into.empty());
    }
    ASSERT_TRUE(d.undo());
    EXPECT_TRUE(d.nodes().empty()) << "one undo takes the whole creation back";
  }
}

// With the document's snap to pixel on, whatever a drawing tool makes lands
// on whole units at a zoom where the pointer's points fall between them,
// zoomed in or out: its position, the size it is asked at (a shape's, a
// frame's, a dragged text's box) and every point of its path. With it off
// the same drags keep the pointer's fractions.
TEST(CreateDrag, SnappedToPixelsEveryToolDrawsOnWholeUnitsAtAnyZoom) {
  const auto is_whole = [](float v) { return std::isfinite(v) && std::round(v) == v; };
  struct Case {
    const char* name;
    Tool tool;
    shell::Modifiers modifiers;
  };
  const Case cases[] = {
      {"rectangle", Tool::Rectangle, 0},       {"rectangle from the centre", Tool::Rectangle, shell::Modifier::alt},
      {"square ellipse", Tool::Ellipse, shell::Modifier::shift}, {"frame", Tool::Frame, 0},
      {"star", Tool::Star, 0},                 {"line", Tool::Line, 0},
      {"line at 45°", Tool::Line, shell::Modifier::shift},        {"text box", Tool::Text, 0},
      {"pen", Tool::Pen, 0},
  };
  for (const float zoom : {3.11F, 0.66F}) {
    for (const bool snapped : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at zoom {}, snap to pixel {}", c.name, zoom, snapped));
        Drawing d({400.3F, 300.7F}, zoom, snapped);
        d.tool(c.tool);
        d.modifiers(c.modifiers);
        if (c.tool == Tool::Pen) {
          d.click(217, 131);
          d.click(523, 139);
          d.click(371, 457);
          d.finish_path();
        } else {
          d.drag({217, 131}, {523, 342});
        }
        d.modifiers(0);
        ASSERT_EQ(d.nodes().size(), 1U);
        const domain::Node& made = d.last();
        std::vector<float> numbers{made.transform.translation.x, made.transform.translation.y};
        for (const auto& shape : d.asked<Edit::NewShape>()) numbers.insert(numbers.end(), {shape.width, shape.height});
        for (const auto& frame : d.asked<Edit::NewFrame>()) numbers.insert(numbers.end(), {frame.width, frame.height});
        for (const auto& box : d.asked<Edit::Resize>()) numbers.insert(numbers.end(), {box.width, box.height});
        if (const auto* path = made.data.get_if<domain::Path>()) {
          for (const domain::Subpath& subpath : path->subpaths) {
            numbers.insert(numbers.end(), {subpath.start.x, subpath.start.y});
            for (const domain::Segment& segment : subpath.segments) {
              numbers.insert(numbers.end(), {segment.to().x, segment.to().y});
            }
          }
        }
        ASSERT_GT(numbers.size(), 2U) << "a size or a path's points";
        const bool all_whole = std::ranges::all_of(numbers, is_whole);
        EXPECT_EQ(all_whole, snapped) << fmt::format("{}", fmt::join(numbers, ", "));
      }
    }
  }
}

// What each tool asks for on an empty page, drawn or clicked by the
// pointer: a rectangle a path filled #D9D9D9 with no stroke, the other
// closed shapes and a line the shape itself, which `ProtocolEdits` fills
// #D9D9D9 or strokes 1 point of #000000 (its own test, in either
// appearance); a pen path one 1-point #000000 stroke and no fill. The tools
// are handed no palette, so the appearance plays no part in what they ask.
TEST(CreateDrag, DrawnShapesAreFilledLightGreyAndLinesAndPenPathsStrokedBlackInEitherAppearance) {
  const domain::Rgba grey{217.0F / 255.0F, 217.0F / 255.0F, 217.0F / 255.0F, 1.0F};
  const domain::Rgba black{0.0F, 0.0F, 0.0F, 1.0F};
  struct Case {
    const char* name;
    Tool tool;
    bool click;
    std::optional<domain::Shape> shape;  // none: a path is asked for
  };
  const Case cases[] = {
      {"rectangle drag", Tool::Rectangle, false, std::nullopt},
      {"rectangle click", Tool::Rectangle, true, std::nullopt},
      {"ellipse drag", Tool::Ellipse, false, domain::Shape{domain::Shape::Ellipse{}}},
      {"ellipse click", Tool::Ellipse, true, domain::Shape{domain::Shape::Ellipse{}}},
      {"polygon drag", Tool::Polygon, false, domain::Shape{domain::Shape::Polygon{3}}},
      {"star click", Tool::Star, true, domain::Shape{domain::Shape::Star{5, 0.382F}}},
      {"line drag", Tool::Line, false, domain::Shape{domain::Shape::Line{}}},
      {"line click", Tool::Line, true, domain::Shape{domain::Shape::Line{}}},
      {"pen path", Tool::Pen, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    d.tool(c.tool);
    if (c.tool == Tool::Pen) {
      d.click(100, 100);
      d.click(200, 140);
      d.finish_path();
    } else if (c.click) {
      d.click(100, 100);
    } else {
      d.drag({100, 100}, {180, 160});
    }
    ASSERT_EQ(d.nodes().size(), 1U);
    if (c.shape) {
      const auto shapes = d.asked<Edit::NewShape>();
      ASSERT_EQ(shapes.size(), 1U);
      EXPECT_EQ(shapes.front().shape, *c.shape);
      EXPECT_TRUE(d.asked<Edit::NewPath>().empty());
      continue;
    }
    const auto paths = d.asked<Edit::NewPath>();
    ASSERT_EQ(paths.size(), 1U);
    if (c.tool == Tool::Rectangle) {
      EXPECT_EQ(paths.front().fill, grey);
      EXPECT_FALSE(paths.front().stroke.has_value());
    } else {
      EXPECT_FALSE(paths.front().fill.has_value());
      ASSERT_TRUE(paths.front().stroke.has_value());
      EXPECT_EQ(*paths.front().stroke, (Edit::Outline{1.0F, black}));
    }
  }
}

// A text drawn by dragging keeps the box it was dragged to, fixed; a text
// clicked in place follows its words (auto width, as `ProtocolEdits` makes a
// new text). Either is one undo step.
TEST(CreateDrag, ATextDragFixesItsBoxToTheDraggedSizeWhereAClickKeepsAutoWidth) {
  for (const bool dragged : {true, false}) {
    SCOPED_TRACE(dragged ? "a 200 × 60 drag" : "a click");
    Drawing d;
    d.tool(Tool::Text);
    d.drag({100, 100}, dragged ? base::Vec2{300, 160} : base::Vec2{100, 100});
    ASSERT_EQ(d.nodes().size(), 1U);
    const domain::NodeId made = d.last().id;
    ASSERT_NE(d.last().data.get_if<domain::Text>(), nullptr);
    const auto styles = d.asked<Edit::TextStyle>();
    const auto boxes = d.asked<Edit::Resize>();
    if (dragged) {
      ASSERT_EQ(styles.size(), 1U);
      EXPECT_EQ(styles.front().node, made);
      EXPECT_EQ(styles.front().paragraph.resize, domain::TextResize::Fixed);
      ASSERT_EQ(boxes.size(), 1U);
      EXPECT_EQ(boxes.front(), (Edit::Resize{made, 200, 60}));
    } else {
      EXPECT_TRUE(styles.empty()) << "a clicked text keeps the new text's auto width";
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(d.last().transform.translation.x, 100.0F);
    EXPECT_EQ(d.steps(), 1U) << "the text and its box are one step";
    EXPECT_EQ(d.host.typed_into, std::vector{made}) << "the new text is typed into";
    ASSERT_TRUE(d.undo());
    EXPECT_TRUE(d.nodes().empty());
  }
}

// `ProtocolEdits` refuses a node placed past its coordinate limit (its own
// test); the tool asked for one there and takes the refusal back.
TEST(CreateDrag, ARefusedCreationLeavesTheUndoListAndTheTool) {
  // So far from the origin that no new node may be placed there.
  Drawing d({1.0e9F, 1.0e9F});
  d.host.edit_refusal = "x is outside the coordinate limit";
  d.tool(Tool::Rectangle);
  d.click(200, 150);
  const auto asked = d.asked<Edit::NewPath>();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_GT(asked.front().x, 9.0e8F) << "asked for where the pointer is";
  EXPECT_TRUE(d.nodes().empty());
  EXPECT_EQ(d.steps(), 0U);
  EXPECT_FALSE(d.host.gesture()) << "the creation's gesture is aborted";
  EXPECT_EQ(d.host.tool, Tool::Rectangle);
}

TEST(PenTool, ThreeCornersAndEnterMakeTwoLinesClosingAddsNoneAndOneUndoTakesThePath) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed on the first anchor" : "finished with Enter");
    Drawing d;
    d.tool(Tool::Pen);
    d.click(100, 100);
    d.click(200, 100);
    d.click(200, 200);
    ASSERT_EQ(d.nodes().size(), 1U) << "the path exists from its second anchor on";
    EXPECT_EQ(d.steps(), 0U) << "nothing is recorded before the path ends";
    if (close) {
      d.click(104, 103);  // 5 points from the first anchor
    } else {
      d.finish_path();
    }
    ASSERT_EQ(d.nodes().size(), 1U);
    const auto* path = d.last().data.get_if<domain::Path>();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->subpaths.size(), 1U);
    const domain::Subpath& lines = path->subpaths.front();
    EXPECT_EQ(lines.closed, close);
    ASSERT_EQ(lines.segments.size(), 2U);
    for (const auto& segment : lines.segments) {
      EXPECT_TRUE(std::holds_alternative<domain::Segment::Line>(segment.kind));
    }
    EXPECT_EQ(d.host.tool, Tool::Select);
    EXPECT_EQ(d.host.selection(), std::vector{d.last().id});
    EXPECT_EQ(d.steps(), 1U);
    ASSERT_TRUE(d.undo());
    EXPECT_TRUE(d.nodes().empty());
  }
}

// While the pen pulls a handle out of a new anchor, the path bends with
// every movement, before the button comes up; nothing is recorded until the
// path ends.
TEST(PenTool, ThePathBendsWhileTheHandleIsDraggedNotOnlyAtTheRelease) {
  Drawing d;
  d.tool(Tool::Pen);
  d.click(100, 100);
  d.press(200, 100);
  for (const float x : {205.0F, 220.0F}) {
    SCOPED_TRACE(x);
    d.move(x, 130);
    ASSERT_EQ(d.nodes().size(), 1U);
    const auto* path = d.last().data.get_if<domain::Path>();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->subpaths.front().segments.size(), 1U);
    const auto* bent = std::get_if<domain::Segment::Cubic>(&path->subpaths.front().segments.front().kind);
    ASSERT_NE(bent, nullptr) << "the segment is a curve while the button is down";
    EXPECT_EQ(bent->control2, (base::Vec2{200 - (x - 200), 70})) << "its incoming control mirrors the pointer";
  }
  EXPECT_EQ(d.steps(), 0U);
  d.release();
  d.finish_path();
  EXPECT_EQ(d.steps(), 1U);
}

TEST(PenTool, ADraggedHandleMakesBothNeighboursCubicAndEscapeFinishesThePath) {
  Drawing d;
  d.tool(Tool::Pen);
  d.click(100, 100);
  d.drag({200, 100}, {210, 100});  // the middle anchor gets the handle (10, 0)
  d.click(300, 100);
  d.finish_path();  // Escape, as the key handling answers it with a path under way
  ASSERT_EQ(d.nodes().size(), 1U);
  const auto* path = d.last().data.get_if<domain::Path>();
  ASSERT_NE(path, nullptr);
  const domain::Subpath& curve = path->subpaths.front();
  ASSERT_EQ(curve.segments.size(), 2U);
  const auto* before = std::get_if<domain::Segment::Cubic>(&curve.segments[0].kind);
  const auto* after = std::get_if<domain::Segment::Cubic>(&curve.segments[1].kind);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(before->control2, (base::Vec2{190, 100}));
  EXPECT_EQ(after->control1, (base::Vec2{210, 100}));
  EXPECT_FALSE(d.host.gesture()) << "Escape ends the path";
  EXPECT_EQ(d.host.tool, Tool::Select);
}

}  // namespace
}  // namespace FLORN_UNIT
