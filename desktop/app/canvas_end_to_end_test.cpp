// Canvas input on the real `Florn` under Xvfb on lavapipe, mouse and keys
// only once the prepared package is open: Shift+1 fits the view, a drag
// moves the rectangle, Ctrl+Z and Ctrl+Shift+Z take the move back and
// repeat it, `r` and a click draw a second rectangle, `p`, three clicks and
// Enter draw a two-line path, and Ctrl+S writes all of it to the package;
// then text typed into a text node, Ctrl+A there selecting its whole text
// for the next letter to replace, the Scale tool's corner drag, a gizmo
// drag in a 3D scene (and a client's screenshot refused while its handle
// is held), the scale gizmo of a turned box along the box's own axes, the
// prototype links that the top bar's Prototype switch
// shows, whose marks select what each link joins, Shift squaring a
// dragged rectangle and leaning a dragged line to 45°, a top-bar tool's
// tooltip showing while the pointer rests on it (and the zoom control's),
// and colours typed into
// the colour picker or sent by a client, as the canvas and every export
// draw them and every read-back gives them, and frames published from the
// inspector's export section, each picture the frame's clipped area at its
// scale; a rectangle's layer row dropped onto a frame's row leaving the
// rectangle where it is drawn, new shapes on a white frame showing, and
// snap to pixel, switched on by its keys, putting what each tool draws on
// whole units zoomed in and out.
// Window positions come from the editor's own fit rule and the window's
// size, as the canvas puts them.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/cursorfont.h>
#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "app/testing/picker_point.hpp"
#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/mesh.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "editor/input/camera_fit.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "platform/chooser/root_chooser.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/tooltip.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

class CanvasEndToEnd : public LiveEditor {
 protected:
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
    const std::size_t before = editor.log_count(text);
    act();
    return editor.wait_for_log_count(text, before + 1);
  }

  // A run with `prepared` saved as `name` and opened over the control port,
  // its window settled at its size and Shift+1 pressed: `view` is where the
  // editor's fit rule puts the scene (display scale 1 under Xvfb, the left
  // panel shown). `window` is 0 when the run never got that far.
  struct Opened {
    std::unique_ptr<EditorProcess> editor;
    std::unique_ptr<Control> control;
    std::uint64_t window = 0;
    std::pair<std::uint32_t, std::uint32_t> size;
    renderer::camera::Camera2d view;
    std::pair<float, float> on_screen(base::Vec2 canvas) const {
      const base::Vec2 p = view.scene_to_screen(canvas);
      return {std::round(p.x), std::round(p.y)};
    }
  };
  // The same run before the fit: `window` and `size` are set once the
  // window has settled, `view` is left as it is.
  Opened open_prepared(const std::string& tag, const std::string& name, const domain::Document& prepared,
                       const std::vector<std::string>& environment = {},
                       std::shared_ptr<const application::assets::AssetSource> assets = nullptr) {
    Opened run;
    if (!store()->save(at(name), prepared, std::move(assets))) return run;
    run.editor = launch(tag, environment);
    if (!run.editor->wait_for_log("control surface open")) return run;
    run.control = std::make_unique<Control>(port(), token());
    const protocol::Request open{protocol::Project{protocol::Project::Open{false, at(name).root, name}}};
    const protocol::Reply opened = run.control->ask_until_served(open);
    if (!std::holds_alternative<protocol::Reply::Project>(opened.value)) return run;
    // Served once the window has grown into the editor.
    const protocol::Reply ready =
        run.control->ask_until_served(protocol::Request{protocol::Command{protocol::Command::Report{"ready"}}});
    if (refusal_of(ready) != "<not refused>" || !run.control->version()) return run;
    const std::uint64_t window = run.editor->window();
    if (window == 0) return run;
    // The editor's window settles at its size once the project is open.
    run.size = window_size(window);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const auto now = window_size(window);
      if (now == run.size && now.first > 0) break;
      run.size = now;
    }
    if (run.size.first == 0 || run.size.second == 0) return run;
    run.window = window;
    return run;
  }
  Opened open_fitted(const std::string& tag, const std::string& name, const domain::Document& prepared,
                     const std::vector<std::string>& environment = {},
                     std::shared_ptr<const application::assets::AssetSource> assets = nullptr) {
    Opened run = open_prepared(tag, name, prepared, environment, std::move(assets));
    const std::uint64_t window = std::exchange(run.window, 0);
    if (window == 0) return run;
    const domain::Scene& scene = prepared.scenes().front();
    const domain::MaybeOwnedScene drawn = prepared.drawn(scene, domain::Overrides{});
    const auto bounds = renderer::scene_draw::subtree_world_bounds(*drawn, drawn->root());
    if (!bounds) return run;
    run.view = renderer::camera::Camera2d{
        {0, 0}, {static_cast<float>(run.size.first), static_cast<float>(run.size.second)}, 1.0F};
    run.view = renderer::window::fitted_camera(run.view, *bounds, shell::PhysicalSize{run.size.first, run.size.second},
                                               1.0, true);
    keys(window, {"shift+1"});
    // Fitted once the window's status reads the fitted view.
    const auto fitted = [&] {
      const protocol::Status status = status_of(*run.control);
      return std::abs(status.zoom - run.view.zoom) <= 1e-4F * run.view.zoom &&
             std::abs(status.target[0] - run.view.center.x) <= 1e-2F &&
             std::abs(status.target[1] - run.view.center.y) <= 1e-2F;
    };
    const auto deadline = Clock::now() + kPatience;
    while (!fitted()) {
      if (Clock::now() >= deadline) return run;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.window = window;
    return run;
  }

  // A 3D scene with one 2 × 2 × 2 box at the origin, seen from +z across
  // the whole window, opened and the box selected by a click: where its
  // gizmo's x handle is grabbed (two thirds along it), where a drag 60
  // points to the right lets go, and how far along x that moves the box.
  struct GizmoRun {
    Opened run;
    domain::NodeId cube;
    std::pair<float, float> grab;
    std::pair<float, float> dropped;
    float moved = 0.0F;
  };
  // Defined beside the gizmo tests; `placed` turns or scales the box.
  void open_gizmo_scene(const std::string& tag, GizmoRun& out, const domain::Transform3& placed = {});
  std::optional<base::Vec3> saved_translation(const GizmoRun& gizmo, const std::string& name);
  // Saves the open document with Ctrl+S as `file` and reads back the text
  // of node `id` from disk (or why it could not).
  std::string saved_text(EditorProcess& editor, std::uint64_t window, const std::string& file, const domain::NodeId& id) {
    if (!save(editor, window, file)) return "<not saved>";
    auto reopened = store()->open(at(file));
    if (!reopened) return "<unreadable>";
    const domain::Node* node = reopened->document.scenes().front().node(id);
    const auto* text = node != nullptr ? node->data.get_if<domain::Text>() : nullptr;
    return text != nullptr ? text->content() : "<no text>";
  }

  // Ctrl+S once; whether the editor then logs one more save of `name`.
  static bool save(const EditorProcess& editor, std::uint64_t window, const std::string& name) {
    return save_with_keys(window, editor, name);
  }

  // What `box` of the canvas shows after Ctrl+' twice, each press waited on
  // until the page is collected again (the editor runs with FLORN_LOG=debug):
  // the pixel grid on and off draws the page afresh, and below the grid's
  // zoom shows it as it was.
  std::vector<std::array<std::uint8_t, 3>> fresh_redraw(const EditorProcess& editor, std::uint64_t window,
                                                        const ui::Rect& box) const {
    const std::string collected = "canvas list collected";
    for (int press = 0; press < 2; ++press) {
      const std::size_t before = editor.log_count(collected);
      keys(window, {"ctrl+apostrophe"});
      EXPECT_TRUE(editor.wait_for_log_count(collected, before + 1)) << editor.output();
    }
    settle(window, box);
    return look(window, box);
  }
};

