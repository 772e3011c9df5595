/*
 * Runs path point editing and layer reorder on a real EditorWindow and checks the geometry, the
 * point session, the open gesture and the undo history after each action. Every test builds its
 * own EditingWindow, which makes the page and keeps the ids of its nodes. A drag is set up by
 * hand: enter point editing, open a gesture, then store a pending press in the session. That order
 * matters, because storing the press needs a session that is already open.
 */
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/editor_areas.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::EditorWindow;
using renderer::window::path_edit::PathEditPress;
using renderer::window::path_edit::PointRef;

// The largest index, given to insert to put a node after its siblings.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// An open line of four points, numbered 0 to 3. Inside the group at (100, 50), point 2 at (20, 10)
// lies at (120, 60) in the scene.
std::vector<domain::Subpath> zigzag() {
  const std::vector<base::Vec2> points = {{0, 0}, {10, 0}, {20, 10}, {30, 0}};
  return {domain::Subpath::polyline(points, false)};
}

// A window over one page: a group at (100, 50) holding a path and a note
// frame after it.
struct EditingWindow {
  EditingWindow() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node group = renderer::scene_draw::new_node_owned_name("Group", domain::NodeData{domain::Group{}});
    group.transform.translation = {100, 50, 0};
    // Each id is copied before its node is moved into the scene, since the moved-from node must
    // not be read afterwards.
    parent = group.id;
    (void)scene.insert(scene.root(), std::move(group), kEnd);
    domain::Path payload;
    payload.subpaths = zigzag();
    domain::Node path_node = renderer::scene_draw::new_node_owned_name("Path", domain::NodeData{payload});
    path = path_node.id;
    (void)scene.insert(parent, std::move(path_node), kEnd);
    domain::Node other_node =
        renderer::scene_draw::new_node_owned_name("Card", domain::NodeData{domain::Frame::with_size(20, 20)});
    other = other_node.id;
    (void)scene.insert(parent, std::move(other_node), kEnd);
    page = scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(std::move(scene));
    // The document is complete before the window takes it, so building the page leaves no undo
    // steps for the tests to count.
    window = EditorWindow::create(renderer::window::WindowConfig{}, std::move(document));
  }

  // The id must be on the page, as a missing node is not tested for. Read the node again after an
  // edit instead of keeping the reference.
  const domain::Node& node(const domain::NodeId& id) const {
    return *window->context().session.document().scene(page)->node(id);
  }
  std::vector<domain::Subpath> subpaths() const { return node(path).data.get_if<domain::Path>()->subpaths; }
  // The pointer over scene point `scene` (the view is centred on 0, 0 at
  // zoom 1), as the canvas tools are handed it.
  static renderer::window::PointerEvent at(base::Vec2 scene) {
    // Scene point (120, 60) becomes screen point (960, 585).
    return renderer::window::PointerEvent{scene + base::Vec2{840, 525}, scene};
  }
  const renderer::window::PathEditTool& points() const { return window->areas().tools.path_edit(); }
  renderer::window::CanvasTools& tools() { return window->areas().tools; }
  // The point editing session with its pending press set to `pending`.
  void press_points(PathEditPress pending) {
    // Changes a copy and puts the whole session back. The optional is dereferenced untested, so
    // enter_path_edit must have succeeded first.
    renderer::window::path_edit::PathEditSession session = *points().session();
    session.pending = std::move(pending);
    tools().put_path_edit_session(std::move(session));
  }

  std::unique_ptr<EditorWindow> window;
  domain::SceneId page;
  domain::NodeId parent;
  domain::NodeId path;
  domain::NodeId other;
};

