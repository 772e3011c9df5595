/*
 * Runs the point editing operations in memory against a host class that owns the document, undo
 * history, selection, session and gesture. A typical test enters a session, sets the selected
 * points directly, records a press, moves the pointer and releases, then reads back the geometry,
 * the undo entries and the host's counters. A press writes into the session, so a session has to
 * be entered first. The path sits under a group translated by (100, 50), so expected scene
 * positions are the path's own points scaled by the group and then shifted. The last two tests
 * check geometry helpers without a host.
 */
#include "editor/path_edit/path_point_editing.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/scene/command/history.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::path_edit {
namespace FLORN_UNIT {

using domain::Subpath;
using domain::command::Command;

// The window side of point editing over a real document and history. A
// gesture keeps the document as it was at its start and the commands
// previewed in it; committing replays them as one batch (one undo step),
// abandoning restores the document.
class DocumentHost final : public PathEditHost {
 public:
  // Puts the path inside a translated and optionally scaled group, so that scene and path
  // coordinates differ. Anchor (10, 0) lies at scene (110, 50) with scale 1 and at (120, 50) with
  // scale 2.
  explicit DocumentHost(std::vector<Subpath> subpaths, base::Vec3 scale = {1, 1, 1}) {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node group = scene_draw::new_node_owned_name("Group", domain::NodeData{domain::Group{}});
    group.transform.translation = {100, 50, 0};
    group.transform.scale = scale;
    // Ids are read before their node or scene is moved away, because a moved-from object need not
    // hold them any more.
    parent = group.id;
    (void)scene.insert(scene.root(), std::move(group), kEnd);
    domain::Path payload;
    payload.subpaths = std::move(subpaths);
    domain::Node path = scene_draw::new_node_owned_name("Path", domain::NodeData{std::move(payload)});
    node = path.id;
    (void)scene.insert(parent, std::move(path), kEnd);
    scene_id = scene.id();
    doc.add_scene(std::move(scene));
    open = scene_id;
  }

  // ------------------------------------------------------------ PathEditHost
  std::optional<PathEditSession>& path_edit_session() override { return session; }
  const domain::Document& document() const override { return doc; }
  std::optional<domain::SceneId> open_scene() const override { return open; }
  std::vector<domain::NodeId> selected_node_ids() const override { return selection; }
  // Walks from the node up to the root and multiplies each ancestor's transform on the left, so
  // the outermost one applies last. Swapping the operands would scale the group's translation in
  // the wrong space.
  std::optional<base::Affine2> world_transform(const domain::NodeId& id) const override {
    const domain::Scene* scene = doc.scene(scene_id);
    base::Affine2 world;
    for (const domain::Node* at = scene->node(id); at != nullptr;
         at = at->parent ? scene->node(*at->parent) : nullptr) {
      world = at->transform.to_affine_2d() * world;
    }
    return world;
  }
  bool gesture_open() const override { return gesture.has_value(); }
  base::Vec2 pointer_scene_position() const override { return pointer; }
  float scene_units_per_point() const override { return 1.0F; }
  bool option_held() const override { return false; }
  // Counts the call before trying it, so a refused command counts as a write too. Outside a
  // gesture the command becomes an undo entry; inside one it changes only the document.
  base::Result<void, std::string> apply_command(Command command) override {
    ++writes;
    if (gesture) {
      // Applying consumes the command, so the replay at commit needs a copy. It is stored only
      // after success, which keeps refused commands out of the batch.
      Command copy = command.clone();
      auto applied = Command::apply(std::move(command), doc);
      if (!applied) return std::unexpected(applied.error().message());
      gesture->second.push_back(std::move(copy));
      return {};
    }
    auto applied = history.apply(doc, std::move(command));
    if (!applied) return std::unexpected(applied.error().message());
    return {};
  }
  // Settling here checks the session against the document again after each announced change, so
  // selected points that the change removed are dropped.
  void document_changed() override {
    ++changes;
    settle_path_edit(*this);
  }
  // Goes straight to the history as an undo entry of its own; neither `writes` nor an open
  // gesture's command list sees it.
  void apply_point_kind(const domain::NodeId& id, PointRef point, bool smooth) override {
    auto changed = domain::path_edit::set_point_kind(subpaths(), point.subpath, point.point, smooth);
    ASSERT_TRUE(changed);
    ASSERT_TRUE(history.apply(doc, domain::command::SetPathGeometry{scene_id, id, std::move(*changed)}));
  }
  void commit_gesture() override {
    if (!gesture) return;
    // The pair is moved into locals before the reset, which would otherwise destroy the starting
    // document and the commands.
    auto [before, commands] = std::move(*gesture);
    gesture.reset();
    if (commands.empty()) return;
    // The previews already changed `doc`, so it goes back to the start before the batch runs.
    // Without this the commands would apply twice and undo would return to the previewed state. A
    // gesture without commands returns earlier and leaves no undo entry.
    doc = std::move(before);
    ASSERT_TRUE(history.apply(doc, domain::command::Batch(std::move(commands))));
  }
  // The history needs no repair, since previews never enter it.
  void abandon_gesture() override {
    if (!gesture) return;
    doc = std::move(gesture->first);
    gesture.reset();
  }
  std::optional<selection::snap::SnapResult> snap_point(base::Vec2, const domain::NodeId&,
                                                        const domain::NodeId&) override {
    // Without snapping, a drag follows the exact pointer offset, which lets the tests expect exact
    // coordinates.
    return std::nullopt;
  }
  void select_tool() override {}
  void select_only(const domain::NodeId& id) override { selection = {id}; }
  void forget_last_click() override { ++forgotten_clicks; }