// A path 100 × 100 at the origin, filled `kBoxBlue`, named "Box".
domain::Node box() {
  domain::Path path;
  const std::vector<base::Vec2> corners{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  path.subpaths.push_back(domain::Subpath::polyline(corners, true));
  path.fill = domain::Paint::one(domain::Rgba{0.2F, 0.4F, 0.9F, 1.0F});
  return renderer::scene_draw::new_node_owned_name("Box", domain::NodeData{std::move(path)});
}

// A document whose one page holds a 48-point text reading "Note", the
// page root's first child.
domain::Document note_document() {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node note =
      renderer::scene_draw::new_node_owned_name("Note", renderer::scene_draw::single_span_text("Note", "Inter", 48));
  EXPECT_TRUE(page.insert(page.root(), note, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  return prepared;
}

// A document whose one page holds `box()`.
domain::Document box_document() {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  EXPECT_TRUE(page.insert(page.root(), box(), std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  return prepared;
}

std::size_t line_segments(const domain::Subpath& subpath) {
  std::size_t n = 0;
  for (const auto& segment : subpath.segments) n += std::holds_alternative<domain::Segment::Line>(segment.kind);
  return n;
}

// Ctrl+\ hides the left panel; Shift+1 then fits the page into the room the
// panel leaves: the box's left part shows where the panel was, and the
// canvas's fitted view is the one of a window without the panel.
TEST_F(CanvasEndToEnd, WithTheLeftPanelHiddenShiftOneFitsIntoTheRoomItLeaves) {
  const domain::Document prepared = box_document();
  Opened run = open_prepared("hidden-panel", "hidden-panel.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  const domain::Scene& scene = prepared.scenes().front();
  const domain::MaybeOwnedScene drawn = prepared.drawn(scene, domain::Overrides{});
  const auto bounds = renderer::scene_draw::subtree_world_bounds(*drawn, drawn->root());
  ASSERT_TRUE(bounds);
  const shell::PhysicalSize size{run.size.first, run.size.second};
  const renderer::camera::Camera2d start{
      {0, 0}, {static_cast<float>(run.size.first), static_cast<float>(run.size.second)}, 1.0F};
  const renderer::camera::Camera2d hidden = renderer::window::fitted_camera(start, *bounds, size, 1.0, false);
  const renderer::camera::Camera2d shown = renderer::window::fitted_camera(start, *bounds, size, 1.0, true);
  ASSERT_GT(std::abs(hidden.center.x - shown.center.x), 1.0F) << "the two fits must differ for the test to tell";

  keys(run.window, {"ctrl+backslash"});
  keys(run.window, {"shift+1"});
  const auto fitted = [&] {
    const protocol::Status status = status_of(*run.control);
    return std::abs(status.zoom - hidden.zoom) <= 1e-4F * hidden.zoom &&
           std::abs(status.target[0] - hidden.center.x) <= 1e-2F &&
           std::abs(status.target[1] - hidden.center.y) <= 1e-2F;
  };
  const auto deadline = Clock::now() + kPatience;
  while (!fitted() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const protocol::Status status = status_of(*run.control);
  ASSERT_TRUE(fitted()) << "zoom " << status.zoom << " target " << status.target[0] << "," << status.target[1]
                        << " (hidden " << hidden.zoom << " " << hidden.center.x << "," << hidden.center.y << "; shown "
                        << shown.zoom << " " << shown.center.x << "," << shown.center.y << ")\n"
                        << run.editor->output();

  // A point of the box near its left edge, in the room the panel left (in
  // the middle of a document pixel: at this zoom the pixel grid is drawn).
  const base::Vec2 near_left = hidden.scene_to_screen({4.5F, 50.5F});
  ASSERT_LT(near_left.x, 280.0F) << "the box starts where the panel was";
  move(run.window, static_cast<float>(run.size.first) - 300.0F, static_cast<float>(run.size.second) - 4.0F);
  settle(run.window, ui::Rect{std::round(near_left.x) - 4, std::round(near_left.y) - 4, 8, 8});
  const auto shot = screenshot(run.window);
  ASSERT_TRUE(shot) << shot.error();
  const auto pixel = shot->at(static_cast<std::uint32_t>(std::round(near_left.x)),
                              static_cast<std::uint32_t>(std::round(near_left.y)));
  const std::array<float, 3> blue{0.2F, 0.4F, 0.9F};
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], blue[c] * 255.0F, 3.0F) << "channel " << c;
  run.editor->kill(SIGTERM);
}

TEST_F(CanvasEndToEnd, FitDragUndoRedoRectangleAndPenThenSave) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node rectangle = box();
  const domain::NodeId rectangle_id = rectangle.id;
  ASSERT_TRUE(page.insert(page.root(), rectangle, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  Opened run = open_fitted("canvas", "canvas.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess* editor = run.editor.get();
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  const renderer::camera::Camera2d view = run.view;
  const auto on_screen = [&](base::Vec2 canvas) { return run.on_screen(canvas); };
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
  ASSERT_TRUE(save(*editor, window, "canvas.florn")) << editor->output();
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
// typed, and once more after one Ctrl+Z. Typed once the entry shows, and
// typed at once after the double click into a window stalled by a long
// frame, which reads the double click, the keys and Escape together: no
// key is lost either way.
TEST_F(CanvasEndToEnd, TextTypedIntoADoubleClickedTextNodeGoesWithOneUndo) {
  const domain::Document prepared = note_document();
  const domain::NodeId note_id = prepared.scenes().front().node(prepared.scenes().front().root())->children.front();
  Opened run = open_fitted("typing", "typing.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess* editor = run.editor.get();
  const std::uint64_t window = run.window;
  // The text's middle, where the fit rule puts it.
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), note_id);
  ASSERT_TRUE(bounds.has_value());
  const std::pair<float, float> middle =
      run.on_screen({(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F});

  const auto saved_now = [&] { return saved_text(*editor, window, "typing.florn", note_id); };

  // Each case types onto the text the one before left.
  std::string before = "Note";
  for (const bool stalled : {false, true}) {
    SCOPED_TRACE(stalled ? "typed at once into a stalled window" : "typed once the entry shows");
    const std::size_t began = editor->log_count("text entry began");
    // The keys are stamped by the X server while xdotool types them: when
    // that takes less than the entry's 750 ms pause, they make one run.
    Clock::duration typing{};
    const auto type_abc = [&] {
      const auto start = Clock::now();
      type(window, "abc");
      typing = Clock::now() - start;
      keys(window, {"Escape"});
    };
    if (stalled) {
      while_busy(*editor, std::chrono::milliseconds(500), [&] {
        double_click(window, middle.first, middle.second);
        type_abc();
      });
      ASSERT_TRUE(editor->wait_for_log_count("text entry began", began + 1)) << editor->output();
    } else {
      double_click(window, middle.first, middle.second);
      ASSERT_TRUE(editor->wait_for_log_count("text entry began", began + 1)) << editor->output();
      type_abc();
    }
    ASSERT_EQ(saved_now(), before + "abc") << editor->output();
    keys(window, {"ctrl+z"});
    const std::string undone = saved_now();
    if (typing < std::chrono::milliseconds(750)) {
      EXPECT_EQ(undone, before) << editor->output();
    } else {
      // A machine too busy to type them within the pause split the keys
      // into runs: one Ctrl+Z takes back the last.
      EXPECT_TRUE(undone == before || undone == before + "a" || undone == before + "ab")
          << undone << "\n" << editor->output();
    }
    before = undone;
  }
  editor->kill(SIGTERM);
}

// A client's request that is no pointer or key input ends the text entry a
// person is typing in: the typed run is kept, and the next letter the
// person types is a canvas shortcut again (here the comment tool), not more
// text.
TEST_F(CanvasEndToEnd, AClientsRequestEndsTheTextEntryAPersonIsTypingIn) {
  const domain::Document prepared = note_document();
  const domain::NodeId note_id = prepared.scenes().front().node(prepared.scenes().front().root())->children.front();
  Opened run = open_fitted("client-ends-entry", "client-ends-entry.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), note_id);
  ASSERT_TRUE(bounds.has_value());
  const std::pair<float, float> middle =
      run.on_screen({(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F});
  // The fixture's client gives its place to the SDK client's.
  run.control.reset();
  const std::size_t began = editor.log_count("text entry began");
  double_click(window, middle.first, middle.second);
  ASSERT_TRUE(editor.wait_for_log_count("text entry began", began + 1)) << editor.output();
  type(window, "ab");
  // The client waits until the editor lists the typed text, then clears
  // the selection.
  const ScriptRun cleared = run_client_script(
      "call_tools.mjs", {R"([{"tool":"get_nodes","arguments":{},"until":"\"Noteab\""},)"
                         R"({"tool":"clear_selection","arguments":{}}])"});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(cleared);
  ASSERT_EQ(cleared.status, 0) << cleared.out << cleared.err << editor.output();
  ASSERT_NE(cleared.out.find(R"(\"Noteab\")"), std::string::npos) << "the typing never showed\n" << cleared.out;
  ASSERT_EQ(cleared.out.find(R"("isError":true)"), std::string::npos) << cleared.out;

  const std::size_t tools = editor.log_count("tool changed tool=comment");
  type(window, "c");
  ASSERT_TRUE(editor.wait_for_log_count("tool changed tool=comment", tools + 1))
      << "the letter went into the text\n" << editor.output();
  keys(window, {"Escape"});
  EXPECT_EQ(saved_text(editor, window, "client-ends-entry.florn", note_id), "Noteab") << editor.output();
  editor.kill(SIGTERM);
}

// A client that leaves while a person types into a text takes none of the
// typing with it: the run the person holds open stays, and the next letter
// goes on into the same text.
TEST_F(CanvasEndToEnd, AClientLeavingWhileAPersonTypesKeepsTheTyping) {
  const domain::Document prepared = note_document();
  const domain::NodeId note_id = prepared.scenes().front().node(prepared.scenes().front().root())->children.front();
  Opened run = open_fitted("client-leaves", "client-leaves.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), note_id);
  ASSERT_TRUE(bounds.has_value());
  const std::pair<float, float> middle =
      run.on_screen({(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F});
  // The fixture's client gives its place to the SDK client's.
  const std::size_t gone = editor.log_count("control client left");
  run.control.reset();
  ASSERT_TRUE(editor.wait_for_log_count("control client left", gone + 1)) << editor.output();
  const std::size_t began = editor.log_count("text entry began");
  double_click(window, middle.first, middle.second);
  ASSERT_TRUE(editor.wait_for_log_count("text entry began", began + 1)) << editor.output();
  type(window, "ab");
  // The SDK client reads until the editor lists the typed text, and leaves
  // while the person's typing run is open.
  const ScriptRun read = run_client_script("call_tools.mjs",
                                           {R"([{"tool":"get_nodes","arguments":{},"until":"\"Noteab\""}])"});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(read);
  ASSERT_EQ(read.status, 0) << read.out << read.err << editor.output();
  ASSERT_NE(read.out.find(R"(\"Noteab\")"), std::string::npos) << "the typing never showed\n" << read.out;
  ASSERT_TRUE(editor.wait_for_log_count("control client left", gone + 2)) << editor.output();

  type(window, "c");
  keys(window, {"Escape"});
  EXPECT_EQ(saved_text(editor, window, "client-leaves.florn", note_id), "Noteabc") << editor.output();
  editor.kill(SIGTERM);
}

// Ctrl+A inside a text being typed in selects the whole text, and "x"
// typed next replaces it: the entry goes on through the Ctrl key going
// down, nothing else is selected and no letter picks a tool.
TEST_F(CanvasEndToEnd, CtrlAInADoubleClickedTextSelectsItsTextWhichTheNextLetterReplaces) {
  const domain::Document prepared = note_document();
  const domain::NodeId note_id = prepared.scenes().front().node(prepared.scenes().front().root())->children.front();
  Opened run = open_fitted("select-all", "select-all.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), note_id);
  ASSERT_TRUE(bounds.has_value());
  const std::pair<float, float> top_left = run.on_screen({bounds->min_x, bounds->min_y});
  const std::pair<float, float> bottom_right = run.on_screen({bounds->max_x, bounds->max_y});
  const ui::Rect shown{top_left.first, top_left.second, bottom_right.first - top_left.first,
                       bottom_right.second - top_left.second};
  const std::pair<float, float> middle{mid_x(shown), mid_y(shown)};
  settle(window, shown);
  const auto before = look(window, shown);

  const std::size_t tools = editor.log_count("tool changed");
  const std::size_t began = editor.log_count("text entry began");
  double_click(window, middle.first, middle.second);
  ASSERT_TRUE(editor.wait_for_log_count("text entry began", began + 1)) << editor.output();
  keys(window, {"ctrl+a"});
  type(window, "x");
  keys(window, {"Escape"});
  ASSERT_TRUE(changes(window, shown, before)) << "the text still shows as it was";
  ASSERT_TRUE(save(editor, window, "select-all.florn")) << editor.output();
  auto reopened = store()->open(at("select-all.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Node* node = reopened->document.scenes().front().node(note_id);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->data.get_if<domain::Text>(), nullptr);
  EXPECT_EQ(node->data.get_if<domain::Text>()->content(), "x") << editor.output();
  EXPECT_EQ(run.control->selected(), std::vector<domain::NodeId>{note_id}) << "only the text is selected";
  EXPECT_EQ(editor.log_count("tool changed"), tools) << editor.output();
  editor.kill(SIGTERM);
}

// In a Hebrew text being typed in, End goes to the line's right end, where
// the text begins, and the left arrow steps on into it by one letter: "1"
// typed at the end and "2" after the left arrow land before the first
// letter and after it.
TEST_F(CanvasEndToEnd, EndAndTheLeftArrowInAHebrewTextMoveTheCaretTheWayTheyPoint) {
  const std::string shalom = "\u05e9\u05dc\u05d5\u05dd";
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node word =
      renderer::scene_draw::new_node_owned_name("Word", renderer::scene_draw::single_span_text(shalom, "Inter", 48));
  const domain::NodeId word_id = word.id;
  ASSERT_TRUE(page.insert(page.root(), word, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  Opened run = open_fitted("hebrew", "hebrew.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), word_id);
  ASSERT_TRUE(bounds.has_value());
  const std::pair<float, float> top_left = run.on_screen({bounds->min_x, bounds->min_y});
  const std::pair<float, float> bottom_right = run.on_screen({bounds->max_x, bounds->max_y});
  const ui::Rect shown{top_left.first, top_left.second, bottom_right.first - top_left.first,
                       bottom_right.second - top_left.second};
  settle(window, shown);
  const auto before = look(window, shown);

  const std::size_t began = editor.log_count("text entry began");
  double_click(window, mid_x(shown), mid_y(shown));
  ASSERT_TRUE(editor.wait_for_log_count("text entry began", began + 1)) << editor.output();
  keys(window, {"End"});
  type(window, "1");
  keys(window, {"Left"});
  type(window, "2");
  keys(window, {"Escape"});
  ASSERT_TRUE(changes(window, shown, before)) << "the text still shows as it was";
  ASSERT_TRUE(save(editor, window, "hebrew.florn")) << editor.output();
  auto reopened = store()->open(at("hebrew.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Node* node = reopened->document.scenes().front().node(word_id);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->data.get_if<domain::Text>(), nullptr);
  EXPECT_EQ(node->data.get_if<domain::Text>()->content(), "1\u05e92\u05dc\u05d5\u05dd") << editor.output();
  editor.kill(SIGTERM);
}

// The Scale tool: a click selects the box, `k` picks the tool, and a drag
// of the selection's corner scales the box's outline itself (its transform
// keeps scale 1), saved as one undo step.
TEST_F(CanvasEndToEnd, TheScaleToolScalesABoxByItsCornerAsOneUndoStep) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node rectangle = box();
  ASSERT_TRUE(page.insert(page.root(), rectangle, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  Opened run = open_fitted("scale", "scale.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;

  const auto [mx, my] = run.on_screen({50, 50});
  click(run.window, mx, my);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=scale", [&] { keys(run.window, {"k"}); })) << editor.output();
  const std::uint64_t before = revision(*run.control);
  // The top left corner (the bottom right one lies under the omnibar's
  // strip in this window), dragged to 80 × 80 of the 100 × 100.
  drag(run.window, run.on_screen({0, 0}), run.on_screen({20, 20}), 8);
  ASSERT_TRUE(wait_for_revision_after(*run.control, before)) << editor.output();

  const auto saved_box = [&]() -> std::optional<std::pair<domain::Bounds, domain::Transform3>> {
    if (!save(editor, run.window, "scale.florn")) return std::nullopt;
    auto reopened = store()->open(at("scale.florn"));
    if (!reopened) return std::nullopt;
    const domain::Scene& scene = reopened->document.scenes().front();
    const domain::Node* node = scene.node(rectangle.id);
    const auto bounds = renderer::scene_draw::subtree_world_bounds(scene, rectangle.id);
    if (node == nullptr || !bounds) return std::nullopt;
    return std::pair{*bounds, node->transform};
  };
  const float pixel = 1.0F / run.view.zoom;
  const auto scaled = saved_box();
  ASSERT_TRUE(scaled.has_value()) << editor.output();
  EXPECT_NEAR(scaled->first.max_x - scaled->first.min_x, 80.0F, 2 * pixel);
  EXPECT_NEAR(scaled->first.max_y - scaled->first.min_y, 80.0F, 2 * pixel);
  EXPECT_EQ(scaled->first.max_x, 100.0F) << "the opposite corner stays";
  EXPECT_EQ(scaled->first.max_y, 100.0F);
  EXPECT_EQ(scaled->second.scale, (base::Vec3{1, 1, 1})) << "the outline scales, not the node";

  keys(run.window, {"ctrl+z"});
  const auto undone = saved_box();
  ASSERT_TRUE(undone.has_value()) << editor.output();
  EXPECT_EQ(undone->first, (domain::Bounds{0, 0, 100, 100})) << "one undo takes the whole drag back";
  editor.kill(SIGTERM);
}

// A double click 2 points inside the box's left edge, where the selection
// frame of the box the first click selected has its resize handle, opens
// the box's points (the window reports the path being edited); a drag of
// its top-left corner then moves that one anchor 20 units in: the screen
// shows the slanted edge (blue where only the moved anchor puts the box,
// the canvas where the corner was), and the saved box keeps scale 1 and
// its other anchors.
TEST_F(CanvasEndToEnd, ADoubleClickOnABoxsEdgeOpensItsPointsAndACornerDragMovesOneAnchor) {
  const domain::Document prepared = box_document();
  const domain::NodeId id = prepared.scenes().front().node(prepared.scenes().front().root())->children.front();
  Opened run = open_fitted("edge-points", "edge-points.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  ASSERT_TRUE(shows_colour(run.window, kBoxBlue, 2000)) << editor.output();

  const auto [ex, ey] = run.on_screen({0, 50});
  double_click(run.window, ex + 2.0F, ey);
  const auto deadline = Clock::now() + kPatience;
  while (status_of(*run.control).editing_path != id && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(status_of(*run.control).editing_path, id) << "the box's points are open" << editor.output();

  const std::uint64_t before = revision(*run.control);
  drag(run.window, run.on_screen({0, 0}), run.on_screen({20, 20}), 8);
  ASSERT_TRUE(wait_for_revision_after(*run.control, before)) << editor.output();

  // (15, 50) lies inside the slanted box but left of a box scaled to
  // 80 × 80; (5, 15) lies where the corner was.
  const auto spot = [&](base::Vec2 at) {
    const auto [x, y] = run.on_screen(at);
    return ui::Rect{x - 1.0F, y - 1.0F, 3.0F, 3.0F};
  };
  // The box's blue, maybe under the point editing's tint: blue well above
  // red and green, where the canvas is a grey.
  const auto blue = [](const std::vector<std::array<std::uint8_t, 3>>& pixels) {
    return !pixels.empty() && std::ranges::all_of(pixels, [](const std::array<std::uint8_t, 3>& p) {
      return int{p[2]} > int{p[0]} + 80 && int{p[2]} > int{p[1]} + 60;
    });
  };
  settle(run.window, spot({15, 50}));
  EXPECT_TRUE(blue(look(run.window, spot({15, 50})))) << "the left edge slants to the moved anchor";
  const auto corner = look(run.window, spot({5, 15}));
  ASSERT_FALSE(corner.empty());
  EXPECT_FALSE(blue(corner)) << "the corner moved in";

  ASSERT_TRUE(save(editor, run.window, "edge-points.florn")) << editor.output();
  auto reopened = store()->open(at("edge-points.florn"));
  ASSERT_TRUE(reopened.has_value());
  const domain::Node* saved = reopened->document.scenes().front().node(id);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->transform.scale, (base::Vec3{1, 1, 1})) << "nothing was scaled";
  const auto* path = saved->data.get_if<domain::Path>();
  ASSERT_NE(path, nullptr);
  const domain::Subpath& outline = path->subpaths.front();
  const base::Vec2 origin{saved->transform.translation.x, saved->transform.translation.y};
  const float pixel = 1.0F / run.view.zoom;
  EXPECT_NEAR((origin + outline.start).x, 20.0F, 2 * pixel);
  EXPECT_NEAR((origin + outline.start).y, 20.0F, 2 * pixel);
  ASSERT_EQ(outline.segments.size(), 3U);
  EXPECT_EQ(origin + outline.segments[0].to(), (base::Vec2{100, 0})) << "the other anchors stay";
  EXPECT_EQ(origin + outline.segments[1].to(), (base::Vec2{100, 100}));
  EXPECT_EQ(origin + outline.segments[2].to(), (base::Vec2{0, 100}));
  editor.kill(SIGTERM);
}

void CanvasEndToEnd::open_gizmo_scene(const std::string& tag, GizmoRun& out, const domain::Transform3& turned) {
  const domain::SceneCamera eye{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}};
  const domain::Scene flat = domain::Scene::new_with_root("Space", eye);
  domain::Scene space(flat.id(), "Space", domain::SceneKind::ThreeD, eye, domain::PrototypeDevice{}, flat.root(),
                      flat.nodes());
  domain::Mesh mesh;
  mesh.source.kind = domain::MeshSource::Box{{2, 2, 2}};
  mesh.material.base_color = domain::Rgba{0.8F, 0.3F, 0.2F, 1.0F};
  domain::Node cube = renderer::scene_draw::new_node_owned_name("Cube", domain::NodeData{mesh});
  cube.transform = turned;
  out.cube = cube.id;
  ASSERT_TRUE(space.insert(space.root(), cube, 0));
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(std::move(space));
  out.run = open_prepared(tag, tag + ".florn", prepared);
  ASSERT_NE(out.run.window, 0u) << (out.run.editor ? out.run.editor->output() : "no run");
  Opened& run = out.run;

  // The window's orbit camera: the scene's camera seen from +z, across the
  // whole window.
  renderer::camera::Camera3d orbit;
  orbit.width = static_cast<float>(run.size.first);
  orbit.height = static_cast<float>(run.size.second);
  orbit.target = {0, 0, 0};
  orbit.distance = 10.0F;
  orbit.yaw = 0.0F;
  orbit.pitch = 0.0F;
  orbit.fov_y = 0.9F;
  orbit.near = 0.1F;
  orbit.far = 500.0F;
  const protocol::Status status = status_of(*run.control);
  ASSERT_TRUE(status.three_d);

  // A click on the cube selects it.
  const float cx = std::round(orbit.width / 2.0F);
  const float cy = std::round(orbit.height / 2.0F);
  (void)click_still_selects(*run.control, run.window, {cx, cy}, {cube.id});
  ASSERT_EQ(run.control->selected(), std::vector{cube.id}) << run.editor->output();

  const std::array<base::Vec3, 3> axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};
  const renderer::gizmo::Gizmo placed = renderer::gizmo::at({0, 0, 0}, axes, renderer::gizmo::Move, orbit, 1.0F);
  const base::Vec2 centre = placed.screen_centre;
  const base::Vec2 tip = placed.handles[0].a_screen;
  out.grab = {std::round(centre.x + (tip.x - centre.x) * 0.66F), std::round(centre.y + (tip.y - centre.y) * 0.66F)};
  out.dropped = {out.grab.first + 60.0F, out.grab.second};
  const auto along_x = [&](std::pair<float, float> p) {
    const auto ray = renderer::pick::ray_through(orbit, p.first, p.second);
    const auto t = ray ? renderer::gizmo::axis_parameter(*ray, {0, 0, 0}, {1, 0, 0}) : std::nullopt;
    return t.value_or(std::numeric_limits<float>::quiet_NaN());
  };
  out.moved = along_x(out.dropped) - along_x(out.grab);
  ASSERT_GT(out.moved, 0.1F);
}

// The box's saved translation after Ctrl+S; none when the save or the
// reopening failed or the box was scaled.
std::optional<base::Vec3> CanvasEndToEnd::saved_translation(const GizmoRun& gizmo, const std::string& name) {
  if (!save(*gizmo.run.editor, gizmo.run.window, name)) return std::nullopt;
  auto reopened = store()->open(at(name));
  if (!reopened) return std::nullopt;
  const domain::Node* saved = reopened->document.scenes().front().node(gizmo.cube);
  if (saved == nullptr || saved->transform.scale != base::Vec3{1, 1, 1}) return std::nullopt;
  return saved->transform.translation;
}

// The gizmo in a 3D scene: a click selects the box the camera looks at, a
// drag along the gizmo's x handle moves the box along x by as much as the
// axis under the pointer moved, and Ctrl+S saves the moved transform.
TEST_F(CanvasEndToEnd, AGizmoDragMovesABoxAlongItsAxisAndCtrlSSavesIt) {
  GizmoRun gizmo;
  ASSERT_NO_FATAL_FAILURE(open_gizmo_scene("gizmo", gizmo));
  EditorProcess& editor = *gizmo.run.editor;
  Control& control = *gizmo.run.control;
  const std::uint64_t before = revision(control);
  ASSERT_TRUE(logs_after(editor, "transformed about an axis nodes=1 axis=0 mode=0",
                         [&] { drag(gizmo.run.window, gizmo.grab, gizmo.dropped, 8); }))
      << editor.output();
  ASSERT_TRUE(wait_for_revision_after(control, before)) << editor.output();

  const std::optional<base::Vec3> saved = saved_translation(gizmo, "gizmo.florn");
  ASSERT_TRUE(saved.has_value()) << editor.output();
  EXPECT_NEAR(saved->x, gizmo.moved, 1e-3F);
  EXPECT_NEAR(saved->y, 0.0F, 1e-5F);
  EXPECT_NEAR(saved->z, 0.0F, 1e-5F);
  editor.kill(SIGTERM);
}

// While a person holds a gizmo handle, a control client's "screenshot" is
// refused "a gizmo drag is in progress" in either envelope and leaves the
// drag alone: once the button is let go the box has moved as far as
// without the request, and the next screenshot is served.
TEST_F(CanvasEndToEnd, AScreenshotIsRefusedWhileAGizmoHandleIsHeld) {
  GizmoRun gizmo;
  ASSERT_NO_FATAL_FAILURE(open_gizmo_scene("gizmoshot", gizmo));
  EditorProcess& editor = *gizmo.run.editor;
  Control& control = *gizmo.run.control;
  const protocol::Request screenshot{protocol::ReadRequest{protocol::ReadRequest::Screenshot{}}};
  const protocol::Request scenes{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}};
  std::string seen_drag, observed, mutated;
  const auto while_held = [&] {
    // The press reaches the window on its own road: a read of the scenes
    // is refused once the window holds the drag.
    const auto deadline = Clock::now() + kPatience;
    while (seen_drag != "a gizmo drag is in progress" && Clock::now() < deadline) {
      seen_drag = refusal_of(control.ask(scenes, false));
      if (seen_drag != "a gizmo drag is in progress") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    observed = refusal_of(control.ask(screenshot, false));
    mutated = refusal_of(control.ask(screenshot, true));
  };
  ASSERT_TRUE(logs_after(editor, "transformed about an axis nodes=1 axis=0 mode=0",
                         [&] { drag(gizmo.run.window, gizmo.grab, gizmo.dropped, 8, while_held); }))
      << editor.output();
  ASSERT_EQ(seen_drag, "a gizmo drag is in progress") << editor.output();
  EXPECT_EQ(observed, "a gizmo drag is in progress");
  EXPECT_EQ(mutated, "a gizmo drag is in progress");

  const protocol::Reply after = control.ask(screenshot, false);
  const auto* shot = std::get_if<protocol::Reply::Shot>(&after.value);
  ASSERT_NE(shot, nullptr) << refusal_of(after);
  EXPECT_EQ(std::pair(shot->width, shot->height), gizmo.run.size);
  const std::optional<base::Vec3> saved = saved_translation(gizmo, "gizmoshot.florn");
  ASSERT_TRUE(saved.has_value()) << editor.output();
  EXPECT_NEAR(saved->x, gizmo.moved, 1e-3F);
  editor.kill(SIGTERM);
}

// The scale gizmo of a box turned a quarter about z (seen from +z): `r`
// turns the handles to the box's own axes, so its x handle points up the
// screen and its y handle left, and nothing is drawn along the world's x
// to the right; dragging the x handle up stretches the box along its own
// x alone, as Ctrl+S saves it.
TEST_F(CanvasEndToEnd, TheScaleGizmoOfATurnedBoxFollowsItsOwnAxes) {
  const float half = std::sqrt(0.5F);
  domain::Transform3 turned;
  turned.rotation = base::Quat{0.0F, 0.0F, half, half};
  GizmoRun gizmo;
  ASSERT_NO_FATAL_FAILURE(open_gizmo_scene("turned", gizmo, turned));
  EditorProcess& editor = *gizmo.run.editor;
  const std::uint64_t window = gizmo.run.window;
  renderer::camera::Camera3d orbit;
  orbit.width = static_cast<float>(gizmo.run.size.first);
  orbit.height = static_cast<float>(gizmo.run.size.second);
  orbit.target = {0, 0, 0};
  orbit.distance = 10.0F;
  orbit.yaw = 0.0F;
  orbit.pitch = 0.0F;
  orbit.fov_y = 0.9F;
  orbit.near = 0.1F;
  orbit.far = 500.0F;
  ASSERT_TRUE(logs_after(editor, "gizmo mode changed mode=Scale", [&] { keys(window, {"r"}); })) << editor.output();
  const std::array<base::Vec3, 3> own{base::Vec3{0, 1, 0}, base::Vec3{-1, 0, 0}, base::Vec3{0, 0, 1}};
  const renderer::gizmo::Gizmo placed = renderer::gizmo::at({0, 0, 0}, own, renderer::gizmo::Scale, orbit, 1.0F);
  const base::Vec2 c = placed.screen_centre;
  const float reach = placed.handles[0].a_screen.y - c.y;
  ASSERT_LT(reach, -90.0F) << "the x handle points up the screen";
  // A strip across each arm's outer part, beyond the box's picture and
  // short of the handle's tip.
  const auto across = [&](float dx, float dy) {
    const float along = std::abs(reach) * 0.88F;
    return dx != 0 ? ui::Rect{c.x + dx * along - 5.0F, c.y - 4.0F, 10.0F, 8.0F}
                   : ui::Rect{c.x - 4.0F, c.y + dy * along - 5.0F, 8.0F, 10.0F};
  };
  EXPECT_TRUE(shows_ink(window, across(0, -1), 4)) << "no x handle up the screen" << editor.output();
  EXPECT_TRUE(shows_ink(window, across(-1, 0), 4)) << "no y handle to the left";
  const auto right = look(window, across(1, 0));
  ASSERT_FALSE(right.empty());
  EXPECT_TRUE(std::ranges::all_of(right, [&](const std::array<std::uint8_t, 3>& p) { return p == right.front(); }))
      << "a handle is drawn along the world's x";

  const std::pair<float, float> grab{std::round(c.x), std::round(c.y + reach * 0.66F)};
  ASSERT_TRUE(logs_after(editor, "transformed about an axis nodes=1 axis=0 mode=2",
                         [&] { drag(window, grab, {grab.first, grab.second - 50.0F}, 8); }))
      << editor.output();
  ASSERT_TRUE(save(editor, window, "turned.florn")) << editor.output();
  auto reopened = store()->open(at("turned.florn"));
  ASSERT_TRUE(reopened.has_value());
  const domain::Node* saved = reopened->document.scenes().front().node(gizmo.cube);
  ASSERT_NE(saved, nullptr);
  EXPECT_GT(saved->transform.scale.x, 1.2F);
  EXPECT_EQ(saved->transform.scale.y, 1.0F);
  EXPECT_EQ(saved->transform.scale.z, 1.0F);
  editor.kill(SIGTERM);
}

// A person presses on a frame and drags it 80 units to the right; while
// the button is held, a client moves the frame and asks for an undo
// through the SDK client. Both are refused as while any drag holds the
// document, the frame lands where the person lets it go, and every undo
// and redo afterwards lands where a finished step left it: where the press
// found it, then where the drag let it go, never on a preview of the drag.
TEST_F(CanvasEndToEnd, AClientsMoveAndUndoDuringAPersonsDragAreRefusedAndTheHistoryKeepsFinishedSteps) {
  const auto frame = [](const char* name, float width, float height, float x, float y, std::array<float, 4> rgba) {
    domain::Frame box = domain::Frame::with_size(width, height);
    box.fill = domain::Paint::one({rgba[0], rgba[1], rgba[2], rgba[3]});
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{std::move(box)});
    node.transform.translation = {x, y, 0};
    return node;
  };
  domain::Scene page =
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node card = frame("Card", 200, 120, 0, 0, {0.1F, 0.3F, 0.9F, 1.0F});
  // Far enough away that the card's edges never snap to it.
  const domain::Node corner = frame("Corner", 40, 40, 600, 400, {0.5F, 0.5F, 0.5F, 1.0F});
  for (const domain::Node& node : {card, corner}) {
    ASSERT_TRUE(page.insert(page.root(), node, std::numeric_limits<std::uint64_t>::max()));
  }
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  Opened run = open_fitted("heldmove", "heldmove.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::pair<float, float> pressed = run.on_screen({100, 60});
  const std::pair<float, float> let_go = run.on_screen({180, 60});
  ASSERT_TRUE(click_selects(*run.control, run.window, pressed, {card.id})) << editor.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));

  // Where only the dragged card shows blue: right of where it was pressed.
  const auto [left, top] = run.on_screen({215, 20});
  const auto [right, bottom] = run.on_screen({265, 100});
  const ui::Rect beside{left, top, right - left, bottom - top};
  const auto before = look(run.window, beside);
  ASSERT_FALSE(before.empty());
  // The editor takes one controller at a time: the client's turn.
  run.control.reset();
  const std::string handle = card.id.to_string();
  ScriptRun client;
  bool shown = false;
  const auto while_held = [&] {
    shown = changes(run.window, beside, before);
    if (!shown) return;
    client = run_client_script(
        "tool_calls.mjs", {fmt::format(R"([{{"tool":"move_node","args":{{"node":"{}","x":400,"y":400}}}},)"
                                       R"({{"tool":"undo","args":{{}}}}])",
                                       handle)});
  };
  ASSERT_TRUE(logs_after(editor, "transformed about an axis nodes=1",
                         [&] { drag(run.window, pressed, let_go, 8, while_held); }))
      << editor.output();
  ASSERT_TRUE(shown) << "the card never showed where it was dragged";
  FLORN_SKIP_WITHOUT_SDK_CLIENT(client);
  ASSERT_EQ(client.status, 0) << client.out << client.err << editor.output();
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < client.out.size();) {
    const std::size_t end = std::min(client.out.find('\n', from), client.out.size());
    if (end > from) lines.push_back(client.out.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << client.out;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.find(R"("isError":true)"), std::string::npos);
    EXPECT_NE(line.find("a gizmo drag is in progress"), std::string::npos);
  }

  // Read back over the control port: where the card is after each step.
  Control control(port(), token());
  const auto card_at = [&]() -> std::optional<std::pair<float, float>> {
    const protocol::Reply nodes =
        control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Nodes{}}}, false);
    const auto* state = std::get_if<protocol::Reply::State>(&nodes.value);
    if (state == nullptr || state->events.empty()) return std::nullopt;
    const auto* listing = std::get_if<protocol::Event::Nodes>(&state->events.front().value);
    if (listing == nullptr) return std::nullopt;
    for (const protocol::NodeView& row : listing->rows) {
      if (row.handle == card.id) return std::pair{row.x, row.y};
    }
    return std::nullopt;
  };
  const std::optional<std::pair<float, float>> dropped = card_at();
  ASSERT_TRUE(dropped.has_value()) << editor.output();
  EXPECT_NEAR(dropped->first, 80.0F, 2.0F) << "where the person let it go";
  EXPECT_NEAR(dropped->second, 0.0F, 2.0F);
  const std::pair<float, float> found{0.0F, 0.0F};
  const auto step = [&](bool back) {
    const protocol::Edit edit = back ? protocol::Edit{protocol::Edit::Undo{}} : protocol::Edit{protocol::Edit::Redo{}};
    return refusal_of(control.ask(protocol::Request{edit}, true));
  };
  struct Step {
    bool back;
    bool served;
    std::pair<float, float> lands;
  };
  const Step walk[] = {{true, true, found}, {true, false, found}, {false, true, *dropped}, {false, false, *dropped}};
  for (const Step& s : walk) {
    SCOPED_TRACE(s.back ? "undo" : "redo");
    const std::string refused = step(s.back);
    EXPECT_EQ(refused == "<not refused>", s.served) << refused;
    EXPECT_EQ(card_at(), std::optional{s.lands}) << editor.output();
  }
  editor.kill(SIGTERM);
}

// Prototype mode from the top bar's switch: a click on the start mark of
// the link from "Home" to "Next" selects Home even though "Cover" lies over
// that mark (a click there in design mode selects Cover), and a click on
// the link's arrowhead, beside Next on empty canvas, selects Next.
TEST_F(CanvasEndToEnd, ThePrototypeSwitchShowsLinksWhoseMarksSelectTheirSourceAndDestination) {
  const auto frame = [](const char* name, float width, float height, float x, float y) {
    domain::Node node =
        renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(width, height)});
    node.transform.translation = {x, y, 0};
    return node;
  };
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node next = frame("Next", 200, 120, 400, 0);
  domain::Node home = frame("Home", 200, 120, 0, 0);
  domain::Interaction tap;  // a click trigger
  tap.action.kind = domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{next.id}}};
  home.interactions.push_back(tap);
  // Over Home's right edge, where the link leaves it, and drawn above it.
  const domain::Node cover = frame("Cover", 40, 40, 180, 40);
  for (const domain::Node& node : {next, home, cover}) {
    ASSERT_TRUE(page.insert(page.root(), node, std::numeric_limits<std::uint64_t>::max()));
  }
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  const std::string name = "links.florn";
  Opened run = open_fitted("links", name, prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const auto [width, height] = run.size;

  // The links as the canvas lays them out after the fit: display scale 1,
  // the left panel shown, the inspector 280 points wide.
  const renderer::canvas_chrome::ChromeLayout chrome{static_cast<float>(width), static_cast<float>(height), 1.0F,
                                                     std::min(static_cast<float>(width), 280.0F), 280.0F};
  const std::vector<renderer::canvas_chrome::PrototypeLink> links = renderer::canvas_chrome::prototype_links(
      prepared.scenes().front(), run.view, chrome, renderer::canvas_chrome::measure_text);
  ASSERT_EQ(links.size(), 1u);
  const renderer::canvas_chrome::PrototypeLink& link = links.front();
  ASSERT_EQ(link.label, renderer::canvas_chrome::LinkLabel::None) << "Next is on screen: an arrow to it";
  ASSERT_EQ(link.source, home.id);
  ASSERT_EQ(link.destination, next.id);
  const std::pair<float, float> start{std::round(link.start.x), std::round(link.start.y)};
  ASSERT_EQ(start, run.on_screen({200, 60})) << "the mark sits on Home's right edge, under Cover";
  // Within the arrowhead's square (12 points), 4 points left of Next.
  const std::pair<float, float> arrowhead{std::round(link.end.x - 4.0F), std::round(link.end.y)};
  ASSERT_LT(arrowhead.first, run.on_screen({400, 60}).first) << "beside Next, on empty canvas";

  // The top bar's Prototype switch, where the bands lay it out.
  renderer::window::Bands bands;
  renderer::window::BandsSource source = window_bands_source(prepared, run.window);
  source.project_name = renderer::window::bands::band_title(store()->roots().front().display_name, name);
  bands.sync(source);
  const auto prototype = bands.top_bar().bounds(ui::role_id("top-bar/mode-prototype"));
  ASSERT_TRUE(prototype.has_value());

  // In design mode the click on the mark is a click on Cover.
  ASSERT_TRUE(click_selects(control, run.window, start, {cover.id})) << editor.output();
  // Prototype mode: the mark is the link's, and selects its source.
  // The switch shows itself on once the window is in prototype mode.
  ASSERT_TRUE(click_changes(run.window, mid_x(*prototype), mid_y(*prototype), *prototype)) << editor.output();
  const bool source_selected = click_still_selects(control, run.window, start, {home.id});
  ASSERT_TRUE(source_selected) << editor.output();
  // The arrowhead selects the destination.
  EXPECT_TRUE(click_selects(control, run.window, arrowhead, {next.id})) << editor.output();
  editor.kill(SIGTERM);
}

// Shift while creating, by mouse and keys: a rectangle dragged 90 × 45
// points with Shift held comes out square, and a line dragged at about 30°
// with Shift held comes out at 45°; the saved package holds both.
TEST_F(CanvasEndToEnd, ShiftSquaresARectangleAndLeansALineTo45Degrees) {
  const domain::Document prepared = box_document();
  Opened run = open_fitted("creating", "creating.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const float pixel = 1.0F / run.view.zoom;
  const auto with_shift = [&](const std::function<void()>& act) {
    (void)app::testing::run({"xdotool", "keydown", "shift"});
    act();
    (void)app::testing::run({"xdotool", "keyup", "shift"});
  };

  // A rectangle and a line, each dragged with Shift held.
  const auto corner = run.on_screen({20, 20});
  ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
    with_shift([&] { drag(window, corner, {corner.first + 90.0F, corner.second + 45.0F}, 8); });
  })) << editor.output();
  const auto from = run.on_screen({30, 60});
  ASSERT_TRUE(logs_after(editor, "tool changed tool=line", [&] { keys(window, {"l"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
    with_shift([&] { drag(window, from, {from.first + 90.0F, from.second + 52.0F}, 8); });
  })) << editor.output();

  ASSERT_TRUE(save(editor, window, "creating.florn")) << editor.output();
  auto reopened = store()->open(at("creating.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Scene& saved = reopened->document.scenes().front();
  const std::vector<domain::NodeId>& children = saved.node(saved.root())->children;
  ASSERT_EQ(children.size(), 3u) << editor.output();

  const auto square = renderer::scene_draw::subtree_world_bounds(saved, children[1]);
  ASSERT_TRUE(square.has_value());
  const float side = square->max_x - square->min_x;
  EXPECT_NEAR(square->max_y - square->min_y, side, 1e-3F);
  EXPECT_NEAR(side, 90.0F * pixel, 7.0F * pixel) << "the larger movement sets both sides";

  const domain::Node& line = *saved.node(children[2]);
  const auto* line_path = line.data.get_if<domain::Path>();
  ASSERT_TRUE(line_path != nullptr && line_path->subpaths.size() == 1u) << line.name;
  const domain::Subpath& stroke = line_path->subpaths.front();
  ASSERT_EQ(stroke.segments.size(), 1u);
  const auto* segment = std::get_if<domain::Segment::Line>(&stroke.segments.front().kind);
  ASSERT_NE(segment, nullptr);
  const base::Vec2 d{segment->to.x - stroke.start.x, segment->to.y - stroke.start.y};
  EXPECT_GT(std::abs(d.x), 60.0F * pixel);
  EXPECT_NEAR(std::abs(d.y), std::abs(d.x), 1e-2F) << "at 45 degrees: " << d.x << ", " << d.y;
  editor.kill(SIGTERM);
}

// Snap to pixel, switched on with Ctrl+Shift+', puts what each tool draws on
// whole units whatever the zoom: a rectangle, a line and a pen path drawn at
// the fitted zoom, where the pointer's points fall between units, and a
// frame drawn zoomed out below 100 %, each show on the canvas and are saved
// with whole positions, sizes and points.
TEST_F(CanvasEndToEnd, SnappedToPixelsWhatIsDrawnZoomedInOrOutLandsOnWholeUnits) {
  const domain::Document prepared = box_document();
  Opened run = open_fitted("whole", "whole.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto snapping = [&] {
    const protocol::Reply reply =
        control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}}, false);
    const auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
    return project != nullptr && project->snap_to_pixel;
  };
  ASSERT_FALSE(snapping());
  keys(window, {"ctrl+shift+apostrophe"});
  const auto deadline = Clock::now() + kPatience;
  while (!snapping() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(snapping()) << "Ctrl+Shift+' switches snap to pixel on" << editor.output();
  const auto is_whole = [](float v) { return std::isfinite(v) && std::round(v) == v; };
  // Where the pointer at a window point lies on the canvas, unsnapped.
  const auto falls_between = [&](const renderer::camera::Camera2d& view, std::pair<float, float> at) {
    const base::Vec2 p = view.screen_to_scene({at.first, at.second});
    return !is_whole(p.x) || !is_whole(p.y);
  };
  // Waits until `box` shows something other than it did before `act`.
  const auto shows = [&](const ui::Rect& box, const std::function<void()>& act) {
    settle(window, box);
    const auto before = look(window, box);
    act();
    return changes(window, box, before);
  };

  // At the fitted zoom, all over the box: `r` and a drag at its upper
  // left, `l` and a drag at its lower left, `p`, three clicks and Return on
  // its right.
  ASSERT_GT(run.view.zoom, 1.0F);
  const auto corner = run.on_screen({20, 20});
  const std::pair<float, float> far{corner.first + 90.0F, corner.second + 45.0F};
  EXPECT_TRUE(falls_between(run.view, corner) || falls_between(run.view, far)) << "the zoom puts points on units";
  EXPECT_TRUE(shows({corner.first + 10.0F, corner.second + 10.0F, 70.0F, 25.0F}, [&] {
    ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
    ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, corner, far, 8); }))
        << editor.output();
  })) << "the rectangle does not show";
  const auto from = run.on_screen({10, 60});
  const std::pair<float, float> to{from.first + 93.0F, from.second + 37.0F};
  EXPECT_TRUE(shows({from.first, from.second - 6.0F, 93.0F, 49.0F}, [&] {
    ASSERT_TRUE(logs_after(editor, "tool changed tool=line", [&] { keys(window, {"l"}); })) << editor.output();
    ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, from, to, 8); })) << editor.output();
  })) << "the line does not show";
  const std::vector<std::pair<float, float>> anchors{run.on_screen({60, 10}), run.on_screen({82, 43}),
                                                     run.on_screen({67, 74})};
  EXPECT_TRUE(shows({anchors[0].first - 6.0F, anchors[0].second, 12.0F + anchors[1].first - anchors[0].first,
                     anchors[1].second - anchors[0].second},
                    [&] {
                      ASSERT_TRUE(logs_after(editor, "tool changed tool=pen", [&] { keys(window, {"p"}); }))
                          << editor.output();
                      ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
                        for (const auto& [x, y] : anchors) click(window, x, y);
                        keys(window, {"Return"});
                      })) << editor.output();
                    }))
      << "the pen path does not show";

  // Twenty wheel notches out with Ctrl held: below 100 %; `f` and a drag
  // on the canvas's left make a frame there.
  const protocol::Status fitted = status_of(control);
  const float left = renderer::window::Bands::kPanelWidth;
  wheel(window, left + 200.0F, 300.0F, 20, {"ctrl"});
  protocol::Status out = status_of(control);
  const auto zoomed = Clock::now() + kPatience;
  while (out.zoom == fitted.zoom && Clock::now() < zoomed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    out = status_of(control);
  }
  ASSERT_LT(out.zoom, 1.0F) << editor.output();
  const renderer::camera::Camera2d view{{out.target[0], out.target[1]},
                                        {static_cast<float>(run.size.first), static_cast<float>(run.size.second)},
                                        out.zoom};
  const std::pair<float, float> frame_from{left + 41.0F, 117.0F};
  const std::pair<float, float> frame_to{left + 118.0F, 163.0F};
  EXPECT_TRUE(falls_between(view, frame_from) || falls_between(view, frame_to)) << "the zoom puts points on units";
  EXPECT_TRUE(shows({frame_from.first + 8.0F, frame_from.second + 8.0F, 60.0F, 30.0F}, [&] {
    ASSERT_TRUE(logs_after(editor, "tool changed tool=frame", [&] { keys(window, {"f"}); })) << editor.output();
    ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, frame_from, frame_to, 8); }))
        << editor.output();
  })) << "the frame does not show";

  ASSERT_TRUE(save(editor, window, "whole.florn")) << editor.output();
  auto reopened = store()->open(at("whole.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(reopened->document.snap_to_pixel());
  const domain::Scene& saved = reopened->document.scenes().front();
  const std::vector<domain::NodeId>& children = saved.node(saved.root())->children;
  ASSERT_EQ(children.size(), 5u) << "the box, a rectangle, a line, a path and a frame" << editor.output();
  for (std::size_t i = 1; i < children.size(); ++i) {
    const domain::Node& made = *saved.node(children[i]);
    SCOPED_TRACE(made.name);
    std::vector<float> numbers{made.transform.translation.x, made.transform.translation.y};
    // A shape's size, or the points of a path drawn without one.
    const std::optional<base::Vec2> size = made.data.stored_size();
    if (size) numbers.insert(numbers.end(), {size->x, size->y});
    if (const auto* path = size ? nullptr : made.data.get_if<domain::Path>()) {
      for (const domain::Subpath& subpath : path->subpaths) {
        numbers.insert(numbers.end(), {subpath.start.x, subpath.start.y});
        for (const domain::Segment& segment : subpath.segments) {
          numbers.insert(numbers.end(), {segment.to().x, segment.to().y});
        }
      }
    }
    EXPECT_TRUE(std::ranges::all_of(numbers, is_whole)) << fmt::format("{}", fmt::join(numbers, ", "));
  }
  editor.kill(SIGTERM);
}

// Resting the pointer on the top bar's Frame tool shows its tooltip where
// the tooltip's own layout puts it, over the canvas below the bar; moving
// onto the canvas takes it away.
TEST_F(CanvasEndToEnd, RestingOnAToolShowsItsTooltipAndMovingAwayTakesItOff) {
  const domain::Document prepared = box_document();
  const std::string name = "tooltip.florn";
  Opened run = open_prepared("tooltip", name, prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  const auto [width, height] = run.size;

  // The Frame tool's button and its tooltip's text, where the bands lay
  // them out.
  renderer::window::Bands bands;
  renderer::window::BandsSource source = window_bands_source(prepared, run.window);
  source.project_name = renderer::window::bands::band_title(store()->roots().front().display_name, name);
  bands.sync(source);
  const ui::NodeId frame_tool = ui::role_id("top-bar/tool-frame");
  const auto button = bands.top_bar().bounds(frame_tool);
  ASSERT_TRUE(button.has_value());
  const ui::RoleEntry* entry = bands.top_bar().roles.get(frame_tool);
  ASSERT_TRUE(entry != nullptr && entry->tooltip.has_value());
  const std::string text = entry->tooltip->substr(0, entry->tooltip->find(' '));
  EXPECT_EQ(text, "Frame");
  renderer::layout::Shaper measure;
  const ui::Tooltip laid = ui::Tooltip::layout(text, std::nullopt, *button, static_cast<float>(width),
                                               static_cast<float>(height), measure);
  ASSERT_GT(laid.y, button->y + button->height - 1.0F) << "below the button";
  const ui::Rect inside{std::round(laid.x + 3.0F), std::round(laid.y + 3.0F), 6.0F, 4.0F};

  // The page's box is on the screen first: a slow first canvas frame
  // (a driver compiling its shaders) shows no still picture before it.
  ASSERT_TRUE(shows_colour(run.window, kBoxBlue, 2000)) << run.editor->output();
  // The pointer rests on the canvas first, then on the button.
  const float canvas_x = static_cast<float>(width) / 2.0F;
  const float canvas_y = static_cast<float>(height) - 40.0F;
  move(run.window, canvas_x, canvas_y);
  settle(run.window, inside);
  const auto before = look(run.window, inside);
  ASSERT_FALSE(before.empty());
  move(run.window, mid_x(*button), mid_y(*button));
  ASSERT_TRUE(changes(run.window, inside, before)) << "the tooltip shows" << run.editor->output();
  settle(run.window, inside);
  const auto shown = look(run.window, inside);
  move(run.window, canvas_x, canvas_y);
  EXPECT_TRUE(changes(run.window, inside, shown)) << "the tooltip goes";
  run.editor->kill(SIGTERM);
}

// Resting the pointer on the zoom control's zoom-in button, over the
// canvas at the window's foot, shows its tooltip with the shortcut where
// the tooltip's own layout puts it beside the button; moving off takes it
// away.
TEST_F(CanvasEndToEnd, RestingOnTheZoomInButtonShowsItsTooltip) {
  const domain::Document prepared = box_document();
  Opened run = open_prepared("zoom-tooltip", "zoom-tooltip.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  const auto [width, height] = run.size;

  // The button where the canvas clusters lie between the 280-point panels,
  // and its tooltip as the window names it.
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const auto zoom = renderer::canvas_chrome::zoom_control(
      renderer::canvas_chrome::ChromeLayout{w, h, 1.0F, std::min(w, 280.0F), 280.0F});
  ASSERT_TRUE(zoom.has_value());
  const ui::Rect button{zoom->x + 78.0F, zoom->y, 26.0F, zoom->h};
  ui::Target target = ui::Target::make("cluster/zoom-in", "Zoom in", button);
  renderer::window::attach_shortcut_legend(target);
  ASSERT_EQ(target.text, "Zoom in (2D)");
  renderer::layout::Shaper measure;
  const ui::Tooltip laid = ui::Tooltip::layout(target.text, target.detail, button, w, h, measure);
  const ui::Rect inside{std::round(laid.x + 3.0F), std::round(laid.y + 3.0F), 6.0F, 4.0F};
  const bool on_button = inside.x < button.x + button.width && button.x < inside.x + inside.width &&
                         inside.y < button.y + button.height && button.y < inside.y + inside.height;
  ASSERT_FALSE(on_button) << "the sampled place lies off the button, whose hover changes it too";

  ASSERT_TRUE(shows_colour(run.window, kBoxBlue, 2000)) << run.editor->output();
  const float canvas_x = w / 2.0F;
  const float canvas_y = h / 2.0F;
  move(run.window, canvas_x, canvas_y);
  settle(run.window, inside);
  const auto before = look(run.window, inside);
  ASSERT_FALSE(before.empty());
  move(run.window, button.x + button.width / 2.0F, button.y + button.height / 2.0F);
  ASSERT_TRUE(changes(run.window, inside, before)) << "the tooltip shows" << run.editor->output();
  settle(run.window, inside);
  const auto shown = look(run.window, inside);
  move(run.window, canvas_x, canvas_y);
  EXPECT_TRUE(changes(run.window, inside, shown)) << "the tooltip goes";
  run.editor->kill(SIGTERM);
}

// A frame whose 300-letter name its canvas label cuts to 256 characters:
// resting the pointer on the label shows the tooltip with the whole name
// where the tooltip's own layout puts it beside the label.
TEST_F(CanvasEndToEnd, RestingOnACutFrameLabelShowsTheFramesWholeName) {
  std::string long_name;
  while (long_name.size() < 300) long_name += "Checkout ";
  long_name.resize(300);
  domain::Frame payload = domain::Frame::with_size(200, 100);
  payload.fill = domain::Paint::one(domain::Rgba{0.2F, 0.4F, 0.9F, 1.0F});
  domain::Node frame = renderer::scene_draw::new_node_owned_name(long_name, domain::NodeData{payload});
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  ASSERT_TRUE(page.insert(page.root(), frame, std::numeric_limits<std::uint64_t>::max()));
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  Opened run = open_fitted("caption-tooltip", "caption-tooltip.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  const float w = static_cast<float>(run.size.first);
  const float h = static_cast<float>(run.size.second);

  // The label at the frame's corner, 12 points high, cut short; the
  // tooltip as the window lays it out for the whole name.
  const auto [corner_x, corner_y] = run.on_screen({0, 0});
  const std::string shown = renderer::canvas_chrome::single_line(long_name);
  ASSERT_TRUE(shown.ends_with("\u2026"));
  const ui::Rect label{corner_x, corner_y, renderer::canvas_chrome::measure_text(shown, "Inter", 12.0F), 15.0F};
  renderer::layout::Shaper measure;
  const ui::Tooltip laid = ui::Tooltip::layout(long_name, std::nullopt, label, w, h, measure);
  const ui::Rect inside{std::round(laid.x + 3.0F), std::round(laid.y + 3.0F), 6.0F, 4.0F};
  ASSERT_FALSE(inside.y < label.y + label.height && label.y < inside.y + inside.height &&
               inside.x < label.x + label.width && label.x < inside.x + inside.width)
      << "the sampled place lies off the label";

  ASSERT_TRUE(shows_colour(run.window, kBoxBlue, 2000)) << run.editor->output();
  // The pointer rests on the frame's body first (the frame's hover outline
  // is the same there and on its label), then on the label.
  const auto [body_x, body_y] = run.on_screen({100, 60});
  move(run.window, body_x, body_y);
  settle(run.window, inside);
  const auto before = look(run.window, inside);
  ASSERT_FALSE(before.empty());
  move(run.window, corner_x + 20.0F, corner_y + 7.0F);
  EXPECT_TRUE(changes(run.window, inside, before)) << "the tooltip shows" << run.editor->output();
  run.editor->kill(SIGTERM);
}

// The pointer over a selected frame, through the window: its right edge's
// handle shows the server's east-west arrow, which gives way to the plain
// arrow inside the frame and while Space is held. A secondary click opens
// the context menu; a primary click on its row that offers nothing, then
// a move, takes the menu away. In a row laid out by its frame, the first
// three of four squares nudged right move one place as a block.
TEST_F(CanvasEndToEnd, HandlesShowTheirCursorTheMenuClosesOnAReleaseAndANudgeMovesABlock) {
  const auto frame = [](std::string name, float w, float h, float x, float y, domain::Rgba fill) {
    domain::Frame payload = domain::Frame::with_size(w, h);
    payload.fill = domain::Paint::one(fill);
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), domain::NodeData{payload});
    node.transform.translation = base::Vec3{x, y, 0};
    return node;
  };
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  const domain::Node box = frame("Box", 100, 100, 0, 0, {0.2F, 0.4F, 0.9F, 1});
  domain::Node row = frame("Row", 160, 40, 200, 30, {1, 1, 1, 1});
  row.data.get_if<domain::Frame>()->auto_layout = domain::AutoLayout{};
  const domain::NodeId row_id = row.id;
  ASSERT_TRUE(page.insert(page.root(), box, kEnd));
  ASSERT_TRUE(page.insert(page.root(), row, kEnd));
  const std::array<domain::Rgba, 4> colours{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}}};
  std::vector<domain::NodeId> squares;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const domain::Node square = frame(fmt::format("S{}", i), 40, 40, 0, 0, colours[i]);
    squares.push_back(square.id);
    ASSERT_TRUE(page.insert(row_id, square, kEnd));
  }
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  // The east-west arrow as this server draws it, read before the editor
  // shows anything where the reading window goes.
  const auto east_west = shell::testing::font_cursor(server_->display(), XC_sb_h_double_arrow);
  ASSERT_TRUE(east_west) << east_west.error();
  Opened run = open_fitted("cursor", "cursor.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;

  const auto cursor_becomes = [&](const std::function<bool(const shell::testing::CursorImage&)>& wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      const auto shown = shell::testing::pointer_cursor(server_->display());
      if (shown && wanted(*shown)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  const auto resizing = [&](const shell::testing::CursorImage& shown) { return shown == *east_west; };
  const auto not_resizing = [&](const shell::testing::CursorImage& shown) { return shown != *east_west; };

  ASSERT_TRUE(click_selects(control, window, run.on_screen({50, 50}), {box.id})) << editor.output();
  const std::pair<float, float> edge = run.on_screen({100, 50});
  move(window, edge.first, edge.second);
  EXPECT_TRUE(cursor_becomes(resizing)) << "the right edge's handle shows the east-west arrow";
  const std::pair<float, float> inside = run.on_screen({50, 50});
  move(window, inside.first, inside.second);
  EXPECT_TRUE(cursor_becomes(not_resizing)) << "inside the frame the plain arrow";
  move(window, edge.first, edge.second);
  ASSERT_TRUE(cursor_becomes(resizing));
  app::testing::run({"xdotool", "windowfocus", "--sync", fmt::format("{}", window)});
  app::testing::run({"xdotool", "keydown", "space"});
  EXPECT_TRUE(cursor_becomes(not_resizing)) << "Space held readies a pan";
  app::testing::run({"xdotool", "keyup", "space"});
  EXPECT_TRUE(cursor_becomes(resizing)) << "and lets the handle's arrow back";

  // The context menu on Box, its rows where the bands lay them out.
  namespace menu = renderer::widgets::context_menu;
  menu::Enabled enabled{};
  enabled.fill(true);
  enabled[static_cast<std::size_t>(menu::Action::Paste)] = false;
  enabled[static_cast<std::size_t>(menu::Action::Group)] = false;
  enabled[static_cast<std::size_t>(menu::Action::Ungroup)] = false;
  const auto [width, height] = run.size;
  const menu::ContextMenu opened = menu::ContextMenu::open(
      enabled, {inside.first, inside.second}, {static_cast<float>(width), static_cast<float>(height)});
  const auto& placed = opened.surface;
  renderer::window::Bands bands;
  bands.open_floating_at(menu::menu_rows(enabled, {}),
                         ui::Rect{placed.origin.x, placed.origin.y, placed.size.x, placed.size.y});
  const auto paste =
      bands.floating().bounds(ui::role_id(fmt::format("menu/item/{}", static_cast<int>(menu::Action::Paste))));
  ASSERT_TRUE(paste.has_value());
  const ui::Rect paste_row{placed.origin.x + paste->x, placed.origin.y + paste->y, paste->width, paste->height};
  // A patch at the start of the Paste row, over Box's fill.
  const ui::Rect patch{paste_row.x + 10, mid_y(paste_row) - 3, 6, 6};
  const auto without_menu = look(window, patch);
  ASSERT_FALSE(without_menu.empty());
  click(window, inside.first, inside.second, 3);
  ASSERT_TRUE(changes(window, patch, without_menu)) << "the menu opened" << editor.output();
  click(window, mid_x(paste_row), mid_y(paste_row));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  move(window, mid_x(paste_row) + 4, mid_y(paste_row));
  settle(window, patch);
  EXPECT_EQ(look(window, patch), without_menu) << "a release and a move closed the menu" << editor.output();

  // The first three squares selected and nudged right: the fourth leads.
  const auto slot = [&](std::size_t i) {
    return run.on_screen({200.0F + 40.0F * static_cast<float>(i) + 20.0F, 50.0F});
  };
  // A double click enters the row and selects the square under it.
  settle(window, {slot(0).first - 16.0F, slot(0).second - 8.0F, 32.0F, 16.0F});
  double_click(window, slot(0).first, slot(0).second);
  const auto entered_by = Clock::now() + kPatience;
  while (control.selected() != std::vector{squares[0]} && Clock::now() < entered_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), std::vector{squares[0]}) << editor.output();
  click(window, slot(1).first, slot(1).second, {"shift"});
  click(window, slot(2).first, slot(2).second, {"shift"});
  const auto deadline = Clock::now() + kPatience;
  while (control.selected().size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), (std::vector{squares[0], squares[1], squares[2]})) << editor.output();
  const ui::Rect first_slot{slot(0).first - 4, slot(0).second - 4, 8, 8};
  const auto red = look(window, first_slot);
  keys(window, {"Right"});
  ASSERT_TRUE(changes(window, first_slot, red)) << editor.output();
  settle(window, ui::Rect{slot(0).first - 4, slot(0).second - 4, 168, 8});
  const std::array<std::size_t, 4> order{3, 0, 1, 2};
  auto shot = screenshot(window);
  ASSERT_TRUE(shot) << shot.error();
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    const auto at = slot(i);
    const auto pixel = shot->at(static_cast<std::uint32_t>(at.first), static_cast<std::uint32_t>(at.second));
    const domain::Rgba want = colours[order[i]];
    for (std::size_t c = 0; c < 3; ++c) {
      const float channel = c == 0 ? want.red : c == 1 ? want.green : want.blue;
      EXPECT_NEAR(pixel[c], channel * 255.0F, 2.0F);
    }
  }
  editor.kill(SIGTERM);
}

