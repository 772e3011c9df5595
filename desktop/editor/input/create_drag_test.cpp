// The geometry of create drags: shape outlines from clicks and drags with
// Shift and Alt, line endpoints, and the pen's subpath; then a rectangle
// drag on a window, which opens and closes its gesture.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/testing/input_testing.hpp"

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
    EXPECT_EQ(window::create_outline(c.drag, true, false), c.expected);
  }
  // Before the release a flat drag stays flat.
  EXPECT_EQ(window::create_outline(drag_of(Tool::Rectangle, {10, 20}, {70, 20}), false, false),
            (domain::Bounds{10, 20, 70, 20}));
  EXPECT_EQ(window::create_outline(drag_of(Tool::Rectangle, {0.4F, 0.6F}, {10.2F, 0.6F}), true, true),
            (domain::Bounds{0, 1, 10, 101}))
      << "snapping to pixels rounds the origin and the size";
}

TEST(LineEndpoints, AClickIsAHundredLongAndShiftTurnsToFortyFiveDegrees) {
  const auto click = window::line_endpoints(drag_of(Tool::Line, {10, 10}, {10, 10}));
  EXPECT_EQ(click.second, (base::Vec2{110, 10}));
  const auto centred = window::line_endpoints(drag_of(Tool::Line, {10, 10}, {10, 10}, shell::Modifier::alt));
  EXPECT_EQ(centred.first, (base::Vec2{-40, 10}));
  EXPECT_EQ(centred.second, (base::Vec2{60, 10}));

  const float length = 100.0F;
  const base::Vec2 thirty{length * std::cos(0.5235988F), length * std::sin(0.5235988F)};
  const auto turned = window::line_endpoints(drag_of(Tool::Line, {0, 0}, thirty, shell::Modifier::shift));
  EXPECT_NEAR(turned.second.x, length / std::sqrt(2.0F), kTolerance);
  EXPECT_NEAR(turned.second.y, length / std::sqrt(2.0F), kTolerance);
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

TEST(CreateDrag, APressWithADrawingToolOpensAGestureAndAChangeOfToolDropsIt) {
  domain::Document document = domain::Document::untitled();
  document.add_scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  window::EditorWindow::InputTesting::set_view(*w, {{400, 300}, {800, 600}, 1.0F}, 1.0);
  w->execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{Tool::Rectangle}});
  window::EditorWindow::InputTesting::route(*w, shell::events::CursorMoved{200, 200});
  window::EditorWindow::InputTesting::route(*w, shell::events::MouseInput{true, shell::MouseButton::left});
  ASSERT_TRUE(w->create_drag().has_value());
  EXPECT_TRUE(w->gesture().has_value());
  EXPECT_EQ(w->create_drag()->start, (base::Vec2{200, 200}));
  window::EditorWindow::InputTesting::route(*w, shell::events::CursorMoved{260, 230});
  EXPECT_EQ(w->create_drag()->outline, (domain::Bounds{200, 200, 260, 230}));

  w->execute_command(florn::protocol::Command{florn::protocol::Command::SelectTool{Tool::Ellipse}});
  EXPECT_FALSE(w->create_drag().has_value());
  EXPECT_FALSE(w->gesture().has_value()) << "the drag's gesture is abandoned with it";
  EXPECT_TRUE(w->history().undo_entries().empty());
}

}  // namespace
}  // namespace FLORN_UNIT
