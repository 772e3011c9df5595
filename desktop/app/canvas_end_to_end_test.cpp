// Canvas input on the real `Florn` under Xvfb on lavapipe, mouse and keys
// only once the prepared package is open: Shift+1 fits the view, a drag
// moves the rectangle, Ctrl+Z and Ctrl+Shift+Z take the move back and
// repeat it, `r` and a click draw a second rectangle, `p`, three clicks and
// Enter draw a two-line path, and Ctrl+S writes all of it to the package.
// Window positions come from the editor's own fit rule and the window's
// size, as the canvas puts them.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "domain/scene/scene.hpp"
#include "editor/input/camera_fit.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

class CanvasEndToEnd : public LiveEditor {
 protected:
  // How often `text` appears in the run's log.
  static std::size_t count_in_log(const EditorProcess& editor, const std::string& text) {
    const std::string log = editor.output();
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
  }

  // Waits until `text` appears in the log `n` times.
  static bool wait_for_count(const EditorProcess& editor, const std::string& text, std::size_t n) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (count_in_log(editor, text) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The document revision the control port reports now.
  static std::uint64_t revision(Control& control) {
    (void)control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    return control.version() ? control.version()->revision : 0;
  }

  // Waits until the document revision passes `before`; the new one.
  static std::optional<std::uint64_t> wait_for_revision_after(Control& control, std::uint64_t before) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (const std::uint64_t now = revision(control); now > before) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // Runs `act`, then waits until `text` appears once more in the log.
  template <typename Act>
  static bool logs_after(const EditorProcess& editor, const std::string& text, Act act) {
    const std::size_t before = count_in_log(editor, text);
    act();
    return wait_for_count(editor, text, before + 1);
  }
};

// A path 100 × 100 at the origin, filled, named "Box".
domain::Node box() {
  domain::Path path;
  const std::vector<base::Vec2> corners{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  path.subpaths.push_back(domain::Subpath::polyline(corners, true));
  path.fill = domain::Paint::one(domain::Rgba{0.2F, 0.4F, 0.9F, 1.0F});
  return renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{std::move(path)});
}

std::size_t line_segments(const domain::Subpath& subpath) {
  std::size_t n = 0;
  for (const auto& segment : subpath.segments) n += std::holds_alternative<domain::Segment::Line>(segment.kind);
  return n;
}

TEST_F(CanvasEndToEnd, FitDragUndoRedoRectangleAndPenThenSave) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node rectangle = box();
  const domain::NodeId rectangle_id = rectangle.id;
  ASSERT_TRUE(page.insert(page.root(), rectangle, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  ASSERT_TRUE(store()->save(at("canvas.florn"), prepared, nullptr));

  auto editor = launch("canvas");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at("canvas.florn").root,
                                                                        "canvas.florn"}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor->output();
  ASSERT_TRUE(editor->wait_for_log("document opened locator=1/canvas.florn")) << editor->output();
  // Served once the window has grown into the editor.
  const protocol::Reply ready = control.ask_until_served(protocol::Request{protocol::Command{protocol::Command::Report{"ready"}}});
  ASSERT_EQ(refusal_of(ready), "<not refused>") << editor->output();
  ASSERT_TRUE(control.version().has_value());

  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u) << editor->output();
  // The editor's window settles at its size once the project is open.
  std::pair<std::uint32_t, std::uint32_t> size = window_size(window);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto now = window_size(window);
    if (now == size && now.first > 0) break;
    size = now;
  }
  ASSERT_GT(size.first, 0u);
  ASSERT_GT(size.second, 0u);

  // Shift+1: the view fits the scene, as the editor's fit rule puts it (the
  // display scale is 1 under Xvfb; the left panel is shown).
  const domain::Scene& scene = prepared.scenes().front();
  const domain::MaybeOwnedScene drawn = prepared.drawn(scene, domain::Overrides{});
  const auto bounds = renderer::scene_draw::subtree_world_bounds(*drawn, drawn->root());
  ASSERT_TRUE(bounds.has_value());
  const shell::PhysicalSize physical{size.first, size.second};
  renderer::camera::Camera2d view{{0, 0}, {static_cast<float>(size.first), static_cast<float>(size.second)}, 1.0F};
  view = renderer::window::fitted_camera(view, *bounds, physical, 1.0, true);
  const auto on_screen = [&](base::Vec2 canvas) {
    const base::Vec2 p = view.scene_to_screen(canvas);
    return std::pair<float, float>{std::round(p.x), std::round(p.y)};
  };
  const auto on_canvas = [&](std::pair<float, float> p) { return view.screen_to_scene({p.first, p.second}); };
  // A point of the canvas the panels leave free, by fractions of its width
  // and height (the left panel and the inspector 280 points wide, the top
  // bar 48 high).
  const auto in_free_area = [&](float fx, float fy) {
    const float x0 = 280.0F;
    const float x1 = static_cast<float>(size.first) - 280.0F;
    const float y0 = 48.0F;
    const float y1 = static_cast<float>(size.second);
    return std::pair<float, float>{std::round(x0 + (x1 - x0) * fx), std::round(y0 + (y1 - y0) * fy)};
  };
  keys(window, {"shift+1"});

  // Drag the rectangle's middle 10 units to the right: one step.
  const std::pair<float, float> grab = on_screen({50, 50});
  const std::pair<float, float> dropped = on_screen({60, 50});
  const std::uint64_t opened_at = revision(control);
  ASSERT_TRUE(logs_after(*editor, "transformed about an axis nodes=1", [&] { drag(window, grab, dropped, 8); }))
      << editor->output();
  const auto dragged_at = wait_for_revision_after(control, opened_at);
  ASSERT_TRUE(dragged_at) << editor->output();
  const float moved_x = on_canvas(dropped).x - on_canvas(grab).x;
  // Ctrl+Z takes it back, Ctrl+Shift+Z repeats it: one step each.
  keys(window, {"ctrl+z"});
  const auto undone_at = wait_for_revision_after(control, *dragged_at);
  ASSERT_EQ(undone_at, *dragged_at + 1) << editor->output();
  keys(window, {"ctrl+shift+z"});
  const auto redone_at = wait_for_revision_after(control, *undone_at);
  ASSERT_EQ(redone_at, *undone_at + 1) << editor->output();

  // `r` and a click on the canvas: a new 100 × 100 rectangle there,
  // then the Select tool again.
  ASSERT_TRUE(logs_after(*editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor->output();
  const std::pair<float, float> corner = in_free_area(0.2F, 0.25F);
  ASSERT_TRUE(logs_after(*editor, "tool changed tool=select", [&] { click(window, corner.first, corner.second); }))
      << editor->output();

  // `p`, three clicks and Enter: an open path of two lines.
  ASSERT_TRUE(logs_after(*editor, "tool changed tool=pen", [&] { keys(window, {"p"}); })) << editor->output();
  const std::vector<std::pair<float, float>> anchors{in_free_area(0.3F, 0.3F), in_free_area(0.5F, 0.65F),
                                                     in_free_area(0.7F, 0.3F)};
  ASSERT_TRUE(logs_after(*editor, "tool changed tool=select", [&] {
    for (const auto& [x, y] : anchors) click(window, x, y);
    keys(window, {"Return"});
  })) << editor->output();

  // Ctrl+S, then the package read back from disk.
  bool saved = false;
  const auto deadline = Clock::now() + kPatience;
  while (!saved && Clock::now() < deadline) {
    keys(window, {"ctrl+s"});
    saved = editor->wait_for_log("document saved locator=1/canvas.florn", std::chrono::seconds(10));
  }
  ASSERT_TRUE(saved) << editor->output();
  auto reopened = store()->open(at("canvas.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Scene& saved_scene = reopened->document.scenes().front();
  const std::vector<domain::NodeId>& children = saved_scene.node(saved_scene.root())->children;
  ASSERT_EQ(children.size(), 3u) << editor->output();

  // One pixel on screen, in canvas units: how exactly a press can land.
  const float pixel = 1.0F / view.zoom;
  const domain::Node& moved = *saved_scene.node(rectangle_id);
  EXPECT_NEAR(moved.transform.translation.x, moved_x, 1e-3F);
  EXPECT_NEAR(moved.transform.translation.x, 10.0F, pixel);
  EXPECT_EQ(moved.transform.translation.y, 0.0F);

  // The two new nodes: the closed rectangle and the open pen path.
  const domain::Node* made_box = nullptr;
  const domain::Node* made_pen = nullptr;
  for (const domain::NodeId& id : children) {
    const domain::Node* node = saved_scene.node(id);
    const auto* path = node != nullptr ? node->data.get_if<domain::Path>() : nullptr;
    if (id == rectangle_id || path == nullptr || path->subpaths.empty()) continue;
    (path->subpaths.front().closed ? made_box : made_pen) = node;
  }
  ASSERT_NE(made_box, nullptr) << "a new rectangle";
  ASSERT_NE(made_pen, nullptr) << "a pen path";
  EXPECT_EQ(children, (std::vector{rectangle_id, made_box->id, made_pen->id})) << "each drawing lands on top";
  const domain::Node& drawn_box = *made_box;
  const auto* box_path = drawn_box.data.get_if<domain::Path>();
  ASSERT_NE(box_path, nullptr) << drawn_box.name;
  const base::Vec2 clicked = on_canvas(corner);
  EXPECT_NEAR(drawn_box.transform.translation.x, clicked.x, 1e-3F);
  EXPECT_NEAR(drawn_box.transform.translation.y, clicked.y, 1e-3F);
  const auto box_bounds = renderer::scene_draw::subtree_world_bounds(saved_scene, drawn_box.id);
  ASSERT_TRUE(box_bounds.has_value());
  EXPECT_NEAR(box_bounds->max_x - box_bounds->min_x, 100.0F, 1e-3F);
  EXPECT_NEAR(box_bounds->max_y - box_bounds->min_y, 100.0F, 1e-3F);

  const domain::Node& pen = *made_pen;
  const auto* pen_path = pen.data.get_if<domain::Path>();
  ASSERT_NE(pen_path, nullptr) << pen.name;
  ASSERT_EQ(pen_path->subpaths.size(), 1u);
  const domain::Subpath& lines = pen_path->subpaths.front();
  EXPECT_FALSE(lines.closed);
  EXPECT_EQ(lines.segments.size(), 2u);
  EXPECT_EQ(line_segments(lines), 2u);
  const auto world = [&](base::Vec2 local) {
    return base::Vec2{local.x + pen.transform.translation.x, local.y + pen.transform.translation.y};
  };
  const base::Vec2 first = world(lines.start);
  EXPECT_NEAR(first.x, on_canvas(anchors[0]).x, 1e-3F);
  EXPECT_NEAR(first.y, on_canvas(anchors[0]).y, 1e-3F);
  editor->kill(SIGTERM);
}

// "abc" typed into a double-clicked text node is one undo step: saved once
// typed, and once more after one Ctrl+Z.
TEST_F(CanvasEndToEnd, TextTypedIntoADoubleClickedTextNodeGoesWithOneUndo) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node note =
      renderer::scene_draw::new_node_owned_name("Note", renderer::scene_draw::single_span_text("Note", "Inter", 48));
  const domain::NodeId note_id = note.id;
  ASSERT_TRUE(page.insert(page.root(), note, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  ASSERT_TRUE(store()->save(at("typing.florn"), prepared, nullptr));

  auto editor = launch("typing");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at("typing.florn").root,
                                                                        "typing.florn"}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor->output();
  const protocol::Reply ready = control.ask_until_served(protocol::Request{protocol::Command{protocol::Command::Report{"ready"}}});
  ASSERT_EQ(refusal_of(ready), "<not refused>") << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u) << editor->output();
  std::pair<std::uint32_t, std::uint32_t> size = window_size(window);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto now = window_size(window);
    if (now == size && now.first > 0) break;
    size = now;
  }
  ASSERT_GT(size.first, 0u);

  // Shift+1 fits the text into view; its middle is where the fit rule puts it.
  const domain::Scene& scene = prepared.scenes().front();
  const domain::MaybeOwnedScene drawn = prepared.drawn(scene, domain::Overrides{});
  const auto bounds = renderer::scene_draw::subtree_world_bounds(*drawn, drawn->root());
  ASSERT_TRUE(bounds.has_value());
  renderer::camera::Camera2d view{{0, 0}, {static_cast<float>(size.first), static_cast<float>(size.second)}, 1.0F};
  view = renderer::window::fitted_camera(view, *bounds, shell::PhysicalSize{size.first, size.second}, 1.0, true);
  const base::Vec2 middle = view.scene_to_screen(
      {(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F});
  keys(window, {"shift+1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto saved_text = [&]() -> std::string {
    const std::size_t before = count_in_log(*editor, "document saved locator=1/typing.florn");
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      keys(window, {"ctrl+s"});
      if (wait_for_count(*editor, "document saved locator=1/typing.florn", before + 1)) break;
    }
    auto reopened = store()->open(at("typing.florn"));
    if (!reopened) return "<unreadable>";
    const domain::Node* node = reopened->document.scenes().front().node(note_id);
    const auto* text = node != nullptr ? node->data.get_if<domain::Text>() : nullptr;
    return text != nullptr ? text->content() : "<no text>";
  };

  ASSERT_TRUE(logs_after(*editor, "text entry began", [&] {
    double_click(window, std::round(middle.x), std::round(middle.y));
  })) << editor->output();
  type(window, "abc");
  keys(window, {"Escape"});
  EXPECT_EQ(saved_text(), "Noteabc") << editor->output();
  keys(window, {"ctrl+z"});
  EXPECT_EQ(saved_text(), "Note") << editor->output();
  editor->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