// ------------------------------------------------------------------ colours

// "RRGGBB" as the document stores it: each byte ÷ 255.
domain::Rgba hex_colour(const std::string& hex) {
  const auto byte = [&](std::size_t at) { return static_cast<float>(std::stoi(hex.substr(at, 2), nullptr, 16)) / 255.0F; };
  return {byte(0), byte(2), byte(4), 1.0F};
}
std::array<int, 3> hex_bytes(const std::string& hex) {
  return {std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
          std::stoi(hex.substr(4, 2), nullptr, 16)};
}

// Black, white, the greys and hues people type, and the two ends of the
// curve where a second decode or encode shows most.
const std::vector<std::string> kTypedColours = {"000000", "FFFFFF", "808080", "3366FF", "FF5533", "121424",
                                                "262626", "FF0000", "00FF00", "0000FF", "030303", "FCFCFC"};

// A 40-wide frame cell of the colour board.
domain::Node colour_cell(const std::string& name, float x, float y, float height = 40.0F) {
  domain::Frame frame = domain::Frame::with_size(40.0F, height);
  frame.fill = domain::Paint::one(domain::Rgba{0.5F, 0.25F, 0.125F, 1.0F});
  domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{std::move(frame)});
  node.transform.translation = {x, y, 0};
  return node;
}

// A one-letter text ("I", Black weight) `size` units high at (x, y) in
// `colour`: a stem wide enough to hold pixels of its colour alone.
domain::Node glyph_cell(const std::string& name, float x, float y, float size, domain::Rgba colour) {
  domain::NodeData data = renderer::scene_draw::single_span_text("I", "Inter", size);
  domain::TextStyle& style = std::get<domain::Text>(data.kind).spans.front().style;
  style.weight = domain::FontWeight::Black;
  style.color = colour;
  domain::Node node = renderer::scene_draw::new_node_owned_name(name, std::move(data));
  node.transform.translation = {x, y, 0};
  return node;
}
// The middle of a glyph cell's stem: across its middle, a little below the
// middle of its line.
base::Vec2 stem_of(const renderer::scene_draw::Rect& bounds) {
  return {(bounds.min_x + bounds.max_x) / 2.0F, bounds.min_y + (bounds.max_y - bounds.min_y) * 0.55F};
}
// How many pixels a glyph's stem at least gives of its own colour.
constexpr std::size_t kGlyphPixels = 12;

// How many of `pixels` are within `tolerance` levels of `want`.
std::size_t matching(const std::vector<std::array<std::uint8_t, 3>>& pixels, const std::array<int, 3>& want,
                     int tolerance) {
  return static_cast<std::size_t>(std::ranges::count_if(pixels, [&](const std::array<std::uint8_t, 3>& p) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(p[c]) - want[c]) > tolerance) return false;
    }
    return true;
  }));
}

// The first object under a "color" member in a readback (a fill's solid
// colour, a text run's colour); null when there is none.
const json::Value* first_colour(const json::Value& value) {
  if (value.kind() == json::Value::Kind::Array) {
    for (const json::Value& item : value.as_array()) {
      if (const json::Value* found = first_colour(item)) return found;
    }
  }
  if (value.kind() != json::Value::Kind::Object) return nullptr;
  if (const json::Value* colour = value.find("color"); colour != nullptr && colour->find("red") != nullptr) return colour;
  for (const auto& member : value.as_object()) {
    if (const json::Value* found = first_colour(member.value)) return found;
  }
  return nullptr;
}
double number_of(const json::Value& value) {
  return value.kind() == json::Value::Kind::Double ? value.as_double() : static_cast<double>(value.as_unsigned());
}

// Whether every pixel of `pixels` is within `tolerance` levels of `want`;
// otherwise the first one that is not, as text.
std::optional<std::string> off_colour(const std::vector<std::array<std::uint8_t, 3>>& pixels,
                                      const std::array<int, 3>& want, int tolerance) {
  if (pixels.empty()) return "no pixels";
  for (const auto& p : pixels) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<int>(p[c]) - want[c]) > tolerance) {
        return fmt::format("{:02X}{:02X}{:02X}, not {:02X}{:02X}{:02X} (±{})", p[0], p[1], p[2], want[0], want[1],
                           want[2], tolerance);
      }
    }
  }
  return std::nullopt;
}

// The mean of `pixels`, channel by channel, rounded; black when empty.
std::array<std::uint8_t, 3> mean_of(const std::vector<std::array<std::uint8_t, 3>>& pixels) {
  std::array<double, 3> sum{};
  for (const auto& p : pixels) {
    for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
  }
  std::array<std::uint8_t, 3> mean{};
  if (pixels.empty()) return mean;
  for (std::size_t c = 0; c < 3; ++c) {
    mean[c] = static_cast<std::uint8_t>(std::lround(sum[c] / static_cast<double>(pixels.size())));
  }
  return mean;
}

// The pixels of a decoded image in `box` (image pixels).
std::vector<std::array<std::uint8_t, 3>> image_pixels(const application::images::DecodedImage& image, int x, int y,
                                                      int w, int h) {
  std::vector<std::array<std::uint8_t, 3>> out;
  const auto bytes = image.rgba();
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      if (row < 0 || column < 0 || row >= static_cast<int>(image.height()) || column >= static_cast<int>(image.width())) {
        continue;
      }
      const std::size_t at = (static_cast<std::size_t>(row) * image.width() + static_cast<std::size_t>(column)) * 4;
      out.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
    }
  }
  return out;
}

class ColourEndToEnd : public CanvasEndToEnd {
 protected:
  // How a probe reads its box: every pixel in the colour, enough of them
  // (a glyph), or their mean (where coverage or a ramp varies pixel by pixel
  // and only the share of ink is the same in every picture).
  enum class Reads : std::uint8_t { Every, Enough, Mean };