TEST(WindowEditing, StillDoubleClickOnAnAnchorIsOneKindChange) {
  EditingWindow w;
  ASSERT_TRUE(w.tools().enter_path_edit(w.path));
  ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
  const base::Vec2 anchor{120, 60};
  w.tools().select_path_points({PointRef{0, 2}});
  // The press holds the anchor it drags, where it began, the kind change to make if it ends as a
  // still click, and the geometry from before the drag.
  w.press_points(PathEditPress{PathEditPress::MoveAnchors{PointRef{0, 2}, false}, anchor,
                               PathEditPress::PointKindClick{PointRef{0, 2}, true}, w.subpaths()});
  (void)w.window->areas().tools.move(w.at({125, 70}));
  EXPECT_NE(w.subpaths(), zigzag());
  // The pointer went (5, 10) away and comes back to where it started, so the release counts as a
  // still click.
  w.window->areas().tools.release(w.at(anchor));

  EXPECT_FALSE(w.window->context().session.gesture().has_value());
  // The expected path is built from the untouched zigzag, so a trace left by the drag would fail
  // here. The single undo entry shows that drag and click did not become two steps.
  EXPECT_EQ(w.subpaths(), *domain::path_edit::set_point_kind(zigzag(), 0, 2, true));
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), 1U);
}

TEST(WindowEditing, RemovalWaitsForTheDragAndReorderIsOneStep) {
  EditingWindow w;
  ASSERT_TRUE(w.tools().enter_path_edit(w.path));
  w.tools().select_path_points({PointRef{0, 1}});
  ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
  // Removal is refused while a gesture is open; the same call succeeds once the gesture is
  // abandoned.
  EXPECT_EQ(w.tools().remove_selected_points().error().text, "finish the point drag before removing points");
  w.window->areas().document_changes.abandon_gesture();
  ASSERT_TRUE(w.tools().remove_selected_points());
  // Three of the four points remain, and an open line through three points has two segments.
  EXPECT_EQ(w.subpaths().front().segments.size(), 2U);

  const std::size_t steps = w.window->context().session.history().undo_entries().size();
  w.window->areas().edit_verbs.reorder_selection(0);
  // The path moves from the first child to the last, and the last child is the one in front.
  EXPECT_EQ(w.node(w.parent).children, (std::vector<domain::NodeId>{w.other, w.path}));
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), steps + 1);
  // Already in front: nothing changes.
  w.window->areas().edit_verbs.reorder_selection(2);
  EXPECT_EQ(w.window->context().session.history().undo_entries().size(), steps + 1);
  // The session survived the move: the path is still the one selected node.
  EXPECT_TRUE(w.tools().path_edit_target().has_value());
}

TEST(WindowEditing, ADocumentChangeSettlesThePointEditingSession) {
  // A change that keeps the path drops the selected points it removed.
  {
    EditingWindow w;
    ASSERT_TRUE(w.tools().enter_path_edit(w.path));
    w.tools().select_path_points({PointRef{0, 1}, PointRef{0, 3}});
    // The new line has only points 0 and 1, so selected point 1 still exists and point 3 does not.
    const std::vector<base::Vec2> two = {{0, 0}, {10, 0}};
    std::vector<domain::Subpath> shorter = {domain::Subpath::polyline(two, false)};
    ASSERT_TRUE(w.window->areas().document_changes.apply_command(domain::command::SetPathGeometry{w.page, w.path, shorter}));
    ASSERT_TRUE(w.points().session().has_value());
    EXPECT_EQ(w.points().session()->selected, (std::vector<PointRef>{PointRef{0, 1}}));
  }
  // A path removed under a point drag ends the session and the drag's
  // gesture, which puts the path back.
  {
    EditingWindow w;
    ASSERT_TRUE(w.tools().enter_path_edit(w.path));
    ASSERT_TRUE(w.window->areas().document_changes.begin_gesture());
    // The press starts on point 1, at (10, 0) in the path and (110, 50) in the scene, and carries
    // no kind change.
    w.press_points(
        PathEditPress{PathEditPress::MoveAnchors{PointRef{0, 1}, false}, {110, 50}, std::nullopt, w.subpaths()});
    // The command itself succeeds. The path is back afterwards because settling the session
    // abandons the gesture the removal was made in, which also leaves the history empty.
    ASSERT_TRUE(w.window->areas().document_changes.apply_command(domain::command::RemoveNode{w.page, w.path}));
    EXPECT_FALSE(w.points().session().has_value());
    EXPECT_FALSE(w.window->context().session.gesture().has_value());
    EXPECT_NE(w.window->context().session.document().scene(w.page)->node(w.path), nullptr);
    EXPECT_TRUE(w.window->context().session.history().undo_entries().empty());
  }
}

}  // namespace
}  // namespace FLORN_UNIT