  // ----------------------------------------------------------------- driving
  void begin_gesture() { gesture.emplace(doc, std::vector<Command>{}); }

  // A press as the press handler records it, with the pointer at `at`.
  void press(PathEditPress::Kind kind, base::Vec2 at, std::optional<PathEditPress::PointKindClick> click = {}) {
    // A marquee changes only the selected points, so it opens no gesture; the other kinds preview
    // geometry and need one to commit or abandon.
    if (!std::holds_alternative<PathEditPress::Marquee>(kind)) begin_gesture();
    pointer = at;
    session->world = *world_transform(node);
    // The press keeps the geometry as it was at that moment, together with the pointer position,
    // so it must be recorded before any move.
    session->pending = PathEditPress{std::move(kind), at, click, subpaths()};
  }
  void move_to(base::Vec2 at) {
    pointer = at;
    drag_path_edit(*this);
  }

  // Returns a copy, so a result kept by a test stays as it was while later edits change the
  // document. The node must exist and be a path.
  std::vector<Subpath> subpaths() const {
    return doc.scene(scene_id)->node(node)->data.get_if<domain::Path>()->subpaths;
  }

  static constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  domain::Document doc = domain::Document::untitled();
  domain::command::History history{200};
  domain::SceneId scene_id;
  domain::NodeId parent;
  domain::NodeId node;
  std::optional<domain::SceneId> open;
  std::vector<domain::NodeId> selection;
  std::optional<PathEditSession> session;
  std::optional<std::pair<domain::Document, std::vector<Command>>> gesture;
  base::Vec2 pointer;
  int writes = 0;
  int changes = 0;
  int forgotten_clicks = 0;
};

// An open zig-zag of five anchors: (0,0) (10,0) (20,10) (30,0) (40,10).
std::vector<Subpath> zigzag() {
  const std::vector<base::Vec2> points = {{0, 0}, {10, 0}, {20, 10}, {30, 0}, {40, 10}};
  return {Subpath::polyline(points, false)};
}

// `collapse` asks that a release without movement leave this anchor as the only selected point.
PathEditPress::Kind move_anchor(std::uint64_t point, bool collapse = false) {
  return PathEditPress::MoveAnchors{PointRef{0, point}, collapse};
}

TEST(PathPointEditing, EnteringNeedsAReachablePathAndNoGesture) {
  DocumentHost host(zigzag());
  host.begin_gesture();
  // An open gesture alone is enough for the refusal: the same node is accepted below once the
  // gesture is gone.
  EXPECT_FALSE(enter_path_edit(host, host.node));
  host.abandon_gesture();
  EXPECT_FALSE(enter_path_edit(host, host.parent));  // a group, no path
  ASSERT_TRUE(enter_path_edit(host, host.node));
  EXPECT_EQ(host.selection, std::vector<domain::NodeId>{host.node});
  // One call in total, so the two refused attempts did not touch the click state.
  EXPECT_EQ(host.forgotten_clicks, 1);
  ASSERT_TRUE(path_edit_target(host));
  EXPECT_EQ(path_edit_target(host)->world.e, 100.0F);

  // A hidden ancestor ends the session at the next settle.
  DocumentHost hidden(zigzag());
  ASSERT_TRUE(hidden.doc.scene_mut(hidden.scene_id)->edit_node(hidden.parent, [](domain::Node& n) {
    n.visible = false;
  }));
  EXPECT_FALSE(enter_path_edit(hidden, hidden.node));
}

TEST(PathPointEditing, StillDoubleClickOnAnAnchorChangesItsKindOnly) {
  DocumentHost host(zigzag());
  ASSERT_TRUE(enter_path_edit(host, host.node));
  const std::vector<Subpath> before = host.subpaths();
  // The new kind is worked out from the geometry before the press and travels with it, so the
  // wobble below cannot influence it.
  const bool smooth = point_kind_click_smooth(before[0], 2);
  EXPECT_TRUE(smooth);  // a corner without handles turns smooth
  const base::Vec2 anchor{120, 60};
  host.session->selected = {PointRef{0, 2}};
  host.press(move_anchor(2), anchor, PathEditPress::PointKindClick{PointRef{0, 2}, smooth});
  host.move_to({130, 70});  // a wobble the release undoes
  // Proves that the wobble really changed the geometry; otherwise the comparison after the release
  // would show nothing.
  ASSERT_NE(host.subpaths(), before);
  // The pointer returns without another drag call, so the document still holds the moved preview
  // and the release itself has to discard it.
  host.pointer = anchor;
  release_pointer_press(host, false);

  EXPECT_FALSE(host.gesture_open());
  const auto expected = domain::path_edit::set_point_kind(before, 0, 2, true);
  ASSERT_TRUE(expected);
  EXPECT_EQ(host.subpaths(), *expected);
  // The single entry is the change of kind. The abandoned wobble adds none, so one undo leads back
  // to the geometry before the press.
  ASSERT_EQ(host.history.undo_entries().size(), 1U);
  ASSERT_EQ(host.history.undo(host.doc), true);
  EXPECT_EQ(host.subpaths(), before);
}

TEST(PathPointEditing, DragMovesSelectedAnchorsAndBackOntoThePressRestores) {
  // A group scaled by 2: scene offsets halve in the path's own coordinates.
  DocumentHost host(zigzag(), {2, 2, 1});
  ASSERT_TRUE(enter_path_edit(host, host.node));
  host.session->selected = {PointRef{0, 1}, PointRef{0, 3}};
  const std::vector<Subpath> before = host.subpaths();
  const base::Vec2 press{120, 50};  // anchor 1 in the scene
  host.press(move_anchor(1), press);
  // The scene offset (10, 4) halves to (5, 2), so anchor 1 goes from (10, 0) to (15, 2) and anchor
  // 3 from (30, 0) to (35, 2). Anchor 2 is not selected and stays.
  host.move_to({130, 54});
  std::vector<Subpath> moved = host.subpaths();
  EXPECT_EQ(*anchor_position(moved, {0, 1}), (base::Vec2{15, 2}));
  EXPECT_EQ(*anchor_position(moved, {0, 3}), (base::Vec2{35, 2}));
  EXPECT_EQ(*anchor_position(moved, {0, 2}), (base::Vec2{20, 10}));

  host.move_to(press);
  EXPECT_EQ(host.subpaths(), before);
  const int writes = host.writes;
  host.move_to(press);  // the same geometry again writes nothing
  EXPECT_EQ(host.writes, writes);

  host.move_to({130, 54});
  release_pointer_press(host, false);
  EXPECT_FALSE(host.gesture_open());
  EXPECT_EQ(host.subpaths(), moved);
  // Three previews were written, out, back and out again, yet the commit batches them into one
  // undo entry.
  EXPECT_EQ(host.history.undo_entries().size(), 1U);
  EXPECT_EQ(host.forgotten_clicks, 2);  // entering, then a release far from the press
}

TEST(PathPointEditing, EqualGeometryWritesNothing) {
  DocumentHost host(zigzag());
  EXPECT_EQ(apply_path_edit(host, zigzag()), std::unexpected(PathEditRefusal{"no path is being edited"}));
  ASSERT_TRUE(enter_path_edit(host, host.node));
  // An unchanged geometry counts as success, not as a refusal, even though no command runs.
  ASSERT_TRUE(apply_path_edit(host, zigzag()));
  EXPECT_EQ(host.writes, 0);
  EXPECT_EQ(host.changes, 0);
  EXPECT_TRUE(host.history.undo_entries().empty());
}

TEST(PathPointEditing, ParametricShapeIsClearedWithTheGeometryInOneStep) {
  DocumentHost host(zigzag());
  // The shape is set on the document directly, bypassing the history, so the entry counted at the
  // end can only come from the edit.
  ASSERT_TRUE(host.doc.scene_mut(host.scene_id)->edit_node(host.node, [](domain::Node& n) {
    n.data.get_if<domain::Path>()->shape = domain::Shape{domain::Shape::Polygon{5, 10}};
  }));
  ASSERT_TRUE(enter_path_edit(host, host.node));
  std::vector<Subpath> changed = zigzag();
  changed[0].start = {1, 1};
  ASSERT_TRUE(apply_path_edit(host, changed));
  const domain::Path* path = host.doc.scene(host.scene_id)->node(host.node)->data.get_if<domain::Path>();
  EXPECT_FALSE(path->shape.has_value());
  EXPECT_EQ(path->subpaths, changed);
  EXPECT_EQ(host.history.undo_entries().size(), 1U);
}

TEST(PathPointEditing, StillReleaseOnOneOfSeveralSelectedKeepsItAlone) {
  DocumentHost host(zigzag());
  ASSERT_TRUE(enter_path_edit(host, host.node));
  host.session->selected = {PointRef{0, 1}, PointRef{0, 3}};
  // Anchor 3 is (30, 0) in the path, hence (130, 50) in the scene. The pointer does not move
  // before the release.
  host.press(move_anchor(3, true), {130, 50});
  release_pointer_press(host, false);
  EXPECT_EQ(host.session->selected, (std::vector<PointRef>{{0, 3}}));
  // Only entering reset the click state. A still release leaves it alone, so it can still be the
  // first half of a double click.
  EXPECT_EQ(host.forgotten_clicks, 1);
  EXPECT_TRUE(host.history.undo_entries().empty());
}

TEST(PathPointEditing, MarqueeSelectsAnchorsInsideItsBorders) {
  DocumentHost host(zigzag());
  ASSERT_TRUE(enter_path_edit(host, host.node));
  // Without Shift the base is empty; (110, 50) and (120, 60) lie on the border.
  host.press(PathEditPress::Marquee{}, {110, 45});
  // In path coordinates the rectangle spans (10, -5) to (25, 10). Anchor 1 touches its left edge
  // and anchor 2 its lower edge, while anchors 0 and 3 fall outside.
  host.move_to({125, 60});
  EXPECT_EQ(host.session->selected, (std::vector<PointRef>{{0, 1}, {0, 2}}));
  // With Shift the points selected at the press come first.
  host.press(PathEditPress::Marquee{{PointRef{0, 4}, PointRef{0, 2}}}, {125, 60});
  // This drag runs upwards, so the corners arrive in swapped order. The rectangle covers x 25 to
  // 35 and y -10 to 10 in the path and adds only anchor 3, after the points kept from the press.
  host.move_to({135, 40});
  EXPECT_EQ(host.session->selected, (std::vector<PointRef>{{0, 4}, {0, 2}, {0, 3}}));
  EXPECT_EQ(host.writes, 0);
}

TEST(PathPointEditing, RemovingPoints) {
  DocumentHost host(zigzag());
  EXPECT_EQ(remove_selected_points(host), std::unexpected(PathEditRefusal{"the edited path is unavailable"}));
  ASSERT_TRUE(enter_path_edit(host, host.node));
  // Unsorted and with a repeat on purpose: each point must go once, and removing one must not
  // shift the index of another. Anchors 0, 2 and 4 remain.
  host.session->selected = {PointRef{0, 3}, PointRef{0, 1}, PointRef{0, 3}};
  host.begin_gesture();
  EXPECT_EQ(remove_selected_points(host),
            std::unexpected(PathEditRefusal{"finish the point drag before removing points"}));
  host.abandon_gesture();

  ASSERT_TRUE(remove_selected_points(host));
  const std::vector<base::Vec2> left = {{0, 0}, {20, 10}, {40, 10}};
  EXPECT_EQ(host.subpaths(), (std::vector<Subpath>{Subpath::polyline(left, false)}));
  EXPECT_TRUE(host.session->selected.empty());

  // Two of three points would leave one: refused, nothing written, the
  // selection kept.
  host.session->selected = {PointRef{0, 0}, PointRef{0, 2}};
  const auto refused = remove_selected_points(host);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().text.empty());
  EXPECT_EQ(host.subpaths(), (std::vector<Subpath>{Subpath::polyline(left, false)}));
  EXPECT_EQ(host.session->selected.size(), 2U);
}