  // What a picture must show of one node, in scene units: `box` in `hex`,
  // read as `reads` says.
  struct Probe {
    std::string what;
    ui::Rect box;
    std::string hex;
    Reads reads = Reads::Every;
    // Whether Chromium's picture is read too: it draws a thin diagonal
    // stroke without antialiasing, one whole pixel a row.
    bool in_chromium = true;
  };

  // Nothing when `pixels` show `probe` within `tolerance` levels; else
  // what they show instead.
  static std::optional<std::string> shows(const std::vector<std::array<std::uint8_t, 3>>& pixels, const Probe& probe,
                                          int tolerance) {
    switch (probe.reads) {
      case Reads::Every: return off_colour(pixels, hex_bytes(probe.hex), tolerance);
      case Reads::Enough: {
        const std::size_t found = matching(pixels, hex_bytes(probe.hex), tolerance);
        if (found >= kGlyphPixels) return std::nullopt;
        return fmt::format("{} of {} pixels within ±{} of {}", found, pixels.size(), tolerance, probe.hex);
      }
      case Reads::Mean: return off_colour({mean_of(pixels)}, hex_bytes(probe.hex), tolerance);
    }
    std::unreachable();
  }

  // A box of the scene where the window draws it.
  static ui::Rect screen_box(const Opened& run, const ui::Rect& box) {
    const std::pair<float, float> from = run.on_screen({box.x, box.y});
    const std::pair<float, float> to = run.on_screen({box.x + box.width, box.y + box.height});
    return {from.first, from.second, std::max(to.first - from.first, 1.0F), std::max(to.second - from.second, 1.0F)};
  }

  // Looks at `probe` on the canvas, with the pointer off it, until it
  // shows as it should within `tolerance` levels (a redraw on a loaded
  // machine may take a while, up to `patience`): nothing then, else what it
  // last showed instead.
  std::optional<std::string> canvas_shows(const Opened& run, const Probe& probe, int tolerance = 3,
                                          Clock::duration patience = std::chrono::seconds(30)) const {
    move(run.window, 4.0F, static_cast<float>(run.size.second) - 4.0F);
    const ui::Rect seen = screen_box(run, probe.box);
    std::optional<std::string> last;
    const auto deadline = Clock::now() + patience;
    do {
      last = shows(look(run.window, seen), probe, tolerance);
      if (!last) return last;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (Clock::now() < deadline);
    return last;
  }

  // Where the inspector shows `role` for `selection` of the open scene once
  // it is wheeled into view, in window points; none when it never shows.
  std::optional<ui::Rect> inspector_box(const Opened& run, const domain::Document& document,
                                        const std::vector<domain::NodeId>& selection, const std::string& role) const {
    renderer::window::BandsSource source;
    source.document = &document;
    source.open_scene = document.scenes().front().id();
    source.selection = selection;
    source.tool = "select";
    source.width = static_cast<float>(run.size.first);
    source.height = static_cast<float>(run.size.second);
    return wheel_inspector_to(run.window, source, role);
  }

  // What the inspector shows for `node` alone of `document`: the fill
  // row's caption, or the hex of a text's colour swatch.
  static std::string inspector_reads(const domain::Document& document, const domain::NodeId& node) {
    renderer::window::Bands bands;
    renderer::window::BandsSource source;
    source.document = &document;
    source.open_scene = document.scenes().front().id();
    const std::vector<domain::NodeId> selection{node};
    source.selection = selection;
    source.tool = "select";
    source.width = 1280.0F;
    source.height = 720.0F;
    (void)bands.sync(source);
    const domain::Scene& chrome = bands.inspector().scene;
    if (const domain::Node* caption = chrome.node(ui::role_id("inspector/fill/0/kind"))) {
      if (const auto* text = caption->data.get_if<domain::Text>()) return text->content();
    }
    if (const domain::Node* swatch = chrome.node(ui::role_id("inspector/fill/text-color"))) {
      const auto* frame = swatch->data.get_if<domain::Frame>();
      if (frame != nullptr && frame->fill.size() == 1) {
        if (const auto* solid = std::get_if<domain::Paint::Solid>(&frame->fill.front().kind)) {
          const auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0F, 1.0F) * 255.0F)); };
          return fmt::format("{:02X}{:02X}{:02X}", byte(solid->color.red), byte(solid->color.green),
                             byte(solid->color.blue));
        }
      }
    }
    return "<no colour row>";
  }

  // What the colour picker's hex field shows when it opens on `paint`.
  static std::string picker_reads(const domain::Paint& paint) {
    const auto picker = renderer::widgets::colour::ColourPicker::for_paint(
        renderer::window::colour_picker_anchor(200.0F, 1280.0F), -1, 0, 1, paint, 1280.0F, 720.0F, {}, std::nullopt,
        nullptr);
    return picker.field_text(renderer::widgets::colour::role::hex);
  }

  // Selects `node` of `document` as a person does at `at`, once the spot
  // holds still: a click on a node at the top of its scene, a double click
  // on one inside a frame (which enters the frame); whether `node` alone
  // is then selected.
  bool select_cell(Control& control, std::uint64_t window, std::pair<float, float> at,
                   const domain::NodeId& node, const domain::Document& document) const {
    bool nested = false;
    for (const auto& scene : document.scenes()) {
      if (const domain::Node* found = scene.node(node)) nested = found->parent && *found->parent != scene.root();
    }
    settle(window, {at.first - 16.0F, at.second - 8.0F, 32.0F, 16.0F});
    if (nested) {
      double_click(window, at.first, at.second);
    } else {
      click(window, at.first, at.second);
    }
    const auto deadline = Clock::now() + kPatience;
    while (control.selected() != std::vector{node}) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // As a person recolours the selected node: a click on `swatch` opens the
  // picker beside it (its panel drawn where the window places it), the hex
  // field takes `hex` and Enter, Escape closes the picker. Empty when the
  // document took the colour, else what went wrong.
  std::string type_hex_into_picker(Opened& run, const ui::Rect& swatch, const std::string& hex) {
    Control& control = *run.control;
    // A solid picker without colour styles is 320 × 384 points.
    const ui::Rect panel = renderer::window::colour_picker_rect(
        384.0F, swatch.y, static_cast<float>(run.size.first), static_cast<float>(run.size.second));
    const ui::Rect title{panel.x, panel.y, panel.width, 40.0F};
    settle(run.window, swatch);
    const auto closed = look(run.window, title);
    click(run.window, mid_x(swatch), mid_y(swatch));
    if (!changes(run.window, title, closed, kPatience)) return "the picker did not open";
    settle(run.window, title);
    const auto shown = look(run.window, title);
    // The solid picker's hex field: (92, 340) in the panel, 152 × 28.
    const std::uint64_t before = revision(control);
    click(run.window, panel.x + 92.0F + 76.0F, panel.y + 340.0F + 14.0F);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys(run.window, {"ctrl+a"});
    type(run.window, hex);
    keys(run.window, {"Return"});
    if (!wait_for_revision_after(control, before)) return "no edit after Enter";
    keys(run.window, {"Escape"});
    if (changes(run.window, title, shown, kPatience)) return "";
    return "the picker did not close";
  }

  // One node of `prepared` recoloured and taken back as a person does it:
  // a click at `at` selects it, a click on its colour row `row` opens the
  // picker, "3366ff" and Enter; `probe` (#3366E6 at first) shows #3366FF
  // on the canvas and none of the old colour, and after Ctrl+Z the old
  // colour again and none of the typed one.
  void typed_then_undone(const std::string& tag, const domain::Document& prepared, const domain::NodeId& node,
                         base::Vec2 at, const std::string& row, Probe probe) {
    Opened run = open_fitted(tag, tag + ".florn", prepared);
    ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
    EditorProcess& editor = *run.editor;
    Control& control = *run.control;
    const ui::Rect box = screen_box(run, probe.box);
    Probe typed = probe;
    typed.hex = "3366FF";
    ASSERT_EQ(canvas_shows(run, probe), std::nullopt) << "before";

    ASSERT_TRUE(select_cell(control, run.window, run.on_screen(at), node, prepared)) << editor.output();
    const auto swatch = inspector_box(run, prepared, {node}, row);
    ASSERT_TRUE(swatch.has_value()) << "the colour row shows";
    ASSERT_EQ(type_hex_into_picker(run, *swatch, "3366ff"), "") << editor.output();
    EXPECT_EQ(canvas_shows(run, typed), std::nullopt) << "typed";
    EXPECT_EQ(matching(look(run.window, box), hex_bytes(probe.hex), 3), 0u) << "typed";

    const std::uint64_t before = revision(control);
    keys(run.window, {"ctrl+z"});
    ASSERT_TRUE(wait_for_revision_after(control, before)) << editor.output();
    EXPECT_EQ(canvas_shows(run, probe), std::nullopt) << "undone";
    EXPECT_EQ(matching(look(run.window, box), hex_bytes(typed.hex), 3), 0u) << "undone";
    editor.kill(SIGTERM);
  }

  // The exports of the board `board_width` units wide that a client wrote
  // into the approved root (board.png, .jpeg, .webp, .pdf and the site
  // folder), read by the readers a person opens them with: PNG within ±3
  // levels of every probe, JPEG and WebP ±8, the PDF as poppler draws it
  // and the HTML as Chromium draws it ±3.
  static constexpr const char* kChromium = "html by chromium";

  void expect_exports_show(const std::vector<Probe>& probes, float board_width) {
    struct Export {
      std::string what;
      std::optional<application::images::DecodedImage> picture;
      int tolerance;
    };
    const std::filesystem::path out = root();
    std::vector<Export> exports;
    exports.push_back({"png", decoded_file(out / "board.png"), 3});
    exports.push_back({"jpeg", decoded_file(out / "board.jpeg"), 8});
    exports.push_back({"webp", decoded_file(out / "board.webp"), 8});
    exports.push_back({"pdf by poppler", pdf_page(out / "board.pdf"), 3});
    bool no_browser = false;
    auto html = browser_shot(out / "site" / "index.html", static_cast<int>(board_width), 600, no_browser);
    if (!no_browser) exports.push_back({kChromium, std::move(html), 3});
    for (const Export& e : exports) {
      SCOPED_TRACE(e.what);
      const auto& image = e.picture;
      ASSERT_TRUE(image.has_value());
      for (const Probe& probe : probes) {
        if (e.what == kChromium && !probe.in_chromium) continue;
        SCOPED_TRACE(probe.what);
        const auto pixels = image_pixels(*image, static_cast<int>(probe.box.x), static_cast<int>(probe.box.y),
                                         static_cast<int>(std::ceil(probe.box.width)),
                                         static_cast<int>(std::ceil(probe.box.height)));
        EXPECT_EQ(shows(pixels, probe, e.tolerance), std::nullopt);
      }
    }
  }

  // The client's get_nodes answer (its "nodes …" line in `out`) gives
  // each node the colour it is listed with, each channel as its byte ÷ 255.
  static void expect_get_nodes_reads(const std::string& out,
                                     const std::vector<std::pair<domain::NodeId, std::string>>& read_backs) {
    const std::size_t listed = out.find("nodes ");
    ASSERT_NE(listed, std::string::npos) << out;
    const auto answer = json::parse(out.substr(listed + 6));
    ASSERT_TRUE(answer.has_value()) << out;
    for (const auto& [id, hex] : read_backs) {
      SCOPED_TRACE(hex);
      const json::Value* colour = nullptr;
      for (const json::Value& item : answer->find("nodes")->as_array()) {
        if (item.find("handle")->as_string() == id.to_string()) colour = first_colour(item);
      }
      ASSERT_NE(colour, nullptr) << "get_nodes " << id.to_string();
      const std::array<int, 3> want = hex_bytes(hex);
      const std::array<const char*, 3> channels{"red", "green", "blue"};
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(number_of(*colour->find(channels[c])) * 255.0, want[c], 1e-3) << "get_nodes " << channels[c];
      }
    }
  }

  // Every colour of the table typed by a person, in one run: a board of
  // cells (`glyphs`: texts, recoloured from their colour row; else frames,
  // from their fill row), each selected by a click, its row opening the
  // colour picker, the hex typed and Enter. The canvas shows each as typed
  // once the picker is closed; then a client exports the board once and
  // PNG, JPEG, WebP, the PDF and the HTML show every colour, and what is
  // stored, the inspector, the picker and get_nodes read each back as
  // typed.
  // Colours `first` .. `first + count` of the table, in one editor session
  // (a session types about six in the time a slow machine gives one test).
  void typed_table(const std::string& tag, bool glyphs, std::size_t first, std::size_t count) {
    const std::size_t n = count;
    const auto colour = [&](std::size_t i) -> const std::string& { return kTypedColours[first + i]; };
    constexpr float kPitch = 50.0F;
    constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
    const float board_width = 10.0F + kPitch * static_cast<float>(n);
    const float board_height = glyphs ? 100.0F : 60.0F;
    domain::Scene page =
        domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node board = renderer::scene_draw::new_node_owned_name(
        "Board", domain::NodeData{domain::Frame::with_size(board_width, board_height)});
    const domain::NodeId board_id = board.id;
    ASSERT_TRUE(page.insert(page.root(), std::move(board), kEnd));
    std::vector<domain::NodeId> cells;
    for (std::size_t i = 0; i < n; ++i) {
      const float x = 10.0F + kPitch * static_cast<float>(i);
      domain::Node cell = glyphs ? glyph_cell(fmt::format("Glyph {}", i), x, 10.0F, 64.0F, {0.5F, 0.25F, 0.125F, 1.0F})
                                 : colour_cell(fmt::format("Cell {}", i), x, 10.0F);
      cells.push_back(cell.id);
      ASSERT_TRUE(page.insert(board_id, std::move(cell), kEnd));
    }
    domain::Document prepared = domain::Document::untitled();
    prepared.add_scene(page);
    const std::string name = tag + ".florn";
    Opened run = open_fitted(tag, name, prepared);
    ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
    EditorProcess& editor = *run.editor;

    // Where each cell is clicked and what each picture must show of it, in
    // board units (the board sits at the origin).
    std::vector<Probe> probes;
    std::vector<base::Vec2> clicked;
    const domain::Scene& laid_out = prepared.scenes().front();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& hex = colour(i);
      if (glyphs) {
        const auto bounds = renderer::scene_draw::subtree_world_bounds(laid_out, cells[i]);
        ASSERT_TRUE(bounds.has_value());
        probes.push_back({fmt::format("glyph {}", hex),
                          {bounds->min_x, bounds->min_y, bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y},
                          hex, Reads::Enough});
        clicked.push_back(stem_of(*bounds));
      } else {
        const float x = 10.0F + kPitch * static_cast<float>(i);
        probes.push_back({fmt::format("fill {}", hex), {x + 19.0F, 29.0F, 3.0F, 3.0F}, hex});
        clicked.push_back({x + 20.0F, 30.0F});
      }
    }

    const std::string row = glyphs ? "inspector/fill/text-color" : "inspector/fill/0/swatch";
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(probes[i].what);
      // As a person types it: the fills in lower case, the texts as listed.
      std::string typed = colour(i);
      if (!glyphs) std::ranges::transform(typed, typed.begin(), [](unsigned char c) { return std::tolower(c); });
      ASSERT_TRUE(select_cell(*run.control, run.window, run.on_screen(clicked[i]), cells[i], prepared)) << editor.output();
      const auto swatch = inspector_box(run, prepared, {cells[i]}, row);
      ASSERT_TRUE(swatch.has_value()) << "the colour row shows";
      ASSERT_EQ(type_hex_into_picker(run, *swatch, typed), "") << editor.output();
      EXPECT_EQ(canvas_shows(run, probes[i]), std::nullopt) << "canvas";
    }

    // A client exports the board once and reads the nodes back; the editor
    // takes one controller at a time: the client's turn.
    run.control.reset();
    const ScriptRun client = run_client_script(
        "colour_road.mjs",
        {R"({"fills":[],"board":"Board","exports":["board.png","board.jpeg","board.webp","board.pdf"],"html":"site"})"});
    FLORN_SKIP_WITHOUT_SDK_CLIENT(client);
    ASSERT_EQ(client.status, 0) << client.out << client.err << editor.output();
    expect_exports_show(probes, board_width);

    // Read back: what is stored, what the inspector and the picker show for
    // it, what the client reads.
    ASSERT_TRUE(save(editor, run.window, name)) << editor.output();
    auto reopened = store()->open(at(name));
    ASSERT_TRUE(reopened) << reopened.error().message();
    const domain::Document& saved = reopened->document;
    const domain::Scene& scene = saved.scenes().front();
    std::vector<std::pair<domain::NodeId, std::string>> read_backs;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& hex = colour(i);
      SCOPED_TRACE(hex);
      const domain::Node* cell = scene.node(cells[i]);
      ASSERT_NE(cell, nullptr);
      domain::Paint stored = domain::Paint::one({0.0F, 0.0F, 0.0F, 1.0F}).front();
      if (const auto* text = cell->data.get_if<domain::Text>()) {
        stored = domain::Paint::one(text->spans.front().style.color).front();
      } else if (const auto* frame = cell->data.get_if<domain::Frame>(); frame != nullptr && frame->fill.size() == 1) {
        stored = frame->fill.front();
      } else {
        ADD_FAILURE() << "no single fill";
        continue;
      }
      const auto* solid = std::get_if<domain::Paint::Solid>(&stored.kind);
      ASSERT_NE(solid, nullptr);
      EXPECT_EQ(solid->color, hex_colour(hex)) << "stored";
      EXPECT_EQ(inspector_reads(saved, cells[i]), hex) << "inspector";
      EXPECT_EQ(picker_reads(stored), hex) << "picker";
      read_backs.emplace_back(cells[i], hex);
    }
    expect_get_nodes_reads(client.out, read_backs);
    editor.kill(SIGTERM);
  }
};

TEST_F(ColourEndToEnd, AHexTypedIntoTheColourPickerIsDrawnAsTypedAndCtrlZRestoresTheOldColour) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node glyph = glyph_cell("Glyph", 0.0F, 0.0F, 320.0F, hex_colour("3366E6"));
  ASSERT_TRUE(page.insert(page.root(), glyph, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), glyph.id);
  ASSERT_TRUE(bounds.has_value());
  // Selected by a click on its stem, recoloured through the picker its
  // colour row opens.
  typed_then_undone("picker", prepared, glyph.id, stem_of(*bounds), "inspector/fill/text-color",
                    {"glyph", {bounds->min_x, bounds->min_y, bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y},
                     "3366E6", Reads::Enough});
}

// A person selects a rectangle, opens its fill in the picker from the fill
// row, types 3366ff and Enter: the canvas under the rectangle reads
// #3366FF, and Ctrl+Z gives it its #3366E6 back.
TEST_F(ColourEndToEnd, ARectanglesFillTyped3366ffInThePickerFromItsFillRowIsDrawnAsTypedAndCtrlZRestoresIt) {
  // 400 × 400, so the view fitted to it stays below the zoom that draws
  // the pixel grid over it.
  domain::Path square;
  const std::vector<base::Vec2> corners{{0, 0}, {400, 0}, {400, 400}, {0, 400}};
  square.subpaths.push_back(domain::Subpath::polyline(corners, true));
  square.fill = domain::Paint::one(hex_colour("3366E6"));
  const domain::Node rectangle = renderer::scene_draw::new_node_owned_name("Rectangle", domain::NodeData{square});
  domain::Document prepared = domain::Document::untitled();
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  ASSERT_TRUE(page.insert(page.root(), rectangle, std::numeric_limits<std::uint64_t>::max()));
  prepared.add_scene(page);
  // Its middle, clear of its outline and handles.
  typed_then_undone("rectangle", prepared, rectangle.id, {200.0F, 200.0F}, "inspector/fill/0/swatch",
                    {"rectangle", {150.0F, 150.0F, 100.0F, 100.0F}, "3366E6"});
}

// The table of colours typed through the window: into the picker from
// each frame's fill row, and from each text's colour row.
TEST_F(ColourEndToEnd, TheFirstTableColoursTypedInThePickerFromAFillRowShowAsTypedEverywhere) {
  typed_table("typed-fills", false, 0, kTypedColours.size() / 2);
}

TEST_F(ColourEndToEnd, TheOtherTableColoursTypedInThePickerFromAFillRowShowAsTypedEverywhere) {
  typed_table("typed-fills-2", false, kTypedColours.size() / 2, kTypedColours.size() - kTypedColours.size() / 2);
}

TEST_F(ColourEndToEnd, TheFirstTableColoursTypedInThePickerFromATextsColourRowShowAsTypedEverywhere) {
  typed_table("typed-texts", true, 0, kTypedColours.size() / 2);
}

TEST_F(ColourEndToEnd, TheOtherTableColoursTypedInThePickerFromATextsColourRowShowAsTypedEverywhere) {
  typed_table("typed-texts-2", true, kTypedColours.size() / 2, kTypedColours.size() - kTypedColours.size() / 2);
}

TEST_F(ColourEndToEnd, TypedAndSentColoursShowAsTypedOnTheCanvasInEveryExportAndInEveryReadBack) {
  const std::size_t n = kTypedColours.size();
  // Each colour typed through the window costs a picker round of about a
  // minute under sanitizers: two at the ends of the curve go that way (the
  // picker's own test types all of them), every one is sent by the client.
  const auto typed = [](std::size_t i) { return kTypedColours[i] == "121424" || kTypedColours[i] == "FCFCFC"; };
  constexpr float kPitch = 50.0F;
  constexpr float kGlyphRow = 100.0F;  // the text row's height
  const float board_width = 10.0F + kPitch * static_cast<float>(n);
  const float board_height = 20.0F + kGlyphRow + kPitch * 3.0F;
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node board = renderer::scene_draw::new_node_owned_name(
      "Board", domain::NodeData{domain::Frame::with_size(board_width, board_height)});
  const domain::NodeId board_id = board.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(board), std::numeric_limits<std::uint64_t>::max()));
  constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
  // The glyphs the person recolours, then the cells the client fills, then
  // the gradient (two rows tall) and the stroke.
  std::vector<domain::NodeId> glyphs;
  std::vector<domain::NodeId> fills;
  const float fill_row = 20.0F + kGlyphRow;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = 10.0F + kPitch * static_cast<float>(i);
    if (typed(i)) {
      domain::Node glyph = glyph_cell(fmt::format("Glyph {}", i), x, 10.0F, 64.0F, {0.5F, 0.25F, 0.125F, 1.0F});
      glyphs.push_back(glyph.id);
      ASSERT_TRUE(page.insert(board_id, std::move(glyph), kEnd));
    }
    domain::Node cell = colour_cell(fmt::format("Client {}", i), x, fill_row);
    fills.push_back(cell.id);
    ASSERT_TRUE(page.insert(board_id, std::move(cell), kEnd));
  }
  ASSERT_TRUE(page.insert(board_id, colour_cell("Gradient", 10.0F, fill_row + kPitch, 90.0F), kEnd));
  domain::Node stroked = colour_cell("Stroke", 60.0F, fill_row + kPitch);
  std::get<domain::Frame>(stroked.data.kind).fill = domain::Paint::one({1.0F, 1.0F, 1.0F, 1.0F});
  ASSERT_TRUE(page.insert(board_id, std::move(stroked), kEnd));
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  const std::string name = "colours.florn";
  Opened run = open_fitted("colours", name, prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;

  // What each picture must show, in board units.
  std::vector<Probe> probes;
  const domain::Scene& laid_out = prepared.scenes().front();
  std::vector<std::string> glyph_colours;
  for (std::size_t i = 0; i < n; ++i) {
    if (typed(i)) {
      const auto bounds = renderer::scene_draw::subtree_world_bounds(laid_out, glyphs[glyph_colours.size()]);
      ASSERT_TRUE(bounds.has_value());
      probes.push_back({fmt::format("glyph {}", kTypedColours[i]),
                        {bounds->min_x, bounds->min_y, bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y},
                        kTypedColours[i], Reads::Enough});
      glyph_colours.push_back(kTypedColours[i]);
    }
    probes.push_back({fmt::format("fill {}", kTypedColours[i]),
                      {29.0F + kPitch * static_cast<float>(i), fill_row + 19.0F, 3.0F, 3.0F}, kTypedColours[i]});
  }
  const float lower = fill_row + kPitch;
  probes.push_back({"gradient start", {29.0F, lower + 9.0F, 3.0F, 3.0F}, "3366FF"});
  probes.push_back({"gradient end", {29.0F, lower + 79.0F, 3.0F, 3.0F}, "FF5533"});
  probes.push_back({"stroke", {63.0F, lower + 19.0F, 3.0F, 3.0F}, "121424"});
  probes.push_back({"inside the stroke", {79.0F, lower + 19.0F, 3.0F, 3.0F}, "FFFFFF"});

  // A person types each colour into the picker opened from the colour row.
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    SCOPED_TRACE(fmt::format("typed {}", glyph_colours[g]));
    const auto bounds = renderer::scene_draw::subtree_world_bounds(laid_out, glyphs[g]);
    ASSERT_TRUE(select_cell(*run.control, run.window, run.on_screen(stem_of(*bounds)), glyphs[g], prepared)) << editor.output();
    const auto swatch = inspector_box(run, prepared, {glyphs[g]}, "inspector/fill/text-color");
    ASSERT_TRUE(swatch.has_value()) << "the colour row shows";
    ASSERT_EQ(type_hex_into_picker(run, *swatch, glyph_colours[g]), "") << editor.output();
  }
  // A client sends the fills, the gradient and the stroke, exports the
  // board and reads the nodes back.
  std::string sent;
  for (std::size_t i = 0; i < n; ++i) sent += fmt::format(R"({}["Client {}","{}"])", i == 0 ? "" : ",", i, kTypedColours[i]);
  const std::string plan = fmt::format(
      R"({{"fills":[{}],"gradient":["Gradient","3366FF","FF5533"],"stroke":["Stroke","121424",10],"board":"Board",)"
      R"("exports":["board.png","board.jpeg","board.webp","board.pdf"],"html":"site"}})",
      sent);
  // The editor takes one controller at a time: the client's turn.
  run.control.reset();
  const ScriptRun client = run_client_script("colour_road.mjs", {plan});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(client);
  ASSERT_EQ(client.status, 0) << client.out << client.err << editor.output();

  // The canvas, once the pointer is off the board and the picker closed.
  move(run.window, 4.0F, static_cast<float>(run.size.second) - 4.0F);
  const std::pair<float, float> corner = run.on_screen({0, 0});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  settle(run.window, ui::Rect{corner.first, corner.second, 40, 40});
  const auto shot = screenshot(run.window);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_EQ(shows(pixels_of(*shot, screen_box(run, probe.box)), probe, 3), std::nullopt) << "canvas";
  }
  expect_exports_show(probes, board_width);

  // Read back: what is stored, what the inspector and the picker show for
  // it, what the client reads.
  ASSERT_TRUE(save(editor, run.window, name)) << editor.output();
  auto reopened = store()->open(at(name));
  ASSERT_TRUE(reopened) << reopened.error().message();
  const domain::Document& saved = reopened->document;
  const domain::Scene& scene = saved.scenes().front();
  std::vector<std::pair<domain::NodeId, std::string>> read_backs;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    SCOPED_TRACE(glyph_colours[g]);
    const auto* text = scene.node(glyphs[g])->data.get_if<domain::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->spans.front().style.color, hex_colour(glyph_colours[g])) << "stored text colour";
    read_backs.emplace_back(glyphs[g], glyph_colours[g]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& hex = kTypedColours[i];
    SCOPED_TRACE(hex);
    const auto* frame = scene.node(fills[i])->data.get_if<domain::Frame>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->fill.size(), 1u);
    EXPECT_EQ(std::get<domain::Paint::Solid>(frame->fill.front().kind).color, hex_colour(hex)) << "stored fill";
    EXPECT_EQ(inspector_reads(saved, fills[i]), hex) << "inspector";
    EXPECT_EQ(picker_reads(frame->fill.front()), hex) << "picker";
    read_backs.emplace_back(fills[i], hex);
  }
  expect_get_nodes_reads(client.out, read_backs);
  editor.kill(SIGTERM);
}

// What is not fully opaque blends as browsers and PDF readers blend it, on
// the canvas and in every export: black at node opacity 0.6 and a black
// fill at alpha 0.6 over the white board read #666666; a black-to-white
// gradient's midpoint reads the midpoint in linear light (#BCBCBC); a
// 1-unit diagonal line darkens a box around it by the share of the box it
// covers (an 8 × 8 box crossed corner to corner: 1 − (8 − √½)² ÷ 64 of its
// area, #D4D4D4 on average); and a drop shadow at alpha 0.5 reads #808080
// clear of its blur.
TEST_F(ColourEndToEnd, PartlyCoveredColoursBlendAsEncodedOnTheCanvasAndInEveryExport) {
  constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
  constexpr float kRow = 10.0F;
  const float board_width = 280.0F;
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node board =
      renderer::scene_draw::new_node_owned_name("Board", domain::NodeData{domain::Frame::with_size(board_width, 110.0F)});
  const domain::NodeId board_id = board.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(board), kEnd));

  domain::Node faded = colour_cell("Opacity", 10.0F, kRow);
  std::get<domain::Frame>(faded.data.kind).fill = domain::Paint::one({0.0F, 0.0F, 0.0F, 1.0F});
  faded.opacity = 0.6F;
  ASSERT_TRUE(page.insert(board_id, std::move(faded), kEnd));
  domain::Node translucent = colour_cell("Alpha", 60.0F, kRow);
  std::get<domain::Frame>(translucent.data.kind).fill = domain::Paint::one({0.0F, 0.0F, 0.0F, 0.6F});
  ASSERT_TRUE(page.insert(board_id, std::move(translucent), kEnd));
  domain::Node shadowed = colour_cell("Shadowed", 110.0F, kRow);
  std::get<domain::Frame>(shadowed.data.kind).fill = domain::Paint::one({1.0F, 1.0F, 1.0F, 1.0F});
  shadowed.effects = {domain::Effect{domain::Effect::DropShadow{{20.0F, 20.0F}, 2.0F, 0.0F, {0.0F, 0.0F, 0.0F, 0.5F}}}};
  ASSERT_TRUE(page.insert(board_id, std::move(shadowed), kEnd));
  domain::Path diagonal;
  const base::Vec2 ends[2] = {{0.0F, 0.0F}, {40.0F, 40.0F}};
  diagonal.subpaths = {domain::Subpath::polyline(ends, false)};
  diagonal.strokes = {domain::Stroke::solid({0.0F, 0.0F, 0.0F, 1.0F}, 1.0F)};
  domain::Node line = renderer::scene_draw::new_node_owned_name("Line", domain::NodeData{std::move(diagonal)});
  line.transform.translation = {180.0F, kRow, 0};
  ASSERT_TRUE(page.insert(board_id, std::move(line), kEnd));
  ASSERT_TRUE(page.insert(board_id, colour_cell("Gradient", 230.0F, kRow, 90.0F), kEnd));
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  Opened run = open_fitted("blending", "blending.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;

  // In board units. The gradient's stops are held flat over 0.3 of each
  // end, so its ramp runs from 27 to 63 units down the cell and its middle
  // (board y 55) lies on the line between two rows of pixels.
  const std::vector<Probe> probes{
      {"node opacity 0.6", {29.0F, kRow + 19.0F, 3.0F, 3.0F}, "666666"},
      {"fill alpha 0.6", {79.0F, kRow + 19.0F, 3.0F, 3.0F}, "666666"},
      {"diagonal line", {192.0F, kRow + 12.0F, 8.0F, 8.0F}, "D4D4D4", Reads::Mean, false},
      {"gradient midpoint", {248.0F, kRow + 44.0F, 4.0F, 2.0F}, "BCBCBC", Reads::Mean},
      {"drop shadow", {157.0F, kRow + 37.0F, 3.0F, 3.0F}, "808080"},
      {"beside the shadow", {157.0F, kRow + 5.0F, 3.0F, 3.0F}, "FFFFFF"},
  };

  // A client sets the gradient and exports the board; the editor takes one
  // controller at a time: the client's turn.
  run.control.reset();
  const ScriptRun client = run_client_script(
      "colour_road.mjs", {R"({"fills":[],"gradient":["Gradient","000000","FFFFFF"],"board":"Board",)"
                          R"("exports":["board.png","board.jpeg","board.webp","board.pdf"],"html":"site"})"});
  if (client.status == -1 && client.err.find("npm ci") != std::string::npos) GTEST_SKIP() << client.err;
  ASSERT_EQ(client.status, 0) << client.out << client.err << editor.output();

  // The canvas, once the pointer is off the board.
  move(run.window, 4.0F, static_cast<float>(run.size.second) - 4.0F);
  const std::pair<float, float> corner = run.on_screen({0, 0});
  settle(run.window, ui::Rect{corner.first, corner.second, board_width, 110.0F});
  const auto shot = screenshot(run.window);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_EQ(shows(pixels_of(*shot, screen_box(run, probe.box)), probe, 3), std::nullopt) << "canvas";
  }
  expect_exports_show(probes, board_width);
  editor.kill(SIGTERM);
}

// A frame's export, published by a person from the inspector's export
// section, is the frame's own area at its setting's scale, clipped as the
// canvas shows it: one frame whose red child runs past its right edge, one
// whose blue child casts a shadow inside it. Each is selected on the
// canvas; for each of its settings (PNG at 2, JPEG, WebP and PDF at 1) the
// path field takes a name, the row's Export is clicked once and the
// editor's answer awaited. Every picture is the frame's size times the
// scale and shows what the canvas shows at the same points: the PNG and
// WebP within ±3 levels, the JPEG ±8, the PDF as poppler draws it ±3.
TEST_F(ColourEndToEnd, AFrameExportedFromTheInspectorIsItsClippedAreaAtItsScaleInEveryFormat) {
  constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
  constexpr float kWidth = 200.0F;
  constexpr float kHeight = 120.0F;
  const std::vector<domain::ExportSetting> settings{{domain::ExportFormat::Png, 2.0F, ""},
                                                    {domain::ExportFormat::Jpeg, 1.0F, ""},
                                                    {domain::ExportFormat::Webp, 1.0F, ""},
                                                    {domain::ExportFormat::Pdf, 1.0F, ""}};
  const std::array<const char*, 4> extensions{"png", "jpeg", "webp", "pdf"};
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto add_frame = [&](const std::string& name, float x, domain::Node child) {
    domain::Frame payload = domain::Frame::with_size(kWidth, kHeight);
    payload.fill = domain::Paint::one({1.0F, 1.0F, 1.0F, 1.0F});
    domain::Node frame = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{std::move(payload)});
    frame.transform.translation = {x, 0.0F, 0};
    frame.exports = settings;
    const domain::NodeId id = frame.id;
    EXPECT_TRUE(page.insert(page.root(), std::move(frame), kEnd));
    EXPECT_TRUE(page.insert(id, std::move(child), kEnd));
    return id;
  };
  domain::Node red = colour_cell("Red", 150.0F, 30.0F, 60.0F);
  std::get<domain::Frame>(red.data.kind) = domain::Frame::with_size(100.0F, 60.0F);
  std::get<domain::Frame>(red.data.kind).fill = domain::Paint::one({1.0F, 0.0F, 0.0F, 1.0F});
  domain::Node blue = colour_cell("Blue", 20.0F, 20.0F);
  std::get<domain::Frame>(blue.data.kind) = domain::Frame::with_size(80.0F, 40.0F);
  std::get<domain::Frame>(blue.data.kind).fill = domain::Paint::one({0.0F, 0.0F, 1.0F, 1.0F});
  blue.effects = {domain::Effect{domain::Effect::DropShadow{{40.0F, 40.0F}, 2.0F, 0.0F, {0.0F, 0.0F, 0.0F, 0.5F}}}};
  struct Exported {
    std::string stem;
    domain::NodeId frame;
    float x;
    std::vector<Probe> probes;  // in the frame's units
  };
  const std::vector<Exported> frames{
      {"overflow", add_frame("Overflow", 0.0F, std::move(red)), 0.0F,
       {{"frame", {20.0F, 20.0F, 3.0F, 3.0F}, "FFFFFF"},
        {"child inside the edge", {174.0F, 58.0F, 3.0F, 3.0F}, "FF0000"},
        {"child at the edge", {194.0F, 80.0F, 3.0F, 3.0F}, "FF0000"},
        {"beside the child", {140.0F, 58.0F, 3.0F, 3.0F}, "FFFFFF"},
        {"above the child", {194.0F, 10.0F, 3.0F, 3.0F}, "FFFFFF"}}},
      {"shadowed", add_frame("Shadowed", 260.0F, std::move(blue)), 260.0F,
       {{"child", {40.0F, 38.0F, 3.0F, 3.0F}, "0000FF"},
        {"shadow", {118.0F, 88.0F, 3.0F, 3.0F}, "808080"},
        {"beside the shadow", {180.0F, 20.0F, 3.0F, 3.0F}, "FFFFFF"},
        {"below the child", {10.0F, 110.0F, 3.0F, 3.0F}, "FFFFFF"}}},
  };
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(page);
  Opened run = open_fitted("framing", "framing.florn", prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;

  for (const Exported& f : frames) {
    SCOPED_TRACE(f.stem);
    const auto in_scene = [&](const Probe& probe) {
      Probe placed = probe;
      placed.box.x += f.x;
      return placed;
    };
    for (const Probe& probe : f.probes) EXPECT_EQ(canvas_shows(run, in_scene(probe)), std::nullopt) << probe.what;
    ASSERT_TRUE(select_cell(*run.control, run.window, run.on_screen({f.x + 10.0F, 10.0F}), f.frame, prepared))
        << editor.output();
    renderer::window::BandsSource source;
    source.document = &prepared;
    source.open_scene = prepared.scenes().front().id();
    const std::vector<domain::NodeId> selection{f.frame};
    source.selection = selection;
    source.tool = "select";
    source.width = static_cast<float>(run.size.first);
    source.height = static_cast<float>(run.size.second);
    source.export_section = renderer::window::BandExportSection{settings, {"Projects"}, 0, "", false, ""};
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const std::string path = fmt::format("{}.{}", f.stem, extensions[i]);
      SCOPED_TRACE(path);
      const auto field = wheel_inspector_to(run.window, source, "inspector/export/path");
      ASSERT_TRUE(field.has_value()) << "the path field shows";
      retype(run.window, *field, path);
      source.export_section->path = path;
      const auto button = wheel_inspector_to(run.window, source, fmt::format("inspector/export/{}/publish", i));
      ASSERT_TRUE(button.has_value()) << "the row's Export shows";
      const std::string answered = "inspector export answered status=Exported " + path;
      ASSERT_TRUE(logs_after(editor, answered, [&] { click(run.window, mid_x(*button), mid_y(*button)); }))
          << editor.output();
      source.export_section->status = "Exported " + path;
    }

    struct Picture {
      std::filesystem::path file;
      float scale;
      int tolerance;
    };
    const std::filesystem::path rendered = folder_ / (f.stem + "-pdf");
    ASSERT_EQ(florn::app::testing::run({"pdftoppm", "-r", "72", "-png", "-singlefile",
                                        (root() / (f.stem + ".pdf")).string(), rendered.string()}),
              0);
    const std::vector<Picture> pictures{{root() / (f.stem + ".png"), 2.0F, 3},
                                        {root() / (f.stem + ".jpeg"), 1.0F, 8},
                                        {root() / (f.stem + ".webp"), 1.0F, 3},
                                        {rendered.string() + ".png", 1.0F, 3}};
    for (const Picture& picture : pictures) {
      SCOPED_TRACE(picture.file.filename().string());
      const auto image = decoded_file(picture.file);
      ASSERT_TRUE(image.has_value()) << picture.file;
      EXPECT_EQ(image->width(), static_cast<std::uint32_t>(kWidth * picture.scale));
      EXPECT_EQ(image->height(), static_cast<std::uint32_t>(kHeight * picture.scale));
      for (const Probe& probe : f.probes) {
        SCOPED_TRACE(probe.what);
        const int side = static_cast<int>(probe.box.width * picture.scale);
        const auto pixels = image_pixels(*image, static_cast<int>(probe.box.x * picture.scale),
                                         static_cast<int>(probe.box.y * picture.scale), side, side);
        EXPECT_EQ(shows(pixels, probe, picture.tolerance), std::nullopt);
      }
    }
  }
  editor.kill(SIGTERM);
}

// A frame holding two filled squares, and an empty grey frame beside it.
struct Loop {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId card, left, right, empty;
};

Loop loop_document() {
  Loop l;
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  domain::Node card = renderer::scene_draw::new_node_owned_name("Card", domain::NodeData{domain::Frame::with_size(300, 200)});
  l.card = card.id;
  EXPECT_TRUE(page.insert(page.root(), std::move(card), kEnd));
  for (const float x : {20.0F, 160.0F}) {
    domain::Node square = box();
    square.name = x < 100 ? "Left" : "Right";
    square.transform.scale = {0.8F, 0.8F, 1.0F};
    square.transform.translation = {x, 40, 0};
    (x < 100 ? l.left : l.right) = square.id;
    EXPECT_TRUE(page.insert(l.card, std::move(square), kEnd));
  }
  domain::Frame grey = domain::Frame::with_size(300, 200);
  grey.fill = {domain::Paint{domain::Paint::Solid{domain::Rgba{0.8F, 0.8F, 0.8F, 1.0F}, true}}};
  domain::Node empty = renderer::scene_draw::new_node_owned_name("Empty", domain::NodeData{std::move(grey)});
  empty.transform.translation = {360, 0, 0};
  l.empty = empty.id;
  EXPECT_TRUE(page.insert(page.root(), std::move(empty), kEnd));
  l.scene = l.document.add_scene(std::move(page));
  return l;
}

// The panels as the window lays them out for this document and selection
// at `size` (window points).
struct Mirror {
  renderer::window::Bands bands;
  renderer::window::BandsSource source;
  Mirror(const domain::Document& document, const domain::SceneId& scene, const std::vector<domain::NodeId>& selection,
         std::pair<std::uint32_t, std::uint32_t> size)
      : selection_(selection) {
    source.document = &document;
    source.open_scene = scene;
    source.selection = selection_;
    source.tool = "select";
    source.width = static_cast<float>(size.first);
    source.height = static_cast<float>(size.second);
    (void)bands.sync(source);
  }
  // A layer row's box in the window.
  ui::Rect row(std::size_t i) const {
    const ui::Rect panel = bands.left_panel_rect();
    const auto box = bands.left_panel().bounds(fmt::format("left-panel/row/{}", i));
    EXPECT_TRUE(box.has_value()) << "row " << i;
    return box ? ui::Rect{box->x + panel.x, box->y + panel.y, box->width, box->height} : ui::Rect{};
  }
  // The layer row named `name` (the last one so named), in the window.
  ui::Rect row_named(std::string_view name) const {
    const auto* model = bands.left_panel_model();
    std::optional<std::size_t> found;
    for (std::size_t i = 0; model != nullptr && i < model->rows.size(); ++i) {
      if (model->rows[i].name == name) found = i;
    }
    EXPECT_TRUE(found.has_value()) << "no row named " << name;
    return found ? row(*found) : ui::Rect{};
  }
  // An inspector control's box in the window once the inspector is wheeled
  // far enough to show it whole; how many wheel notches that took.
  std::pair<ui::Rect, int> inspector(std::string_view role) {
    for (int notches = 0; notches < 16; ++notches) {
      const ui::Rect column = bands.inspector_rect();
      if (auto box = bands.inspector().bounds(ui::role_id(role))) {
        const ui::Rect placed{box->x + column.x, box->y + column.y, box->width, box->height};
        if (placed.y >= column.y && placed.y + placed.height <= source.height) return {placed, notches};
      }
      (void)bands.pointer(ui::PointerEvent::scroll(28.0F, mid_x(column), mid_y(column)));
      (void)bands.sync(source);
    }
    ADD_FAILURE() << "no " << role << " in view";
    return {ui::Rect{}, 0};
  }

 private:
  std::vector<domain::NodeId> selection_;
};

// How many pixels differ by more than `tolerance` levels in some channel.
std::size_t differing(const std::vector<std::array<std::uint8_t, 3>>& a,
                      const std::vector<std::array<std::uint8_t, 3>>& b, int tolerance = 40) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a[i][c]) - int(b[i][c])) > tolerance) {
        ++n;
        break;
      }
    }
  }
  return n;
}