TEST(PathPointEditing, SettleDropsVanishedPointsAndEndsAnUnfitSession) {
  DocumentHost host(zigzag());
  ASSERT_TRUE(enter_path_edit(host, host.node));
  // The path has only subpath 0, so the last reference points nowhere. The other two survive in
  // their given order, not sorted.
  host.session->selected = {PointRef{0, 4}, PointRef{0, 1}, PointRef{1, 0}};
  settle_path_edit(host);
  EXPECT_EQ(host.session->selected, (std::vector<PointRef>{{0, 4}, {0, 1}}));

  host.press(move_anchor(1), {110, 50});
  host.move_to({111, 51});
  // Another node selected: the session ends and the drag's gesture is
  // abandoned, restoring the document.
  host.selection = {host.parent};
  // Nothing announces the changed selection to the session; the next move has to notice it before
  // writing.
  host.move_to({112, 52});
  EXPECT_FALSE(host.session.has_value());
  EXPECT_FALSE(host.gesture_open());
  EXPECT_EQ(host.subpaths(), zigzag());
}

TEST(PathPointEditing, DragWhoseGestureClosedElsewhereLosesItsPress) {
  DocumentHost host(zigzag());
  ASSERT_TRUE(enter_path_edit(host, host.node));
  host.press(move_anchor(1), {110, 50});
  // The press is still pending after this, now without a gesture to preview into.
  host.abandon_gesture();
  host.move_to({120, 50});
  ASSERT_TRUE(host.session.has_value());
  EXPECT_FALSE(host.session->pending.has_value());
  // A write at this point would reach the history as an edit of its own instead of joining a drag.
  EXPECT_EQ(host.writes, 0);
}

TEST(PathEditGeometry, ClosingEndOnTheStartIsNoAnchorOfItsOwn) {
  // The last point repeats the first. In the closed subpath it merges with the start, leaving
  // three anchors; in the open one it stays a separate fourth.
  const std::vector<base::Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  std::vector<Subpath> paths = {Subpath::polyline(square, true), Subpath::polyline(square, false)};
  EXPECT_EQ(anchors(paths), (std::vector<PointRef>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}));
}

TEST(PathEditGeometry, SingularTransformHasNoFiniteInverse) {
  // The linear part is all zero, so its determinant is 0 and there is nothing to divide by. The
  // second matrix has determinant 2 × 2 = 4.
  EXPECT_FALSE(finite_inverse(base::Affine2{0, 0, 0, 0, 1, 1}));
  EXPECT_TRUE(finite_inverse(base::Affine2{2, 0, 0, 2, 1, 1}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::path_edit