// A double click on a layer row whose second press the window reads long
// after it happened, behind a window busy in between, still opens the
// row's name for renaming: clicks are timed by when they happened.
TEST_F(CanvasEndToEnd, ADoubleClickReadLateBehindABusyWindowStillRenamesTheRow) {
  const Loop l = loop_document();
  Opened run = open_fitted("busy", "loop.florn", l.document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const Mirror shown(l.document, l.scene, {}, run.size);
  const ui::Rect row = shown.row(0);
  ASSERT_TRUE(click_selects(*run.control, window, {mid_x(row), mid_y(row)}, {l.empty})) << editor.output();
  // Well past a double click's limit, so the next click starts a new one.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  settle(window, row);
  const auto row_before = look(window, row);
  double_click_while_busy(window, mid_x(row), mid_y(row), editor, std::chrono::milliseconds(1500));
  ASSERT_TRUE(changes(window, row, row_before)) << "no name field opens";
  keys(window, {"ctrl+a"});
  type(window, "Late");
  keys(window, {"Return"});
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  auto opened = store()->open(at("loop.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->document.scenes().front().node(l.empty)->name, "Late") << editor.output();
}

// A square filled with a linear gradient, red at 0 and blue at 1, is
// selected and its fill row opens the picker; one click on the blue stop's
// handle, 2 points left of its centre as a hand lands, selects that stop
// and leaves it at 1: the saved fill keeps both offsets. While open, the
// picker is a surface of a client's capture.
TEST_F(CanvasEndToEnd, AClickOnAGradientStopSelectsItAndTheSavedFillKeepsItsOffset) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node square = box();
  domain::Gradient gradient;
  gradient.kind = domain::GradientKind::Linear;
  gradient.center = {0.5F, 0.5F};
  gradient.size = {1.0F, 1.0F};
  gradient.stops = {{domain::Rgba{1.0F, 0.0F, 0.0F, 1.0F}, 0.0F}, {domain::Rgba{0.0F, 0.0F, 1.0F, 1.0F}, 1.0F}};
  square.data.get_if<domain::Path>()->fill = {domain::Paint{domain::Paint::Gradient{gradient}}};
  const domain::NodeId id = square.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(square), std::numeric_limits<std::uint64_t>::max()));
  const domain::SceneId scene = document.add_scene(std::move(page));
  Opened run = open_fitted("stop", "stop.florn", document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  ASSERT_TRUE(click_selects(*run.control, window, run.on_screen({50, 50}), {id})) << editor.output();

  Mirror selected(document, scene, {id}, size);
  const auto [chip, notches] = selected.inspector("inspector/fill/0/paint");
  if (notches > 0) {
    const ui::Rect column = selected.bands.inspector_rect();
    wheel(window, mid_x(column), mid_y(column), notches);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const float anchor = selected.inspector("inspector/fill/0/swatch").first.y;
  const domain::Paint& fill = document.scenes().front().node(id)->data.get_if<domain::Path>()->fill.front();
  // The handles' row: a stop at position p is centred at x 16 + 288 p and y
  // 116 of the panel; the row starts at x 10 and y 110.
  const ui::Rect handles = picker_region(renderer::widgets::colour::role::stop_handle, fill, anchor, size, document);
  const ui::Rect last_handle{handles.x + 288.0F, handles.y, 12.0F, 12.0F};
  const auto closed = look(window, last_handle);
  EXPECT_FALSE(surface_of(*run.control, protocol::SurfaceKind::ColourPicker).has_value()) << "no picker is open yet";
  click(window, mid_x(chip), mid_y(chip));
  ASSERT_TRUE(changes(window, last_handle, closed)) << "no picker shows the stop" << editor.output();
  settle(window, last_handle);
  // A client's capture lists the open picker round the stops it shows.
  const std::optional<protocol::CapturedSurface> listed = surface_of(*run.control, protocol::SurfaceKind::ColourPicker);
  ASSERT_TRUE(listed.has_value()) << "the capture lists no colour picker";
  EXPECT_LE(listed->rect[0], handles.x);
  EXPECT_LE(listed->rect[1], handles.y);
  EXPECT_GE(listed->rect[0] + listed->rect[2], last_handle.x + last_handle.width);
  EXPECT_GE(listed->rect[1] + listed->rect[3], last_handle.y + last_handle.height);
  const auto unselected = look(window, last_handle);
  click(window, handles.x + 294.0F - 2.0F, handles.y + 6.0F);
  // Selected, its handle takes the thicker outline.
  ASSERT_TRUE(changes(window, last_handle, unselected)) << "the stop is not selected" << editor.output();
  keys(window, {"Escape"});
  ASSERT_TRUE(save(editor, window, "stop.florn")) << editor.output();
  EXPECT_FALSE(surface_of(*run.control, protocol::SurfaceKind::ColourPicker).has_value()) << "Escape closed it";
  auto opened = store()->open(at("stop.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  const auto& saved = opened->document.scenes().front().node(id)->data.get_if<domain::Path>()->fill;
  ASSERT_EQ(saved.size(), 1u);
  const auto* kept = std::get_if<domain::Paint::Gradient>(&saved.front().kind);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->gradient.stops.size(), 2u);
  EXPECT_EQ(kept->gradient.stops[0].position, 0.0F);
  EXPECT_EQ(kept->gradient.stops[1].position, 1.0F) << "the click moved the stop" << editor.output();
  editor.kill(SIGTERM);
}

// A blue square's fill turned into a linear gradient from the picker's
// kind control: the new second stop is the square's colour made fully
// transparent, so the square fades out towards its bottom. Six hex digits
// typed into that stop set its colour and keep its alpha (it stays unseen
// and is saved so); the same colour written with "#" sets alpha too, and
// the square's lower end shows it (above the omnibar, which covers its
// foot).
TEST_F(CanvasEndToEnd, ANewGradientStopIsTransparentAndOnlyAHashHexMakesItOpaque) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node square = box();
  const domain::NodeId id = square.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(square), std::numeric_limits<std::uint64_t>::max()));
  const domain::SceneId scene = document.add_scene(std::move(page));
  Opened run = open_fitted("fade", "fade.florn", document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  ASSERT_TRUE(click_selects(control, window, run.on_screen({50, 50}), {id})) << editor.output();

  Mirror selected(document, scene, {id}, size);
  const auto [chip, notches] = selected.inspector("inspector/fill/0/paint");
  if (notches > 0) {
    const ui::Rect column = selected.bands.inspector_rect();
    wheel(window, mid_x(column), mid_y(column), notches);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const float anchor = selected.inspector("inspector/fill/0/swatch").first.y;
  const domain::Paint solid = document.scenes().front().node(id)->data.get_if<domain::Path>()->fill.front();
  domain::Gradient shape;
  shape.kind = domain::GradientKind::Linear;
  shape.stops = {{domain::Rgba{0, 0, 0, 1}, 0.0F}, {domain::Rgba{0, 0, 0, 0}, 1.0F}};
  const domain::Paint linear{domain::Paint::Gradient{shape}};
  namespace role = renderer::widgets::colour::role;
  const ui::Rect kinds = picker_region(role::kind, solid, anchor, size, document);
  const ui::Rect handles = picker_region(role::stop_handle, linear, anchor, size, document);
  const ui::Rect hex = picker_region(role::hex, linear, anchor, size, document);
  const ui::Rect last_handle{handles.x + 288.0F, handles.y, 12.0F, 12.0F};
  const auto pixel = [&](base::Vec2 at) {
    const auto point = run.on_screen(at);
    const auto shot = screenshot(window);
    std::array<int, 3> rgb{};
    if (!shot) return rgb;
    const auto seen = shot->at(static_cast<std::uint32_t>(point.first), static_cast<std::uint32_t>(point.second));
    return std::array<int, 3>{seen[0], seen[1], seen[2]};
  };
  const auto close_to = [](std::array<int, 3> a, std::array<int, 3> b, int by) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (std::abs(a[i] - b[i]) > by) return false;
    }
    return true;
  };
  const auto stops_saved = [&] {
    auto opened = store()->open(at("fade.florn"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    std::vector<domain::GradientStop> stops;
    if (!opened) return stops;
    const auto& fill = opened->document.scenes().front().node(id)->data.get_if<domain::Path>()->fill;
    if (fill.size() != 1) return stops;
    if (const auto* kept = std::get_if<domain::Paint::Gradient>(&fill.front().kind)) stops = kept->gradient.stops;
    return stops;
  };
  // Opens the picker, picks the second stop, types `text` into the hex
  // field and closes the picker.
  const auto type_into_second_stop = [&](const std::string& text, bool make_linear) {
    const auto closed = look(window, last_handle);
    const auto no_kinds = look(window, kinds);
    click(window, mid_x(chip), mid_y(chip));
    if (make_linear) {
      ASSERT_TRUE(changes(window, kinds, no_kinds)) << "no picker opens" << editor.output();
      settle(window, kinds);
      const std::uint64_t before = revision(control);
      // Solid, Linear, Radial, Image side by side.
      click(window, kinds.x + kinds.width * 1.5F / 4.0F, mid_y(kinds));
      ASSERT_TRUE(wait_for_revision_after(control, before)) << "Linear made no gradient" << editor.output();
    }
    ASSERT_TRUE(changes(window, last_handle, closed)) << "no gradient bar shows" << editor.output();
    settle(window, last_handle);
    const auto unselected = look(window, last_handle);
    click(window, last_handle.x + 6.0F, last_handle.y + 6.0F);
    ASSERT_TRUE(changes(window, last_handle, unselected)) << "the second stop is not selected" << editor.output();
    const std::uint64_t before = revision(control);
    retype(window, hex, text);
    ASSERT_TRUE(wait_for_revision_after(control, before)) << text << " never landed" << editor.output();
    keys(window, {"Escape"});
    settle(window, kinds);
  };

  ASSERT_NO_FATAL_FAILURE(type_into_second_stop("FF0000", true));
  // Its lower end shows the canvas beside it: the stop is still transparent.
  const std::array<int, 3> canvas = pixel({-3, 88});
  EXPECT_TRUE(close_to(pixel({50, 88}), canvas, 40)) << "a six-digit hex made the stop visible" << editor.output();
  ASSERT_TRUE(save(editor, window, "fade.florn")) << editor.output();
  std::vector<domain::GradientStop> stops = stops_saved();
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NEAR(stops[1].color.red, 1.0F, 1e-4F) << "the typed colour is the stop's";
  EXPECT_NEAR(stops[1].color.green, 0.0F, 1e-4F);
  EXPECT_EQ(stops[1].color.alpha, 0.0F) << "six digits keep the stop's alpha";
  EXPECT_EQ(stops[0].color.alpha, 1.0F);

  ASSERT_NO_FATAL_FAILURE(type_into_second_stop("#00FF00", false));
  const std::array<int, 3> lower_end = pixel({50, 88});
  EXPECT_GT(lower_end[1], 170) << "the square's lower end is not green" << editor.output();
  EXPECT_LT(lower_end[0], 80);
  ASSERT_TRUE(save(editor, window, "fade.florn")) << editor.output();
  stops = stops_saved();
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[1].color.alpha, 1.0F) << "a hex with # sets the alpha";
  EXPECT_NEAR(stops[1].color.green, 1.0F, 1e-4F);
  editor.kill(SIGTERM);
}
// Twenty colour styles, "Accent" the first and "Newest" the last: the
// picker's swatches show two rows of nine, and the wheel over them brings
// the third row, where the newest, rested on, shows its name in a tooltip
// and a click binds the square to it (the square turns green). "From selection" with the name "Accent" typed then
// makes "Accent 2", so no two styles share a name, and links the square
// to it; the saved package holds both.
TEST_F(CanvasEndToEnd, TheNewestColourStyleIsReachedByTheWheelAndATakenNameIsNotMadeTwice) {
  domain::Document document = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node square = box();
  const domain::NodeId id = square.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(square), std::numeric_limits<std::uint64_t>::max()));
  const domain::SceneId scene = document.add_scene(std::move(page));
  const auto colour_style = [&](std::string name, domain::Rgba colour) {
    domain::StyleValue value;
    value.kind = domain::StyleValue::Color{domain::Paint::one(colour)};
    // Ids made a few milliseconds apart keep the table in the order made.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const domain::StyleId style = domain::StyleId::fresh();
    EXPECT_TRUE(document.insert_style(domain::Style{style, std::move(name), std::move(value)}).has_value());
    return style;
  };
  (void)colour_style("Accent", {1, 0, 0, 1});
  for (int i = 1; i <= 18; ++i) (void)colour_style(fmt::format("Tone {}", i), {0.5F, 0.5F, 0.5F, 1});
  const domain::StyleId newest = colour_style("Newest", {0, 1, 0, 1});
  ASSERT_EQ(std::prev(document.styles().end())->first, newest) << "the newest style is the table's last";
  Opened run = open_fitted("styles", "styles.florn", document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  ASSERT_TRUE(click_selects(control, window, run.on_screen({50, 50}), {id})) << editor.output();

  Mirror selected(document, scene, {id}, size);
  const auto [chip, notches] = selected.inspector("inspector/fill/0/paint");
  const ui::Rect column = selected.bands.inspector_rect();
  if (notches > 0) {
    wheel(window, mid_x(column), mid_y(column), notches);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const float anchor = selected.inspector("inspector/fill/0/swatch").first.y;
  const domain::Paint fill = document.scenes().front().node(id)->data.get_if<domain::Path>()->fill.front();
  const ui::Rect swatches =
      picker_region(renderer::widgets::colour::role::styles, fill, anchor, size, document);
  const auto closed = look(window, swatches);
  click(window, mid_x(chip), mid_y(chip));
  ASSERT_TRUE(changes(window, swatches, closed)) << "no swatches show" << editor.output();
  settle(window, swatches);
  // Two notches down: the third row comes up by the 40 points there are.
  const auto two_rows = look(window, swatches);
  wheel(window, swatches.x + 5.0F, swatches.y + 5.0F, 2);
  ASSERT_TRUE(changes(window, swatches, two_rows)) << "the swatches do not scroll" << editor.output();
  settle(window, swatches);
  // "Newest", the 20th, is the second swatch of the third row: 64 − 40
  // points down the region, 32 across. Resting on it shows its name.
  const ui::Rect newest_swatch{swatches.x + 32.0F, swatches.y + 24.0F, 24.0F, 24.0F};
  renderer::layout::Shaper measure;
  const ui::Tooltip laid = ui::Tooltip::layout("Newest", std::nullopt, newest_swatch, static_cast<float>(size.first),
                                               static_cast<float>(size.second), measure);
  const ui::Rect tip{std::round(laid.x + 3.0F), std::round(laid.y + 3.0F), 6.0F, 4.0F};
  const auto no_tip = look(window, tip);
  move(window, mid_x(newest_swatch), mid_y(newest_swatch));
  EXPECT_TRUE(changes(window, tip, no_tip)) << "the swatch shows no tooltip" << editor.output();
  const std::uint64_t before = revision(control);
  click(window, mid_x(newest_swatch), mid_y(newest_swatch));
  ASSERT_TRUE(wait_for_revision_after(control, before)) << "the click bound no style" << editor.output();
  keys(window, {"Escape"});
  settle(window, swatches);
  {
    const auto point = run.on_screen({20, 50});
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot.has_value());
    const auto seen = shot->at(static_cast<std::uint32_t>(point.first), static_cast<std::uint32_t>(point.second));
    EXPECT_TRUE(seen[0] < 60 && seen[1] > 180 && seen[2] < 60) << "the square is not the newest style's green";
  }

  // The style name "Accent", typed, and one click on "From selection".
  const auto [create, more] = selected.inspector("inspector/styles/color/create");
  if (more > 0) {
    wheel(window, mid_x(column), mid_y(column), more);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const ui::Rect name = selected.inspector("inspector/styles/name").first;
  click(window, mid_x(name), mid_y(name));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  type(window, "Accent");
  const std::uint64_t typed = revision(control);
  click(window, mid_x(create), mid_y(create));
  ASSERT_TRUE(wait_for_revision_after(control, typed)) << "From selection made no style" << editor.output();
  ASSERT_TRUE(save(editor, window, "styles.florn")) << editor.output();
  auto opened = store()->open(at("styles.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  std::size_t accents = 0;
  std::optional<domain::StyleId> second;
  for (const auto& [style_id, style] : opened->document.styles()) {
    if (style.name == "Accent") ++accents;
    if (style.name == "Accent 2") second = style_id;
  }
  EXPECT_EQ(accents, 1u) << "two styles are named Accent" << editor.output();
  ASSERT_TRUE(second.has_value()) << "no Accent 2 was made" << editor.output();
  EXPECT_EQ(opened->document.styles().size(), 21u);
  const domain::Node* kept = opened->document.scenes().front().node(id);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->styles.get(domain::StyleKind::Color), second) << "the square is linked to the new style";
  EXPECT_NE(second, newest);
  editor.kill(SIGTERM);
}


// A square filled with a photo, its left half orange and its right half
// green, is selected and its fill row opens the picker: the picker's
// preview shows the photo, orange on the left and green on the right,
// where an image fill without its image shows a checkerboard.
TEST_F(CanvasEndToEnd, ThePickerOnAnImageFillShowsThePhotoInItsPreview) {
  constexpr std::array<int, 3> kOrange{240, 120, 16};
  constexpr std::array<int, 3> kGreen{24, 176, 72};
  application::raster::testing::PngSpec spec;
  spec.width = 16;
  spec.height = 10;
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    for (std::uint32_t x = 0; x < spec.width; ++x) {
      for (const int channel : x < spec.width / 2 ? kOrange : kGreen) spec.samples.push_back(static_cast<std::uint8_t>(channel));
      spec.samples.push_back(255);
    }
  }
  application::raster::testing::Bytes bytes = application::raster::testing::write_png(spec);
  const domain::AssetId asset = domain::AssetId::from_content(bytes);
  domain::Document document = domain::Document::untitled();
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node square = box();
  square.data.get_if<domain::Path>()->fill = {
      domain::Paint{domain::Paint::Image{asset, domain::ImageFit::Stretch, 1.0F, true}}};
  const domain::NodeId id = square.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(square), std::numeric_limits<std::uint64_t>::max()));
  const domain::SceneId scene = document.add_scene(std::move(page));
  Opened run = open_fitted("photo", "photo.florn", document, {},
                           std::make_shared<infrastructure::storage::testing::MapAssetSource>(asset, std::move(bytes)));
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  ASSERT_TRUE(click_selects(*run.control, window, run.on_screen({50, 50}), {id})) << editor.output();

  Mirror selected(document, scene, {id}, size);
  const auto [chip, notches] = selected.inspector("inspector/fill/0/paint");
  if (notches > 0) {
    const ui::Rect column = selected.bands.inspector_rect();
    wheel(window, mid_x(column), mid_y(column), notches);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const float anchor = selected.inspector("inspector/fill/0/swatch").first.y;
  const domain::Paint& fill = document.scenes().front().node(id)->data.get_if<domain::Path>()->fill.front();
  const ui::Rect preview = picker_region(renderer::widgets::colour::role::preview, fill, anchor, size, document);
  ASSERT_GE(preview.width, 200.0F);
  ASSERT_GE(preview.height, 100.0F);
  // The middles of the preview's left and right quarters.
  const ui::Rect left{preview.x + preview.width / 4.0F - 8.0F, preview.y + preview.height / 2.0F - 8.0F, 16.0F, 16.0F};
  const ui::Rect right{preview.x + preview.width * 3.0F / 4.0F - 8.0F, left.y, 16.0F, 16.0F};
  const auto closed = look(window, left);
  click(window, mid_x(chip), mid_y(chip));
  ASSERT_TRUE(changes(window, left, closed)) << "no picker opens" << editor.output();
  const auto all_near = [](const std::vector<std::array<std::uint8_t, 3>>& pixels, const std::array<int, 3>& colour) {
    if (pixels.empty()) return false;
    return std::ranges::all_of(pixels, [&](const std::array<std::uint8_t, 3>& p) {
      for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(static_cast<int>(p[c]) - colour[c]) > 12) return false;
      }
      return true;
    });
  };
  // Waited on as a person waits for a picture to come up.
  const auto deadline = Clock::now() + kPatience;
  bool shown = false;
  while (!shown && Clock::now() < deadline) {
    shown = all_near(look(window, left), kOrange) && all_near(look(window, right), kGreen);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << "the preview does not show the photo" << editor.output();
  editor.kill(SIGTERM);
}

TEST_F(CanvasEndToEnd, ADesignersLoopTypesIntoTheClickedRowRenamesItDrawsRotatesMovesRecoloursAndQuits) {
  const Loop l = loop_document();
  Opened run = open_fitted("loop", "loop.florn", l.document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto size = run.size;
  const auto on_screen = [&](base::Vec2 canvas) { return run.on_screen(canvas); };
  const auto saved = [&] {
    auto opened = store()->open(at("loop.florn"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : domain::Document::untitled();
  };
  const auto node_in = [&](const domain::Document& d, const domain::NodeId& id) {
    return d.scenes().front().node(id);
  };

  // A click on the "Empty" row (the topmost layer, listed first), then "f":
  // the row takes the letter, the Frame tool is not chosen.
  const Mirror shown(l.document, l.scene, {}, size);
  const ui::Rect row = shown.row(0);
  ASSERT_TRUE(click_selects(control, window, {mid_x(row), mid_y(row)}, {l.empty})) << editor.output();
  const auto frame_button = shown.bands.top_bar().bounds(ui::role_id("top-bar/tool-frame"));
  ASSERT_TRUE(frame_button.has_value());
  const auto button_before = look(window, *frame_button);
  const std::size_t tool_changes = editor.log_count("tool changed tool=frame");
  type(window, "f");
  // Whether "f" chose the Frame tool is read once the window has saved the
  // rename typed after it: the window takes its input in turn.

  // A double click on the row's name renames it: "Headline", then Return.
  const auto row_before = look(window, row);
  double_click(window, mid_x(row), mid_y(row));
  // Typed once the name shows as a field.
  ASSERT_TRUE(changes(window, row, row_before)) << "no name field opens";
  keys(window, {"ctrl+a"});
  type(window, "Headline");
  keys(window, {"Return"});
  ASSERT_TRUE(changes(window, row, row_before)) << "the row shows no new name";
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  EXPECT_EQ(node_in(saved(), l.empty)->name, "Headline") << editor.output();
  EXPECT_EQ(editor.log_count("tool changed tool=frame"), tool_changes) << editor.output();
  EXPECT_EQ(differing(look(window, *frame_button), button_before), 0u) << "the Frame tool's button lit up";

  // A rectangle and a pen path drawn in the empty frame both show.
  const std::pair<float, float> blank = on_screen({330, 300});
  click(window, blank.first, blank.second);
  const std::pair<float, float> from = on_screen({400, 40});
  const std::pair<float, float> to = on_screen({480, 100});
  const ui::Rect inside{from.first + 10, from.second + 10, to.first - from.first - 20, to.second - from.second - 20};
  const auto grey = look(window, inside);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, from, to, 6); })) << editor.output();
  EXPECT_TRUE(changes(window, inside, grey)) << "the drawn rectangle does not show";
  const std::pair<float, float> a = on_screen({520, 60});
  const std::pair<float, float> b = on_screen({620, 60});
  const ui::Rect along{a.first + 20, a.second - 3, b.first - a.first - 40, 7};
  const auto before_line = look(window, along);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=pen", [&] { keys(window, {"p"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
    click(window, a.first, a.second);
    click(window, b.first, b.second);
    keys(window, {"Return"});
  })) << editor.output();
  // The selection's outline off the line.
  ASSERT_TRUE(click_selects(control, window, blank, {})) << editor.output();
  EXPECT_TRUE(changes(window, along, before_line)) << "the pen path does not show";

  // Just beyond the frame's top-right corner, a drag turns it.
  const std::pair<float, float> free_part = on_screen({600, 170});
  ASSERT_TRUE(click_selects(control, window, free_part, {l.empty})) << editor.output();
  const std::pair<float, float> corner = on_screen({660, 0});
  const std::pair<float, float> beyond{corner.first + 12, corner.second - 12};
  const std::pair<float, float> centre = on_screen({510, 100});
  const std::pair<float, float> turned{centre.first + (centre.second - beyond.second),
                                       centre.second + (beyond.first - centre.first)};
  drag(window, beyond, turned, 10);
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  {
    const domain::Document now = saved();
    const domain::Node* frame = node_in(now, l.empty);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(std::abs(frame->transform.rotation.z), 0.3F) << "the frame is turned";
    EXPECT_EQ(node_in(now, l.card)->transform.translation.x, 0.0F) << "nothing under the corner moved";
  }

  // Into the card at the right square, Shift adds the left one; a drag of
  // the left one moves both.
  const std::pair<float, float> right_square = on_screen({200, 80});
  const std::pair<float, float> left_square = on_screen({60, 80});
  click(window, blank.first, blank.second);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  double_click(window, right_square.first, right_square.second);
  const auto entered_by = Clock::now() + kPatience;
  while (control.selected() != std::vector{l.right} && Clock::now() < entered_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), std::vector{l.right}) << editor.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  click(window, left_square.first, left_square.second, {"shift"});
  const auto added_by = Clock::now() + kPatience;
  while (control.selected().size() < 2 && Clock::now() < added_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), (std::vector{l.right, l.left})) << editor.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::pair<float, float> moved_to = on_screen({60, 130});
  drag(window, left_square, moved_to, 8);
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  {
    const domain::Document now = saved();
    EXPECT_NEAR(node_in(now, l.left)->transform.translation.y, 90.0F, 2.0F) << editor.output();
    EXPECT_NEAR(node_in(now, l.right)->transform.translation.y, 90.0F, 2.0F) << "both moved";
    EXPECT_EQ(node_in(now, l.left)->transform.translation.x, 20.0F);
  }

  // The right square alone (Shift takes the left one out), then its Fill
  // row's chip: the picker is drawn beside the inspector.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::pair<float, float> left_now = on_screen({60, 130});
  click(window, left_now.first, left_now.second, {"shift"});
  const auto alone_by = Clock::now() + kPatience;
  while (control.selected() != std::vector{l.right} && Clock::now() < alone_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(control.selected(), std::vector{l.right}) << editor.output();
  Mirror selected(l.document, l.scene, {l.right}, size);
  const auto [chip, notches] = selected.inspector("inspector/fill/0/paint");
  const ui::Rect column = selected.bands.inspector_rect();
  if (notches > 0) {
    const auto unscrolled = look(window, column);
    wheel(window, mid_x(column), mid_y(column), notches);
    ASSERT_TRUE(changes(window, column, unscrolled)) << "the inspector does not scroll";
    settle(window, column);
  }
  const float w = static_cast<float>(size.first);
  const float h = static_cast<float>(size.second);
  const ui::Rect beside{w - 584.0F, std::max(48.0F, chip.y - 380.0F), 300.0F,
                        std::min(h, chip.y + 420.0F) - std::max(48.0F, chip.y - 380.0F)};
  const auto before_picker = look(window, beside);
  click(window, mid_x(chip), mid_y(chip));
  ASSERT_TRUE(changes(window, beside, before_picker)) << editor.output();
  settle(window, beside);
  EXPECT_GT(differing(look(window, beside), before_picker), 20000u) << "no picker panel is drawn";
  // Its hex field takes a new colour, which the saved square keeps.
  const float anchor = selected.inspector("inspector/fill/0/swatch").first.y;
  const domain::Node* square = node_in(l.document, l.right);
  const ui::Rect hex = picker_region(renderer::widgets::colour::role::hex,
                                     square->data.get_if<domain::Path>()->fill.front(), anchor, size, l.document);
  // Return commits the field: the square's new fill is a new revision.
  const std::uint64_t before_hex = revision(control);
  retype(window, hex, "FF5533");
  ASSERT_TRUE(wait_for_revision_after(control, before_hex)) << "the hex field's colour never landed\n"
                                                            << editor.output();
  keys(window, {"Escape"});
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  {
    const domain::Document now = saved();
    const auto& fill = node_in(now, l.right)->data.get_if<domain::Path>()->fill;
    ASSERT_EQ(fill.size(), 1u);
    const auto* solid = std::get_if<domain::Paint::Solid>(&fill.front().kind);
    ASSERT_NE(solid, nullptr);
    // The typed bytes over 255, as the document stores colours.
    EXPECT_NEAR(solid->color.red, 1.0F, 1e-4F) << editor.output();
    EXPECT_NEAR(solid->color.green, 85.0F / 255.0F, 1e-4F);
    EXPECT_NEAR(solid->color.blue, 51.0F / 255.0F, 1e-4F);
  }
  // The canvas draws the square as typed, and Ctrl+Z gives it its blue
  // (#3366E6) back, which the next save keeps.
  const auto square_pixel = [&] {
    const domain::Document now = saved();
    const domain::Node* drawn = node_in(now, l.right);
    const auto at = on_screen({drawn->transform.translation.x + 40.0F, drawn->transform.translation.y + 40.0F});
    auto shot = screenshot(window);
    EXPECT_TRUE(shot.has_value());
    std::array<int, 3> rgb{};
    if (!shot) return rgb;
    const auto pixel = shot->at(static_cast<std::uint32_t>(at.first), static_cast<std::uint32_t>(at.second));
    for (std::size_t c = 0; c < 3; ++c) rgb[c] = pixel[c];
    return rgb;
  };
  const auto near = [](const std::array<int, 3>& seen, const std::array<int, 3>& want) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(seen[c] - want[c]) > 3) return false;
    }
    return true;
  };
  // What the square shows once it shows `want`, or after 30 s.
  const auto drawn_as = [&](const std::array<int, 3>& want) {
    const auto by = Clock::now() + std::chrono::seconds(30);
    std::array<int, 3> seen = square_pixel();
    while (!near(seen, want) && Clock::now() < by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      seen = square_pixel();
    }
    return seen;
  };
  const std::array<int, 3> typed{255, 85, 51};
  const std::array<int, 3> blue{51, 102, 230};
  const std::array<int, 3> recoloured = drawn_as(typed);
  EXPECT_TRUE(near(recoloured, typed)) << recoloured[0] << ", " << recoloured[1] << ", " << recoloured[2];
  keys(window, {"ctrl+z"});
  ASSERT_TRUE(save(editor, window, "loop.florn")) << editor.output();
  {
    const domain::Document now = saved();
    const auto* solid = std::get_if<domain::Paint::Solid>(&node_in(now, l.right)->data.get_if<domain::Path>()->fill.front().kind);
    ASSERT_NE(solid, nullptr);
    EXPECT_NEAR(solid->color.blue, 0.9F, 1e-4F) << "Ctrl+Z restores the square's blue";
  }
  const std::array<int, 3> restored = drawn_as(blue);
  EXPECT_TRUE(near(restored, blue)) << restored[0] << ", " << restored[1] << ", " << restored[2];

  // Ctrl+Q ends the run as its close button does.
  keys(window, {"ctrl+q"});
  EXPECT_EQ(editor.wait_exit(kPatience), 0) << editor.output();
}


// ------------------------------------------------ new shapes on a white frame

// A page holding one new white frame "Board", 240 × 160 at (x, y).
struct Board {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId board;
};
Board board_document(float x, float y) {
  Board b;
  domain::Scene page =
      domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node frame = renderer::scene_draw::new_node_owned_name("Board", domain::NodeData{domain::Frame::with_size(240, 160)});
  frame.transform.translation = {x, y, 0};
  b.board = frame.id;
  EXPECT_TRUE(page.insert(page.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max()));
  b.scene = b.document.add_scene(std::move(page));
  return b;
}

// The light grey a new closed shape is filled with.
const std::array<int, 3> kNewShapeGrey{0xD9, 0xD9, 0xD9};

// A rectangle drawn over a white frame at (300, 200), then its layer row
// dragged onto the frame's row: the rectangle becomes the frame's child
// and stays where it is drawn (the same light grey pixels), the saved
// package holding its translation in the frame's space; one Ctrl+Z puts it
// back at the top level where it was.
TEST_F(CanvasEndToEnd, ARectanglesRowDroppedOntoAFramesRowStaysWhereItIsDrawnAndOneCtrlZTakesItBack) {
  const Board b = board_document(300, 200);
  Opened run = open_fitted("adopt", "adopt.florn", b.document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const float pixel = 1.0F / run.view.zoom;
  const auto saved = [&] {
    auto opened = store()->open(at("adopt.florn"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : domain::Document::untitled();
  };

  // `r`, then a drag over the frame from (340, 240) to (420, 300).
  const std::pair<float, float> from = run.on_screen({340, 240});
  const std::pair<float, float> to = run.on_screen({420, 300});
  const ui::Rect inside{from.first + 8, from.second + 8, to.first - from.first - 16, to.second - from.second - 16};
  settle(window, inside);
  const auto white = look(window, inside);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, from, to, 6); })) << editor.output();
  ASSERT_TRUE(changes(window, inside, white)) << "the drawn rectangle does not show";
  settle(window, inside);
  EXPECT_EQ(off_colour(look(window, inside), kNewShapeGrey, 3), std::nullopt) << "the new rectangle is not light grey";

  ASSERT_TRUE(save(editor, window, "adopt.florn")) << editor.output();
  const domain::Document made = saved();
  const domain::Scene& made_scene = made.scenes().front();
  const std::vector<domain::NodeId> top = made_scene.node(made_scene.root())->children;
  ASSERT_EQ(top.size(), 2u) << editor.output();
  const domain::NodeId rectangle = top.back();
  const base::Vec3 placed = made_scene.node(rectangle)->transform.translation;
  EXPECT_NEAR(placed.x, 340.0F, pixel);
  EXPECT_NEAR(placed.y, 240.0F, pixel);

  // The rectangle's row (the topmost layer, listed first) dragged onto the
  // middle of the frame's row: into the frame.
  const Mirror shown(made, b.scene, {rectangle}, run.size);
  const ui::Rect rectangle_row = shown.row(0);
  const ui::Rect board_row = shown.row(1);
  const ui::Rect rows{rectangle_row.x, rectangle_row.y, rectangle_row.width, board_row.y + board_row.height - rectangle_row.y};
  settle(window, rows);
  const auto rows_before = look(window, rows);
  const std::uint64_t before_drop = revision(control);
  drag(window, {mid_x(rectangle_row), mid_y(rectangle_row)}, {mid_x(board_row), mid_y(board_row)}, 6);
  const auto dropped_at = wait_for_revision_after(control, before_drop);
  ASSERT_TRUE(dropped_at) << editor.output();
  ASSERT_TRUE(changes(window, rows, rows_before)) << "the layer rows do not show the new parent";
  settle(window, inside);
  EXPECT_EQ(off_colour(look(window, inside), kNewShapeGrey, 3), std::nullopt) << "the rectangle moved on the canvas";

  ASSERT_TRUE(save(editor, window, "adopt.florn")) << editor.output();
  {
    const domain::Document now = saved();
    const domain::Node& adopted = *now.scenes().front().node(rectangle);
    EXPECT_EQ(adopted.parent, b.board) << editor.output();
    EXPECT_NEAR(adopted.transform.translation.x, placed.x - 300.0F, 1e-3F);
    EXPECT_NEAR(adopted.transform.translation.y, placed.y - 200.0F, 1e-3F);
  }

  // A click on the empty canvas gives the keys back to it, then one Ctrl+Z.
  const std::pair<float, float> blank = run.on_screen({400, 185});
  ASSERT_TRUE(click_selects(control, window, blank, {})) << editor.output();
  const std::uint64_t before_undo = revision(control);
  keys(window, {"ctrl+z"});
  ASSERT_TRUE(wait_for_revision_after(control, before_undo)) << editor.output();
  ASSERT_TRUE(save(editor, window, "adopt.florn")) << editor.output();
  {
    const domain::Document now = saved();
    const domain::Scene& scene = now.scenes().front();
    EXPECT_EQ(scene.node(scene.root())->children, top) << editor.output();
    EXPECT_EQ(scene.node(rectangle)->transform.translation, placed);
  }
  settle(window, inside);
  EXPECT_EQ(off_colour(look(window, inside), kNewShapeGrey, 3), std::nullopt) << "the undone drop moved the rectangle";
  editor.kill(SIGTERM);
}

// A rectangle, an ellipse and a pen path drawn over a new white frame, by
// the keys and the mouse: the two shapes show light grey (#D9D9D9) on the
// white, the path a black line, and the saved package holds those paints.
TEST_F(CanvasEndToEnd, ShapesDrawnOnAWhiteFrameShowLightGreyAndAPenPathABlackLine) {
  const Board b = board_document(0, 0);
  Opened run = open_fitted("defaults", "defaults.florn", b.document);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto on_screen = [&](base::Vec2 canvas) { return run.on_screen(canvas); };
  // The inside of the box from `from` to `to` (canvas), `margin` pixels in.
  const auto box_within = [&](base::Vec2 from, base::Vec2 to, float margin) {
    const auto p = on_screen(from);
    const auto q = on_screen(to);
    return ui::Rect{p.first + margin, p.second + margin, q.first - p.first - 2 * margin, q.second - p.second - 2 * margin};
  };
  const ui::Rect whole = box_within({0, 0}, {240, 160}, 2);
  settle(window, whole);

  // `r` and a drag: a rectangle over the left of the frame.
  const ui::Rect rectangle = box_within({20, 20}, {100, 70}, 0);
  const ui::Rect rectangle_inside = box_within({20, 20}, {100, 70}, 6);
  const auto before_rectangle = look(window, rectangle_inside);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
    drag(window, {rectangle.x, rectangle.y}, {rectangle.x + rectangle.width, rectangle.y + rectangle.height}, 6);
  })) << editor.output();
  ASSERT_TRUE(changes(window, rectangle_inside, before_rectangle)) << "the drawn rectangle does not show";

  // `o` and a drag: an ellipse over the right of the frame.
  const ui::Rect ellipse = box_within({140, 20}, {220, 100}, 0);
  // Its middle third, well inside the curve.
  const ui::Rect ellipse_middle{ellipse.x + ellipse.width / 3, ellipse.y + ellipse.height / 3, ellipse.width / 3,
                                ellipse.height / 3};
  const auto before_ellipse = look(window, ellipse_middle);
  ASSERT_TRUE(logs_after(editor, "tool changed tool=ellipse", [&] { keys(window, {"o"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
    drag(window, {ellipse.x, ellipse.y}, {ellipse.x + ellipse.width, ellipse.y + ellipse.height}, 6);
  })) << editor.output();
  ASSERT_TRUE(changes(window, ellipse_middle, before_ellipse)) << "the drawn ellipse does not show";

  // `p`, two clicks and Return: a level line across the bottom of the
  // frame, each click waited on until the path in progress shows it.
  const std::pair<float, float> a = on_screen({30, 130});
  const std::pair<float, float> c = on_screen({210, 130});
  const ui::Rect across{mid_x(box_within({90, 120}, {150, 140}, 0)), a.second - 8.0F, 3.0F, 17.0F};
  const ui::Rect pen_area{a.first - 10.0F, a.second - 10.0F, c.first - a.first + 20.0F, 20.0F};
  ASSERT_TRUE(logs_after(editor, "tool changed tool=pen", [&] { keys(window, {"p"}); })) << editor.output();
  settle(window, pen_area);
  const auto before_first = look(window, pen_area);
  click(window, a.first, a.second);
  ASSERT_TRUE(changes(window, pen_area, before_first)) << "the first anchor does not show";
  settle(window, pen_area);
  const auto before_second = look(window, pen_area);
  click(window, c.first, c.second);
  ASSERT_TRUE(changes(window, pen_area, before_second)) << "the second anchor does not show";
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { keys(window, {"Return"}); })) << editor.output();

  // A click beside the frame lets the selection go, so that no outline
  // lies over what is sampled.
  ASSERT_TRUE(click_selects(control, window, on_screen({120, -10}), {})) << editor.output();
  settle(window, whole);
  EXPECT_EQ(off_colour(look(window, rectangle_inside), kNewShapeGrey, 3), std::nullopt) << "the rectangle's fill";
  EXPECT_EQ(off_colour(look(window, ellipse_middle), kNewShapeGrey, 3), std::nullopt) << "the ellipse's fill";
  // The line is a point wide: across it, its middle pixels are black.
  const auto line = look(window, across);
  EXPECT_GT(matching(line, {0, 0, 0}, 24), 0u) << "the pen path's stroke is not black";
  EXPECT_GT(matching(line, {255, 255, 255}, 3), 0u) << "the frame's white lies beside the line";

  ASSERT_TRUE(save(editor, window, "defaults.florn")) << editor.output();
  auto opened = store()->open(at("defaults.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  const domain::Scene& scene = opened->document.scenes().front();
  const std::vector<domain::NodeId>& top = scene.node(scene.root())->children;
  ASSERT_EQ(top.size(), 4u) << editor.output();
  const domain::Rgba grey{217.0F / 255.0F, 217.0F / 255.0F, 217.0F / 255.0F, 1.0F};
  for (std::size_t i = 1; i < 3; ++i) {
    const auto* path = scene.node(top[i])->data.get_if<domain::Path>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->fill, domain::Paint::one(grey)) << scene.node(top[i])->name;
    EXPECT_TRUE(path->strokes.empty()) << scene.node(top[i])->name;
  }
  const auto* pen = scene.node(top[3])->data.get_if<domain::Path>();
  ASSERT_NE(pen, nullptr);
  EXPECT_TRUE(pen->fill.empty());
  ASSERT_EQ(pen->strokes.size(), 1u);
  EXPECT_EQ(pen->strokes.front(), domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, 1.0F));
  editor.kill(SIGTERM);
}

// A designer's screen, in short, by mouse and keys: two white frames
// ("Welcome" with its four export settings, "Settings"); a rectangle drawn
// over Welcome shows light grey, its layer row dropped onto Welcome's row
// keeps it where it is drawn, and its fill row's picker makes it #3366FF;
// a JPEG placed with the image tool and the chooser sheet, its row dropped
// into Welcome too. Welcome's PNG, JPEG, WebP and PDF exports, published
// from the inspector, show what the canvas shows and agree pixel by pixel;
// Present shows the photo and the rectangle; Ctrl+S and Ctrl+Q; reopened
// from the welcome screen's recent list, the canvas draws them again.
TEST_F(ColourEndToEnd, ADesignersScreenIsDrawnExportedPresentedSavedQuitAndReopenedWithItsShapeAndPhoto) {
  constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
  constexpr float kWidth = 240.0F;
  constexpr float kHeight = 160.0F;
  const std::array<std::uint8_t, 3> photo{200, 40, 160};
  const std::string photo_hex = "C828A0";
  const std::vector<domain::ExportSetting> settings{{domain::ExportFormat::Png, 1.0F, ""},
                                                    {domain::ExportFormat::Jpeg, 1.0F, ""},
                                                    {domain::ExportFormat::Webp, 1.0F, ""},
                                                    {domain::ExportFormat::Pdf, 1.0F, ""}};
  const std::array<const char*, 4> extensions{"png", "jpeg", "webp", "pdf"};
  const std::string name = "screen.florn";

  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const auto add_frame = [&](const std::string& frame_name, float x, bool exported) {
    domain::Frame payload = domain::Frame::with_size(kWidth, kHeight);
    payload.fill = domain::Paint::one({1.0F, 1.0F, 1.0F, 1.0F});
    domain::Node frame = renderer::scene_draw::new_node_owned_name(frame_name, domain::NodeData{std::move(payload)});
    frame.transform.translation = {x, 0.0F, 0};
    if (exported) frame.exports = settings;
    const domain::NodeId id = frame.id;
    EXPECT_TRUE(page.insert(page.root(), std::move(frame), kEnd));
    return id;
  };
  const domain::NodeId welcome = add_frame("Welcome", 0.0F, true);
  (void)add_frame("Settings", 300.0F, false);
  domain::Document prepared = domain::Document::untitled();
  const domain::SceneId scene_id = prepared.add_scene(page);
  {
    application::raster::testing::Bytes rgb;
    for (int i = 0; i < 80 * 60; ++i) rgb.insert(rgb.end(), photo.begin(), photo.end());
    const auto file = application::raster::testing::write_jpeg(80, 60, rgb);
    std::ofstream(root() / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  Opened run = open_fitted("screen", name, prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto saved = [&] {
    if (!save(editor, window, name)) ADD_FAILURE() << "no save " << editor.output();
    auto opened = store()->open(at(name));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : domain::Document::untitled();
  };
  // The frame-relative box `box` of Welcome, `margin` units in.
  const auto within = [](ui::Rect box, float margin) {
    return ui::Rect{box.x + margin, box.y + margin, box.width - 2 * margin, box.height - 2 * margin};
  };
  // Waits until `box` (scene units) shows `hex` within `tolerance` on the
  // canvas, with the pointer off it; nothing then, else what it showed.
  const auto canvas_reads = [&](const Opened& on, const ui::Rect& box, const std::string& hex, int tolerance) {
    return canvas_shows(on, Probe{hex, box, hex}, tolerance, kPatience);
  };
  // A layer row dragged onto Welcome's row, as laid out for `document`
  // with `selection`; whether the document then changed.
  const auto drop_onto_welcome = [&](const domain::Document& document, const std::string& row_name,
                                     const std::vector<domain::NodeId>& selection) {
    const Mirror shown(document, scene_id, selection, run.size);
    const ui::Rect dragged = shown.row_named(row_name);
    const ui::Rect target = shown.row_named("Welcome");
    settle(window, dragged);
    const std::uint64_t before = revision(control);
    drag(window, {mid_x(dragged), mid_y(dragged)}, {mid_x(target), mid_y(target)}, 6);
    return wait_for_revision_after(control, before).has_value();
  };
  const auto parent_of = [](const domain::Document& document, const domain::NodeId& node) {
    const domain::Node* found = document.scenes().front().node(node);
    return found != nullptr ? found->parent : std::nullopt;
  };

  // A rectangle drawn over Welcome: light grey on the white.
  const ui::Rect rectangle_box{20.0F, 20.0F, 80.0F, 60.0F};
  const ui::Rect rectangle_inside = within(rectangle_box, 6.0F);
  const std::pair<float, float> from = run.on_screen({rectangle_box.x, rectangle_box.y});
  const std::pair<float, float> to =
      run.on_screen({rectangle_box.x + rectangle_box.width, rectangle_box.y + rectangle_box.height});
  ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
  ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] { drag(window, from, to, 6); })) << editor.output();
  EXPECT_EQ(canvas_reads(run, rectangle_inside, "D9D9D9", 3), std::nullopt) << "the new rectangle";
  domain::Document made = saved();
  const std::vector<domain::NodeId> top = made.scenes().front().node(made.scenes().front().root())->children;
  ASSERT_EQ(top.size(), 3u) << editor.output();
  const domain::NodeId rectangle = top.back();
  const std::string rectangle_name = made.scenes().front().node(rectangle)->name;

  // Its row dropped onto Welcome's: a child of Welcome, drawn where it was.
  ASSERT_TRUE(drop_onto_welcome(made, rectangle_name, {rectangle})) << editor.output();
  EXPECT_EQ(canvas_reads(run, rectangle_inside, "D9D9D9", 3), std::nullopt) << "the adopted rectangle";
  made = saved();
  EXPECT_EQ(parent_of(made, rectangle), welcome) << editor.output();

  // Recoloured through its fill row's picker.
  ASSERT_EQ(control.selected(), std::vector{rectangle}) << editor.output();
  const auto swatch = inspector_box(run, made, {rectangle}, "inspector/fill/0/swatch");
  ASSERT_TRUE(swatch.has_value()) << "the fill row shows";
  ASSERT_EQ(type_hex_into_picker(run, *swatch, "3366ff"), "") << editor.output();
  EXPECT_EQ(canvas_reads(run, rectangle_inside, "3366FF", 3), std::nullopt) << "the recoloured rectangle";

  // The image tool from the top bar, a click over Welcome, and the photo's
  // row of the chooser sheet that opens.
  {
    renderer::window::Bands bands;
    bands.sync(window_bands_source(made, window));
    const auto button = bands.top_bar().bounds(ui::role_id("top-bar/tool-image"));
    ASSERT_TRUE(button.has_value());
    ASSERT_TRUE(logs_after(editor, "tool changed tool=image", [&] { click(window, mid_x(*button), mid_y(*button)); }))
        << editor.output();
  }
  auto chooser = platform::RootChooser::open(
      {root().string()},
      platform::ChooserOptions{platform::ChooserOptions::Pick::Files, {"png", "jpg", "jpeg", "webp"}, "Choose image"},
      [](std::optional<std::string>) {});
  ASSERT_TRUE(chooser.has_value());
  platform::ChooserSheet sheet(std::move(*chooser), false);
  sheet.set_area(static_cast<float>(run.size.first), static_cast<float>(run.size.second));
  std::optional<std::size_t> photo_row;
  for (std::size_t i = 0; i < sheet.chooser().entries().size(); ++i) {
    if (sheet.chooser().entries()[i].name == "photo.jpg") photo_row = i;
  }
  ASSERT_TRUE(photo_row.has_value()) << "the sheet does not list the photo";
  const ui::Rect photo_entry = role_box(sheet.surface(), fmt::format("chooser/row{}", *photo_row));
  const std::pair<float, float> placed_at = run.on_screen({150.0F, 70.0F});
  click(window, placed_at.first, placed_at.second);
  ASSERT_TRUE(shows_ink(window, photo_entry)) << "no chooser sheet" << editor.output();
  const std::uint64_t before_photo = revision(control);
  click(window, mid_x(photo_entry), mid_y(photo_entry));
  ASSERT_TRUE(wait_for_revision_after(control, before_photo)) << editor.output();
  made = saved();
  std::optional<domain::NodeId> image;
  for (const auto& [id, node] : made.scenes().front().nodes()) {
    if (node->data.get_if<domain::Image>() != nullptr) image = id;
  }
  ASSERT_TRUE(image.has_value()) << editor.output();
  const domain::Node& image_node = *made.scenes().front().node(*image);
  const base::Vec3 image_at = image_node.transform.translation;
  const base::Vec2 image_size = image_node.data.get_if<domain::Image>()->size;
  const ui::Rect photo_box{image_at.x, image_at.y, image_size.x, image_size.y};
  ASSERT_GE(photo_box.x, 0.0F);
  ASSERT_LE(photo_box.x + photo_box.width, kWidth);
  ASSERT_LE(photo_box.y + photo_box.height, kHeight);
  EXPECT_EQ(canvas_reads(run, within(photo_box, 4.0F), photo_hex, 8), std::nullopt) << "the placed photo";

  // Its row dropped into Welcome as well.
  ASSERT_TRUE(drop_onto_welcome(made, image_node.name, control.selected())) << editor.output();
  made = saved();
  EXPECT_EQ(parent_of(made, *image), welcome) << editor.output();
  EXPECT_EQ(canvas_reads(run, within(photo_box, 4.0F), photo_hex, 8), std::nullopt) << "the adopted photo";

  // Welcome selected on its own white, each of its export settings
  // published from the inspector's export section.
  ASSERT_TRUE(select_cell(control, window, run.on_screen({200.0F, 145.0F}), welcome, made)) << editor.output();
  renderer::window::BandsSource source;
  source.document = &made;
  source.open_scene = scene_id;
  const std::vector<domain::NodeId> selection{welcome};
  source.selection = selection;
  source.tool = "select";
  source.width = static_cast<float>(run.size.first);
  source.height = static_cast<float>(run.size.second);
  source.export_section = renderer::window::BandExportSection{settings, {"Projects"}, 0, "", false, ""};
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const std::string path = fmt::format("welcome.{}", extensions[i]);
    SCOPED_TRACE(path);
    const auto field = wheel_inspector_to(window, source, "inspector/export/path");
    ASSERT_TRUE(field.has_value()) << "the path field shows";
    retype(window, *field, path);
    source.export_section->path = path;
    const auto button = wheel_inspector_to(window, source, fmt::format("inspector/export/{}/publish", i));
    ASSERT_TRUE(button.has_value()) << "the row's Export shows";
    const std::string answered = "inspector export answered status=Exported " + path;
    ASSERT_TRUE(logs_after(editor, answered, [&] { click(window, mid_x(*button), mid_y(*button)); }))
        << editor.output();
    source.export_section->status = "Exported " + path;
  }

  // What each export shows: the frame's white, the rectangle's blue, the
  // photo, as the canvas does; and the four agree pixel by pixel (the
  // JPEG within its own ±8), away from the edges where rasterisers differ.
  struct Region {
    std::string what;
    ui::Rect box;
    std::string hex;
  };
  const std::vector<Region> regions{{"frame", {200.0F, 130.0F, 20.0F, 15.0F}, "FFFFFF"},
                                    {"rectangle", within(rectangle_box, 6.0F), "3366FF"},
                                    {"photo", within(photo_box, 6.0F), photo_hex}};
  for (const Region& region : regions) {
    EXPECT_EQ(canvas_reads(run, region.box, region.hex, region.hex == photo_hex ? 8 : 3), std::nullopt)
        << "canvas " << region.what;
  }
  const std::filesystem::path rendered = folder_ / "welcome-pdf";
  ASSERT_EQ(florn::app::testing::run({"pdftoppm", "-r", "72", "-png", "-singlefile",
                                      (root() / "welcome.pdf").string(), rendered.string()}),
            0);
  struct Picture {
    std::string what;
    std::optional<application::images::DecodedImage> image;
    int tolerance;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"png", decoded_file(root() / "welcome.png"), 3});
  pictures.push_back({"jpeg", decoded_file(root() / "welcome.jpeg"), 8});
  pictures.push_back({"webp", decoded_file(root() / "welcome.webp"), 3});
  pictures.push_back({"pdf by poppler", decoded_file(rendered.string() + ".png"), 3});
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.what);
    ASSERT_TRUE(picture.image.has_value());
    ASSERT_EQ(picture.image->width(), static_cast<std::uint32_t>(kWidth));
    ASSERT_EQ(picture.image->height(), static_cast<std::uint32_t>(kHeight));
    for (const Region& region : regions) {
      const int tolerance = std::max(picture.tolerance, region.hex == photo_hex ? 8 : 3);
      const auto pixels = image_pixels(*picture.image, static_cast<int>(region.box.x), static_cast<int>(region.box.y),
                                       static_cast<int>(region.box.width), static_cast<int>(region.box.height));
      EXPECT_EQ(off_colour(pixels, hex_bytes(region.hex), tolerance), std::nullopt) << region.what;
    }
  }
  // Pixels on an edge of the PNG (a neighbour, diagonals too, of another
  // colour) are where rasterisers may cover a fraction differently; a JPEG
  // softens the whole 16 × 16 block (its colour is kept at half size) an
  // edge runs through.
  const auto& reference = *pictures.front().image;
  const int w = static_cast<int>(reference.width());
  const int h = static_cast<int>(reference.height());
  const auto at = [](const application::images::DecodedImage& picture, int x, int y) {
    return image_pixels(picture, x, y, 1, 1).front();
  };
  std::vector<bool> edge(static_cast<std::size_t>(w * h), false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h &&
              at(reference, x + dx, y + dy) != at(reference, x, y)) {
            edge[static_cast<std::size_t>(y * w + x)] = true;
          }
        }
      }
    }
  }
  const auto block_has_edge = [&](int x, int y) {
    for (int by = y / 16 * 16; by < std::min(h, y / 16 * 16 + 16); ++by) {
      for (int bx = x / 16 * 16; bx < std::min(w, x / 16 * 16 + 16); ++bx) {
        if (edge[static_cast<std::size_t>(by * w + bx)]) return true;
      }
    }
    return false;
  };
  for (std::size_t p = 1; p < pictures.size(); ++p) {
    SCOPED_TRACE(pictures[p].what);
    const auto& other = *pictures[p].image;
    const bool blocky = pictures[p].what == "jpeg";
    std::size_t compared = 0;
    std::size_t off = 0;
    std::string first;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (blocky ? block_has_edge(x, y) : edge[static_cast<std::size_t>(y * w + x)]) continue;
        ++compared;
        const auto a = at(reference, x, y);
        const auto b = at(other, x, y);
        for (std::size_t c = 0; c < 3; ++c) {
          if (std::abs(int(a[c]) - int(b[c])) > pictures[p].tolerance) {
            if (off++ == 0) {
              first = fmt::format("({}, {}): {:02X}{:02X}{:02X} against {:02X}{:02X}{:02X}", x, y, b[0], b[1], b[2],
                                  a[0], a[1], a[2]);
            }
            break;
          }
        }
      }
    }
    EXPECT_GT(compared, static_cast<std::size_t>(w * h / 2)) << "too few pixels compared";
    EXPECT_EQ(off, 0u) << "pixels apart from the PNG, the first at " << first;
  }

  // Present, from the top bar: the playing screen shows the photo and the
  // rectangle; Escape closes it.
  {
    renderer::window::Bands bands;
    bands.sync(window_bands_source(made, window));
    const auto button = bands.top_bar().bounds(ui::role_id("top-bar/present"));
    ASSERT_TRUE(button.has_value());
    settle(window, *button);
    click(window, mid_x(*button), mid_y(*button));
  }
  const std::uint64_t present = editor.window_named("Present");
  ASSERT_NE(present, 0u) << editor.output();
  const auto [present_width, present_height] = window_size(present);
  const ui::Rect everything{0.0F, 0.0F, static_cast<float>(present_width), static_cast<float>(present_height)};
  std::size_t photo_pixels = 0;
  std::size_t blue_pixels = 0;
  const auto presented_by = Clock::now() + kPatience;
  while (Clock::now() < presented_by) {
    const auto seen = look(present, everything);
    photo_pixels = matching(seen, hex_bytes(photo_hex), 8);
    blue_pixels = matching(seen, hex_bytes("3366FF"), 3);
    if (photo_pixels >= 2000 && blue_pixels >= 2000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_GE(photo_pixels, 2000u) << "Present does not show the photo" << editor.output();
  EXPECT_GE(blue_pixels, 2000u) << "Present does not show the rectangle" << editor.output();
  keys(present, {"Escape"});
  const auto closed_by = Clock::now() + kPatience;
  while (editor.window_named("Present", std::chrono::milliseconds(300)) != 0 && Clock::now() < closed_by) {
  }
  ASSERT_EQ(editor.window_named("Present", std::chrono::milliseconds(300)), 0u) << editor.output();

  // Ctrl+S, Ctrl+Q.
  ASSERT_TRUE(save(editor, window, name)) << editor.output();
  run.control.reset();
  keys(window, {"ctrl+q"});
  ASSERT_EQ(editor.wait_exit(kPatience), 0) << editor.output();

  // Reopened from the recent list and fitted with Shift+1: drawn again.
  auto [again, again_window] = open_from_recents("screen-again", name);
  ASSERT_NE(again_window, 0u) << again->output();
  Opened reopened;
  reopened.window = again_window;
  reopened.size = window_size(again_window);
  const domain::MaybeOwnedScene drawn = made.drawn(made.scenes().front(), domain::Overrides{});
  const auto bounds = renderer::scene_draw::subtree_world_bounds(*drawn, drawn->root());
  ASSERT_TRUE(bounds.has_value());
  reopened.view = renderer::camera::Camera2d{
      {0, 0}, {static_cast<float>(reopened.size.first), static_cast<float>(reopened.size.second)}, 1.0F};
  reopened.view = renderer::window::fitted_camera(reopened.view, *bounds,
                                                  shell::PhysicalSize{reopened.size.first, reopened.size.second}, 1.0, true);
  keys(again_window, {"shift+1"});
  for (const Region& region : regions) {
    EXPECT_EQ(canvas_reads(reopened, region.box, region.hex, region.hex == photo_hex ? 8 : 3), std::nullopt)
        << "reopened " << region.what << again->output();
  }
  again->kill(SIGTERM);
}

// A person pans with Space held and zooms with Ctrl and the wheel over a
// 2 000-node page of cards (text, rounded corners, drop shadows, stars):
// the pan inside what the last list holds draws from that list, collecting
// nothing, and each view is what a fresh redraw of it draws (Ctrl+' twice
// turns the pixel grid on and off, which collects the page again without
// changing what this zoom shows).
TEST_F(CanvasEndToEnd, APanAndAZoomOverATwoThousandNodePageShowWhatAFreshRedrawOfTheirViewShows) {
  (void)save_design_page_package("cards.florn", 2000, false);
  auto editor = launch("pan-zoom", {"FLORN_LOG=debug"});
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status opened = open_package(control, *editor, "cards.florn");
  ASSERT_GT(opened.frames, 0u) << editor->output();
  const std::uint64_t window = editor->window();
  const auto [width, height] = window_size(window);
  // Between the left panel and the inspector, below the top bar.
  const ui::Rect canvas{280.0F, 48.0F, static_cast<float>(width) - 560.0F, static_cast<float>(height) - 48.0F};
  const std::string collected = "canvas list collected";
  // Collections for the view or the content, not those a low-memory
  // warning from the system asks for by dropping what is kept.
  const auto collected_for_view = [&] {
    return editor->log_count(collected) - editor->log_count("reason=memory pressure");
  };
  ASSERT_TRUE(editor->wait_for_log(collected)) << editor->output();
  settle(window, canvas);

  // Waits until the status reads a view other than `before`'s, then takes
  // the pointer off the canvas to the foot of the left panel, so that no
  // hover outline lies over what is compared.
  const auto view_moved = [&](const protocol::Status& before) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      const protocol::Status now = status_of(control);
      if (now.zoom != before.zoom || now.target != before.target) {
        move(window, 140.0F, static_cast<float>(height) - 12.0F);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };

  // Space held and a drag of 24 × 16 points from the middle of the canvas,
  // well inside the margin the collected list holds round the view.
  const std::pair<float, float> middle{mid_x(canvas), mid_y(canvas)};
  const protocol::Status before_pan = status_of(control);
  const std::size_t before_pan_lists = collected_for_view();
  drag(window, middle, {middle.first - 24.0F, middle.second - 16.0F}, 4, {}, {"space"});
  ASSERT_TRUE(view_moved(before_pan)) << "the pan moved nothing";
  settle(window, canvas);
  const auto panned = look(window, canvas);
  EXPECT_EQ(collected_for_view(), before_pan_lists) << "the pan collected the page again\n" << editor->output();
  EXPECT_EQ(differing(panned, fresh_redraw(*editor, window, canvas), 2), 0u)
      << "the panned view differs from a fresh redraw of it";

  // Ctrl and one notch of the wheel up: a zoom in about the pointer.
  const protocol::Status before_zoom = status_of(control);
  wheel(window, middle.first, middle.second, -1, {"ctrl"});
  ASSERT_TRUE(view_moved(before_zoom)) << "the wheel zoomed nothing";
  settle(window, canvas);
  const auto zoomed = look(window, canvas);
  EXPECT_GT(status_of(control).zoom, before_zoom.zoom);
  EXPECT_EQ(differing(zoomed, fresh_redraw(*editor, window, canvas), 2), 0u)
      << "the zoomed view differs from a fresh redraw of it";
}

// A person picks five cards spread over a fitted page of cards (rounded
// corners, drop shadows, clipped text, stars) with a click and four
// Shift+clicks on their bare ground, and drags them in twelve small steps
// of the pointer, one press and one release: each step redraws only where
// the cards were and are. Once the pointer is off the canvas the view, the
// five still picked, is what a fresh redraw of it draws, and Ctrl+S saves
// the five moved alike.
TEST_F(CanvasEndToEnd, SpreadCardsDraggedInSmallStepsShowWhatAFreshRedrawOfTheirViewShows) {
  const std::string name = "spread.florn";
  const domain::Document prepared = save_design_page_package(name, 300, false);
  Opened run = open_fitted("spread-drag", name, prepared, {"FLORN_LOG=debug"});
  ASSERT_NE(run.window, 0u) << run.editor->output();
  const EditorProcess& editor = *run.editor;
  const std::uint64_t window = run.window;
  const auto [width, height] = run.size;
  const ui::Rect canvas{280.0F, 48.0F, static_cast<float>(width) - 560.0F, static_cast<float>(height) - 48.0F};
  ASSERT_TRUE(editor.wait_for_log("canvas list collected")) << editor.output();
  settle(window, canvas);

  // Seventy-five cards of four nodes (no photographs) in rows of eight:
  // both ends of the first row, one in the middle, the second and sixth of
  // the row above the last (the controls floating over the foot of the
  // canvas take the clicks there). Each is picked where no child lies, 60
  // and 200 units into it.
  const domain::Scene& page = prepared.scenes().front();
  const std::vector<domain::NodeId>& cards = page.node(page.root())->children;
  ASSERT_EQ(cards.size(), 75u);
  std::vector<domain::NodeId> picked;
  const auto bare = [&](const domain::NodeId& card) {
    const base::Vec3 at = page.node(card)->transform.translation;
    return run.on_screen({at.x + 60.0F, at.y + 200.0F});
  };
  const auto sorted = [](std::vector<domain::NodeId> ids) {
    std::ranges::sort(ids, [](const domain::NodeId& a, const domain::NodeId& b) { return a.bytes() < b.bytes(); });
    return ids;
  };
  for (const std::size_t k : {0U, 7U, 27U, 65U, 69U}) {
    picked.push_back(cards[k]);
    const auto [x, y] = bare(cards[k]);
    if (picked.size() == 1) {
      click(window, x, y);
    } else {
      click(window, x, y, {"shift"});
    }
    const auto deadline = Clock::now() + kPatience;
    while (sorted(run.control->selected()) != sorted(picked) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(sorted(run.control->selected()), sorted(picked)) << "card " << k << " was not picked\n"
                                                               << editor.output();
  }
  move(window, 140.0F, static_cast<float>(height) - 12.0F);
  settle(window, canvas);
  const auto before = look(window, canvas);

  // Twelve steps of three points right and two down from the middle card.
  const std::pair<float, float> from = bare(cards[27]);
  drag(window, from, {from.first + 36.0F, from.second + 24.0F}, 12);
  move(window, 140.0F, static_cast<float>(height) - 12.0F);
  ASSERT_TRUE(changes(window, canvas, before)) << "the drag moved nothing on the screen\n" << editor.output();
  settle(window, canvas);
  const auto dragged = look(window, canvas);
  EXPECT_EQ(differing(dragged, fresh_redraw(editor, window, canvas), 2), 0u)
      << "the dragged view differs from a fresh redraw of it";

  ASSERT_TRUE(save(editor, window, name)) << editor.output();
  auto saved = store()->open(at(name));
  ASSERT_TRUE(saved.has_value());
  const domain::Scene& after = saved->document.scenes().front();
  const base::Vec3 moved = after.node(cards[27])->transform.translation - page.node(cards[27])->transform.translation;
  EXPECT_GT(moved.x, 0.0F);
  EXPECT_GT(moved.y, 0.0F);
  for (const domain::NodeId& card : picked) {
    const base::Vec3 by = after.node(card)->transform.translation - page.node(card)->transform.translation;
    EXPECT_NEAR(by.x, moved.x, 0.01F) << "a picked card moved otherwise than the one dragged";
    EXPECT_NEAR(by.y, moved.y, 0.01F) << "a picked card moved otherwise than the one dragged";
  }
  EXPECT_EQ(after.node(cards[1])->transform.translation, page.node(cards[1])->transform.translation)
      << "a card not picked moved";
}

// Room on the screen for the whole Present window (1200 × 1000) beside a
// desktop screen's dashboard.
class DashboardEndToEnd : public ColourEndToEnd {
 protected:
  DashboardEndToEnd() { use_screen("1600x1200x24"); }
};

// A designer's dashboard, in short, by mouse and keys: a 1440 × 1024
// screen with a dark sidebar whose three icons sit anywhere, four corner
// squares, a card and a header frame holding a title. The sidebar clicked
// and Shift+A lays its icons out from its corner, its Direction menu puts
// them in a column; the card
// double-clicked, a style name typed and "From selection" clicked, Ctrl+D
// and a drag make a second card bound to the same style; the title, two
// frames deep, double-clicked into and typed in; the screen's layer row
// clicked, R and a drag draw a rectangle in it; its PNG, published from
// the inspector, shows what the canvas shows; Present, fitted from its
// bar, shows the screen's four corners; the saved package holds it all.
TEST_F(DashboardEndToEnd, ADashboardIsLaidOutStyledTypedDrawnExportedAndPresentedFitted) {
  constexpr auto kEnd = std::numeric_limits<std::uint64_t>::max();
  const std::string name = "dashboard.florn";
  const std::string dark = "1F2937";
  const std::string icon_grey = "9CA3AF";
  const std::string card_blue = "C7D2FE";
  const std::string header_grey = "F3F4F6";
  const auto frame_node = [](const std::string& node_name, ui::Rect box, const std::string& hex) {
    domain::Frame payload = domain::Frame::with_size(box.width, box.height);
    payload.fill = domain::Paint::one(hex_colour(hex));
    domain::Node node = renderer::scene_draw::new_node_owned_name(node_name, domain::NodeData{std::move(payload)});
    node.transform.translation = {box.x, box.y, 0.0F};
    return node;
  };
  domain::Scene page = domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node screen_node = frame_node("Dashboard", {0, 0, 1440, 1024}, "FFFFFF");
  screen_node.exports = {domain::ExportSetting{domain::ExportFormat::Png, 1.0F, ""}};
  const domain::NodeId screen = screen_node.id;
  ASSERT_TRUE(page.insert(page.root(), std::move(screen_node), kEnd));
  domain::Node sidebar_node = frame_node("Sidebar", {0, 100, 240, 824}, dark);
  const domain::NodeId sidebar = sidebar_node.id;
  ASSERT_TRUE(page.insert(screen, std::move(sidebar_node), kEnd));
  // The icons, frame-relative, where no layout would put them.
  const std::array<base::Vec2, 3> scattered{{{100, 300}, {40, 500}, {160, 700}}};
  std::vector<domain::NodeId> icons;
  for (std::size_t i = 0; i < scattered.size(); ++i) {
    domain::Node icon = frame_node(fmt::format("Icon {}", i), {scattered[i].x, scattered[i].y, 40, 40}, icon_grey);
    icons.push_back(icon.id);
    ASSERT_TRUE(page.insert(sidebar, std::move(icon), kEnd));
  }
  const ui::Rect card_box{320, 80, 240, 160};
  domain::Node card_node = frame_node("Card", card_box, card_blue);
  const domain::NodeId card = card_node.id;
  ASSERT_TRUE(page.insert(screen, std::move(card_node), kEnd));
  const ui::Rect header_box{320, 400, 600, 200};
  domain::Node header_node = frame_node("Header", header_box, header_grey);
  const domain::NodeId header = header_node.id;
  ASSERT_TRUE(page.insert(screen, std::move(header_node), kEnd));
  domain::Node title_node =
      renderer::scene_draw::new_node_owned_name("Title", renderer::scene_draw::single_span_text("Title", "Inter", 64));
  title_node.transform.translation = {40.0F, 40.0F, 0.0F};
  const domain::NodeId title = title_node.id;
  ASSERT_TRUE(page.insert(header, std::move(title_node), kEnd));
  const std::array<std::pair<std::string, base::Vec2>, 4> corners{
      {{"FF0000", {0, 0}}, {"00FF00", {1340, 0}}, {"0000FF", {0, 924}}, {"FFFF00", {1340, 924}}}};
  for (const auto& [hex, place] : corners) {
    ASSERT_TRUE(page.insert(screen, frame_node("Corner", {place.x, place.y, 100, 100}, hex), kEnd));
  }
  domain::Document prepared = domain::Document::untitled();
  const domain::SceneId scene_id = prepared.add_scene(page);

  Opened run = open_fitted("dashboard", name, prepared);
  ASSERT_NE(run.window, 0u) << (run.editor ? run.editor->output() : "no run");
  EditorProcess& editor = *run.editor;
  Control& control = *run.control;
  const std::uint64_t window = run.window;
  const auto saved = [&] {
    if (!save(editor, window, name)) ADD_FAILURE() << "no save " << editor.output();
    auto opened = store()->open(at(name));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : domain::Document::untitled();
  };
  const auto within = [](ui::Rect box, float margin) {
    return ui::Rect{box.x + margin, box.y + margin, box.width - 2 * margin, box.height - 2 * margin};
  };
  // Waits until `box` (scene units) shows `hex` on the canvas; nothing
  // then, else what it showed.
  const auto canvas_reads = [&](const ui::Rect& box, const std::string& hex) {
    return canvas_shows(run, Probe{hex, box, hex}, 3, kPatience);
  };
  const auto node_of = [](const domain::Document& document, const domain::NodeId& id) {
    return document.scenes().front().node(id);
  };

  // The sidebar clicked on its dark below the icons, then Shift+A: the
  // icons side by side from its top-left corner.
  ASSERT_TRUE(select_cell(control, window, run.on_screen({120.0F, 880.0F}), sidebar, prepared)) << editor.output();
  {
    const std::uint64_t before = revision(control);
    keys(window, {"shift+a"});
    ASSERT_TRUE(wait_for_revision_after(control, before)) << "Shift+A laid nothing out" << editor.output();
  }
  EXPECT_EQ(canvas_reads(within({0, 100, 40, 40}, 6), icon_grey), std::nullopt) << "the first icon in its corner";
  EXPECT_EQ(canvas_reads(within({scattered[0].x, 100 + scattered[0].y, 40, 40}, 6), dark), std::nullopt)
      << "the first icon's old place";
  // Its Direction field, wheeled into view, opens its menu on the first
  // choice: Down and Return choose "vertical", and the icons stand in a
  // column.
  {
    const domain::Document laid = saved();
    renderer::window::BandsSource shown;
    shown.document = &laid;
    shown.open_scene = scene_id;
    const std::vector<domain::NodeId> picked{sidebar};
    shown.selection = picked;
    shown.tool = "select";
    shown.width = static_cast<float>(run.size.first);
    shown.height = static_cast<float>(run.size.second);
    const auto field = wheel_inspector_to(window, shown, "inspector/auto-layout/direction/value");
    ASSERT_TRUE(field.has_value()) << "no Direction field shows";
    const ui::Rect whole{0.0F, 0.0F, shown.width, shown.height};
    settle(window, *field);
    const auto before_menu = look(window, whole);
    click(window, mid_x(*field), mid_y(*field));
    ASSERT_TRUE(changes(window, whole, before_menu)) << "no direction menu" << editor.output();
    settle(window, whole);
    const std::uint64_t before = revision(control);
    keys(window, {"Down"});
    keys(window, {"Return"});
    ASSERT_TRUE(wait_for_revision_after(control, before)) << "no direction chosen" << editor.output();
  }
  EXPECT_EQ(canvas_reads(within({0, 140, 40, 40}, 6), icon_grey), std::nullopt) << "the second icon below the first";
  EXPECT_EQ(canvas_reads(within({40, 100, 40, 40}, 6), dark), std::nullopt) << "nothing beside the first icon";

  // The card double-clicked (it is inside the screen), a style name typed
  // and one click on "From selection".
  ASSERT_TRUE(select_cell(control, window, run.on_screen({mid_x(card_box), mid_y(card_box)}), card, prepared))
      << editor.output();
  {
    renderer::window::BandsSource chosen;
    chosen.document = &prepared;
    chosen.open_scene = scene_id;
    const std::vector<domain::NodeId> picked{card};
    chosen.selection = picked;
    chosen.tool = "select";
    chosen.width = static_cast<float>(run.size.first);
    chosen.height = static_cast<float>(run.size.second);
    int notches = 0;
    const auto create = wheel_inspector_to(window, chosen, "inspector/styles/color/create", &notches);
    ASSERT_TRUE(create.has_value()) << "no From selection shows";
    const auto name_field = LiveEditor::inspector_box(chosen, notches, "inspector/styles/name");
    ASSERT_TRUE(name_field.has_value()) << "no style name field shows";
    const ui::Rect field = *name_field;
    settle(window, field);
    click(window, mid_x(field), mid_y(field));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type(window, "Card");
    const std::uint64_t typed = revision(control);
    click(window, mid_x(*create), mid_y(*create));
    ASSERT_TRUE(wait_for_revision_after(control, typed)) << "From selection made no style" << editor.output();
  }
  // Ctrl+D makes the second card in place; a drag takes it 300 to the right.
  {
    const std::uint64_t before = revision(control);
    keys(window, {"ctrl+d"});
    ASSERT_TRUE(wait_for_revision_after(control, before)) << "Ctrl+D made no card" << editor.output();
    const auto deadline = Clock::now() + kPatience;
    while (control.selected() == std::vector{card} && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(control.selected().size(), 1u) << editor.output();
    ASSERT_NE(control.selected(), std::vector{card}) << "the copy is not selected" << editor.output();
    const std::uint64_t placed = revision(control);
    drag(window, run.on_screen({mid_x(card_box), mid_y(card_box)}), run.on_screen({mid_x(card_box) + 300.0F, mid_y(card_box)}),
         8);
    ASSERT_TRUE(wait_for_revision_after(control, placed)) << "the drag moved nothing" << editor.output();
  }
  const domain::NodeId copy = control.selected().front();
  const ui::Rect copy_box{card_box.x + 300.0F, card_box.y, card_box.width, card_box.height};
  EXPECT_EQ(canvas_reads(within(card_box, 6), card_blue), std::nullopt) << "the first card";
  EXPECT_EQ(canvas_reads(within(copy_box, 6), card_blue), std::nullopt) << "the second card";

  // The title, inside the header inside the screen: double clicks go one
  // frame deeper each until its text entry begins; "!" typed, Escape.
  {
    const auto bounds = renderer::scene_draw::subtree_world_bounds(prepared.scenes().front(), title);
    ASSERT_TRUE(bounds.has_value());
    const std::pair<float, float> middle =
        run.on_screen({(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F});
    const std::string began = "text entry began";
    const std::size_t entries = editor.log_count(began);
    for (int depth = 0; depth < 3 && editor.log_count(began) == entries; ++depth) {
      const std::vector<domain::NodeId> before = control.selected();
      settle(window, {middle.first - 16.0F, middle.second - 8.0F, 32.0F, 16.0F});
      double_click(window, middle.first, middle.second);
      // What the double click did: a deeper node selected, or the entry.
      const auto deadline = Clock::now() + kPatience;
      while (editor.log_count(began) == entries && control.selected() == before && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    ASSERT_GT(editor.log_count(began), entries) << "no text entry began" << editor.output();
    type(window, "!");
    keys(window, {"Escape"});
  }

  // The screen's layer row clicked, R, and a drag over its white: a
  // rectangle is drawn in it.
  const ui::Rect drawn_box{1000, 400, 240, 200};
  {
    const domain::Document current = saved();
    EXPECT_EQ(node_of(current, title)->data.get_if<domain::Text>()->content(), "Title!") << editor.output();
    const Mirror shown(current, scene_id, control.selected(), run.size);
    const ui::Rect row = shown.row_named("Dashboard");
    settle(window, row);
    ASSERT_TRUE(click_selects(control, window, {mid_x(row), mid_y(row)}, {screen})) << editor.output();
    // The row keeps the keys until Escape gives them back to the canvas.
    keys(window, {"Escape"});
    ASSERT_TRUE(logs_after(editor, "tool changed tool=rectangle", [&] { keys(window, {"r"}); })) << editor.output();
    ASSERT_TRUE(logs_after(editor, "tool changed tool=select", [&] {
      drag(window, run.on_screen({drawn_box.x, drawn_box.y}),
           run.on_screen({drawn_box.x + drawn_box.width, drawn_box.y + drawn_box.height}), 6);
    })) << editor.output();
  }
  EXPECT_EQ(canvas_reads(within(drawn_box, 6), "D9D9D9"), std::nullopt) << "the drawn rectangle";

  // The saved package: the sidebar's layout, the two cards on one style,
  // the rectangle in the screen.
  domain::Document made = saved();
  {
    const auto* laid = node_of(made, sidebar)->data.get_if<domain::Frame>();
    ASSERT_NE(laid, nullptr);
    ASSERT_TRUE(laid->auto_layout.has_value()) << "the sidebar has no auto layout";
    EXPECT_EQ(laid->auto_layout->direction, domain::LayoutDirection::Vertical);
    EXPECT_EQ(node_of(made, sidebar)->children, icons) << "the icons in their order";
    const domain::Node* first = node_of(made, card);
    const domain::Node* second = node_of(made, copy);
    ASSERT_NE(second, nullptr);
    const auto style = first->styles.get(domain::StyleKind::Color);
    ASSERT_TRUE(style.has_value()) << "the card is bound to no style";
    EXPECT_EQ(second->styles.get(domain::StyleKind::Color), style) << "the second card's style";
    const domain::Style* bound = made.styles().find(*style);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->name, "Card");
    EXPECT_EQ(second->parent, std::optional{screen});
    EXPECT_EQ(second->transform.translation.x, card_box.x + 300.0F);
    const std::vector<domain::NodeId>& inside = node_of(made, screen)->children;
    EXPECT_EQ(inside.size(), 8u) << "sidebar, cards, header and corners";
    EXPECT_EQ(control.selected().size(), 1u);
    const domain::Node* rectangle = control.selected().empty() ? nullptr : node_of(made, control.selected().front());
    ASSERT_NE(rectangle, nullptr);
    // Drawn over the screen, it lies on the page above it.
    EXPECT_EQ(rectangle->parent, std::optional{made.scenes().front().root()}) << editor.output();
    EXPECT_EQ(rectangle->data.get_if<domain::Frame>(), nullptr) << "a rectangle, not a frame";
  }

  // The screen's PNG, published from its inspector once its row is
  // clicked, shows what the canvas shows.
  {
    const Mirror shown(made, scene_id, control.selected(), run.size);
    const ui::Rect row = shown.row_named("Dashboard");
    ASSERT_TRUE(click_selects(control, window, {mid_x(row), mid_y(row)}, {screen})) << editor.output();
  }
  renderer::window::BandsSource source;
  source.document = &made;
  source.open_scene = scene_id;
  const std::vector<domain::NodeId> selection{screen};
  source.selection = selection;
  source.tool = "select";
  source.width = static_cast<float>(run.size.first);
  source.height = static_cast<float>(run.size.second);
  source.export_section = renderer::window::BandExportSection{
      {domain::ExportSetting{domain::ExportFormat::Png, 1.0F, ""}}, {"Projects"}, 0, "", false, ""};
  {
    const auto field = wheel_inspector_to(window, source, "inspector/export/path");
    ASSERT_TRUE(field.has_value()) << "the path field shows";
    retype(window, *field, "dashboard.png");
    source.export_section->path = "dashboard.png";
    const auto button = wheel_inspector_to(window, source, "inspector/export/0/publish");
    ASSERT_TRUE(button.has_value()) << "the row's Export shows";
    ASSERT_TRUE(logs_after(editor, "inspector export answered status=Exported dashboard.png",
                           [&] { click(window, mid_x(*button), mid_y(*button)); }))
        << editor.output();
  }
  struct Region {
    std::string what;
    ui::Rect box;
    std::string hex;
  };
  const std::vector<Region> regions{{"screen", {1000, 700, 200, 150}, "FFFFFF"},
                                    {"sidebar", {160, 800, 60, 60}, dark},
                                    {"second icon", within({0, 140, 40, 40}, 6), icon_grey},
                                    {"third icon", within({0, 180, 40, 40}, 6), icon_grey},
                                    {"card", within(card_box, 6), card_blue},
                                    {"second card", within(copy_box, 6), card_blue},
                                    {"header", {header_box.x + 400, header_box.y + 120, 160, 60}, header_grey},
                                    {"top-left corner", within({0, 0, 100, 100}, 25), "FF0000"},
                                    {"bottom-right corner", within({1340, 924, 100, 100}, 25), "FFFF00"}};
  const auto png = decoded_file(root() / "dashboard.png");
  ASSERT_TRUE(png.has_value()) << "no PNG";
  ASSERT_EQ(png->width(), 1440u);
  ASSERT_EQ(png->height(), 1024u);
  for (const Region& region : regions) {
    SCOPED_TRACE(region.what);
    EXPECT_EQ(canvas_reads(region.box, region.hex), std::nullopt) << "canvas";
    const auto pixels = image_pixels(*png, static_cast<int>(region.box.x), static_cast<int>(region.box.y),
                                     static_cast<int>(region.box.width), static_cast<int>(region.box.height));
    EXPECT_EQ(off_colour(pixels, hex_bytes(region.hex), 3), std::nullopt) << "PNG";
  }

  // Present from the top bar, fitted from its bar's fit button: the four
  // corner squares show inside its window.
  {
    renderer::window::Bands bands;
    bands.sync(window_bands_source(made, window));
    const auto button = bands.top_bar().bounds(ui::role_id("top-bar/present"));
    ASSERT_TRUE(button.has_value());
    settle(window, *button);
    click(window, mid_x(*button), mid_y(*button));
  }
  const std::uint64_t present = editor.window_named("Present");
  ASSERT_NE(present, 0u) << editor.output();
  const auto [present_width, present_height] = window_size(present);
  ASSERT_LT(present_width, 1440u) << "the window holds the screen at 100 % already";
  const ui::Rect everything{0.0F, 0.0F, static_cast<float>(present_width), static_cast<float>(present_height)};
  const auto corners_seen = [&] {
    const auto seen = look(present, everything);
    std::array<std::size_t, 4> counts{};
    for (std::size_t i = 0; i < corners.size(); ++i) counts[i] = matching(seen, hex_bytes(corners[i].first), 8);
    return counts;
  };
  const auto shows_screen = [&] { return matching(look(present, everything), hex_bytes(card_blue), 8) >= 2000; };
  const auto opened_by = Clock::now() + kPatience;
  while (!shows_screen() && Clock::now() < opened_by) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(shows_screen()) << "Present does not show the screen" << editor.output();
  settle(present, ui::Rect{0, 48, everything.width, everything.height - 48});
  // The fit button, fourth of the bar's controls: x W − 76 to W − 44, y 8 to 40.
  click(present, everything.width - 60.0F, 24.0F);
  const auto all_seen = [&] {
    return std::ranges::all_of(corners_seen(), [](std::size_t n) { return n >= 3000; });
  };
  const auto fitted_by = Clock::now() + kPatience;
  while (!all_seen() && Clock::now() < fitted_by) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::array<std::size_t, 4> fitted = corners_seen();
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    // A 100-unit square at the fitted zoom (about 0.81) covers some 6500 pixels.
    EXPECT_GE(fitted[i], 3000u) << "corner " << i << " is not inside the fitted window" << editor.output();
  }
  keys(present, {"Escape"});
  editor.kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
