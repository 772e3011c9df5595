/*
 * Exercises the mesh point operations against an in-memory host instead of a window. Each test
 * begins an edit on a fake host, usually fakes a press, moves a stored pointer or changes the
 * selection, and then reads back the shared edit state and the list of sent commands. Since the
 * host only records commands and never applies them to its document, every drag step starts from
 * the same unmodified paint. The position mapping is also tested on its own, with a box that has
 * no width.
 */
#include "editor/path_edit/mesh_point_editing.hpp"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/frame.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::path_edit {
namespace FLORN_UNIT {

// Three points, so the valid indices are 0 to 2 and index 3 is the first one past the end. Each
// point has its own colour, which lets a test see whether a move disturbed a colour.
domain::Paint mesh_paint(bool enabled = true) {
  domain::Paint::MeshGradient mesh;
  mesh.rows = 1;
  mesh.columns = 2;
  mesh.points = {{{0, 0}, {1, 0, 0, 1}}, {{1, 0}, {0, 1, 0, 1}}, {{0.5F, 1}, {0, 0, 1, 1}}};
  mesh.enabled = enabled;
  return domain::Paint{mesh};
}

// A page with one frame at (10, 20) of 100 × 50 filled with `fill`; the
// window's side reads the frame's fills, its box and its placement, and
// keeps the control commands it is sent.
class MeshHost final : public MeshEditHost {
 public:
  explicit MeshHost(domain::Paint fill, domain::SceneKind kind = domain::SceneKind::TwoD, float width = 100.0F) {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Frame payload = domain::Frame::with_size(width, 50);
    payload.fill = {std::move(fill)};
    domain::Node frame = scene_draw::new_node_owned_name("Card", domain::NodeData{std::move(payload)});
    frame.transform.translation = {10, 20, 0};
    // The id is read here because the frame is moved into the scene two lines further on.
    node = frame.id;
    // The box is in the frame's own coordinates and starts at 0, 0. The offset (10, 20) comes from
    // `world_transform` alone, so including it here as well would count it twice.
    box = domain::Bounds{0, 0, width, 50};
    (void)scene.insert(scene.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max());
    // This node is never inserted into the scene. Its id serves only as a selection that differs
    // from the frame.
    other = scene_draw::new_node_owned_name("Other", domain::NodeData{domain::Group{}}).id;
    scene_id = scene.id();
    // Rebuilds the scene from its own parts to give it the requested kind. The scene id and the
    // nodes carry over, so `scene_id` and `node` still name what the document holds.
    doc.add_scene(domain::Scene(scene.id(), scene.name(), kind, scene.camera(), scene.prototype_device(),
                                scene.root(), scene.nodes()));
    open = scene_id;
    selection = {node};
  }

  MeshPointEdit& mesh_point_edit() override { return edit; }
  const domain::Document& document() const override { return doc; }
  std::optional<domain::SceneId> open_scene() const override { return open; }
  std::vector<domain::NodeId> selected_node_ids() const override { return selection; }
  std::optional<std::vector<domain::Paint>> node_paints(const domain::NodeId& id, MeshPaintList list,
                                                        std::uint64_t) const override {
    const domain::Node* found = doc.scene(scene_id)->node(id);
    // Strokes yield no paints at all, whatever the stroke index. The dereference below relies on
    // the id naming the frame, because `get_if` gives null for other node data.
    if (found == nullptr || list != MeshPaintList::Fills) return std::nullopt;
    return found->data.get_if<domain::Frame>()->fill;
  }
  std::optional<base::Affine2> world_transform(const domain::NodeId&) const override {
    return base::Affine2{1, 0, 0, 1, 10, 20};
  }
  std::optional<domain::Bounds> resolved_box(const domain::NodeId&) const override { return box; }
  base::Vec2 pointer_scene_position() const override { return pointer; }
  void send(protocol::Command command) override { sent.push_back(std::move(command)); }
  void end_path_edit() override { ++path_edits_ended; }

  // What the press handler does on a press over point `index`.
  void press_point(std::uint64_t index) {
    // Mirrors the press without checking the index, so a test can start a drag on a point that
    // does not exist. The begin command counts as the first entry of `sent`.
    sent.push_back(protocol::Command{protocol::Command::BeginGesture{}});
    edit.drag_active = true;
    edit.dragged = index;
    edit.gesture_pending = true;
  }
  // The position of the dragged point in the last "selectionpaint".
  std::optional<base::Vec2> last_sent_position() const {
    // Searches from the newest command back, so a commit or abort sent after the last paint does
    // not hide it. `edit.dragged` must still be a valid index of that paint.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (const auto* paint = std::get_if<protocol::Command::SelectionPaint>(&it->value)) {
        return std::get<domain::Paint::MeshGradient>(paint->paint.kind).points[edit.dragged].position;
      }
    }
    return std::nullopt;
  }
  template <typename K>
  bool last_sent_is() const {
    // The emptiness check has to come first, since `back()` on an empty vector is undefined.
    return !sent.empty() && std::holds_alternative<K>(sent.back().value);
  }

  domain::Document doc = domain::Document::untitled();
  domain::SceneId scene_id;
  domain::NodeId node;
  domain::NodeId other;
  domain::Bounds box;
  std::optional<domain::SceneId> open;
  std::vector<domain::NodeId> selection;
  MeshPointEdit edit;
  base::Vec2 pointer;
  std::vector<protocol::Command> sent;
  int path_edits_ended = 0;
};

TEST(MeshPointEditing, DraggedPointFollowsThePointerAndPinsAtTheBox) {
  MeshHost host(mesh_paint());
  begin_mesh_point_edit(host, MeshPaintList::Fills, 0, 0);
  ASSERT_TRUE(host.edit.on());
  EXPECT_EQ(host.path_edits_ended, 1);
  host.press_point(1);
  struct Case {
    base::Vec2 pointer;
    base::Vec2 expected;
  };
  // The pointer is in scene coordinates. (60, 45) less the offset (10, 20) is (50, 25), and
  // divided by 100 × 50 gives (0.5, 0.5). (35, 900) gives 0.25 and 17.6, and the second is pinned
  // to 1. The expected fractions are exact in binary, so plain equality works.
  const std::vector<Case> cases = {
      {{60, 45}, {0.5F, 0.5F}},
      {{500, 45}, {1.0F, 0.5F}},
      {{-500, -500}, {0.0F, 0.0F}},
      {{35, 900}, {0.25F, 1.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pointer.x << ", " << c.pointer.y);
    host.pointer = c.pointer;
    drag_mesh_point(host);
    EXPECT_EQ(host.last_sent_position(), c.expected);
  }
  const auto& paint = std::get<protocol::Command::SelectionPaint>(host.sent.back().value);
  EXPECT_EQ(paint.target, -1);  // fills
  EXPECT_EQ(paint.index, 0U);
  // Only the dragged point moved; colours stay.
  const auto& mesh = std::get<domain::Paint::MeshGradient>(paint.paint.kind);
  EXPECT_EQ(mesh.points[0], (domain::MeshPoint{{0, 0}, {1, 0, 0, 1}}));
  EXPECT_EQ(mesh.points[1].color, (domain::Rgba{0, 1, 0, 1}));

  finish_mesh_point_gesture(host, false);
  EXPECT_TRUE(host.last_sent_is<protocol::Command::CommitGesture>());
  EXPECT_TRUE(host.edit.on());
  // The edit is still on at this point, so an unchanged count shows that the ended drag, not a
  // switched-off edit, keeps the next move from sending.
  const std::size_t count = host.sent.size();
  drag_mesh_point(host);  // no drag without a pending gesture
  EXPECT_EQ(host.sent.size(), count);
}

TEST(MeshPointEditing, ZeroWidthBoxSnapsToAnEdge) {
  // Left and right edges are both 5, so x is divided by 0.000001. A pointer at 6 gives about
  // 1000000 and pins to 1, one at 4 pins to 0, and 5 gives exactly 0. The height is 10, so y = 5
  // still maps normally to 0.5.
  const MeshEditTarget target{mesh_paint(), base::Affine2{}, domain::Bounds{5, 0, 5, 10}};
  EXPECT_EQ(mesh_position(target, {5, 5}).x, 0.0F);
  EXPECT_EQ(mesh_position(target, {6, 5}).x, 1.0F);
  EXPECT_EQ(mesh_position(target, {4, 5}).x, 0.0F);
  EXPECT_EQ(mesh_position(target, {6, 5}).y, 0.5F);
}

TEST(MeshPointEditing, OnlyAnEnabledMeshGradientOfA2DNodeStartsEditing) {
  MeshHost solid(domain::Paint::one({1, 0, 0, 1}).front());
  begin_mesh_point_edit(solid, MeshPaintList::Fills, 0, 0);
  EXPECT_FALSE(solid.edit.on());

  MeshHost disabled(mesh_paint(false));
  begin_mesh_point_edit(disabled, MeshPaintList::Fills, 0, 0);
  EXPECT_FALSE(disabled.edit.on());

  MeshHost out_of_range(mesh_paint());
  // The frame has one fill, so paint index 1 is just past the end.
  begin_mesh_point_edit(out_of_range, MeshPaintList::Fills, 0, 1);
  EXPECT_FALSE(out_of_range.edit.on());

  MeshHost three_d(mesh_paint(), domain::SceneKind::ThreeD);
  ASSERT_EQ(three_d.doc.scene(three_d.scene_id)->kind(), domain::SceneKind::ThreeD);
  begin_mesh_point_edit(three_d, MeshPaintList::Fills, 0, 0);
  EXPECT_FALSE(three_d.edit.on());
  // A refused start must leave a running path edit alone, so the host was not asked to end one.
  EXPECT_EQ(three_d.path_edits_ended, 0);
}

TEST(MeshPointEditing, LostTargetOrIndexAbortsAndSwitchesOff) {
  MeshHost host(mesh_paint());
  begin_mesh_point_edit(host, MeshPaintList::Fills, 0, 0);
  host.press_point(0);
  // The selection changes in the middle of a drag. The next move has to notice that the edited
  // node is no longer the selected one and close the gesture it can no longer serve.
  host.selection = {host.other};
  drag_mesh_point(host);
  EXPECT_TRUE(host.last_sent_is<protocol::Command::AbortGesture>());
  EXPECT_FALSE(host.edit.on());
  EXPECT_FALSE(host.edit.gesture_pending);

  MeshHost past(mesh_paint());
  begin_mesh_point_edit(past, MeshPaintList::Fills, 0, 0);
  past.press_point(3);
  drag_mesh_point(past);
  EXPECT_TRUE(past.last_sent_is<protocol::Command::AbortGesture>());
  EXPECT_FALSE(past.edit.on());
}

TEST(MeshPointEditing, BeginningAgainAbortsAPendingGesture) {
  MeshHost host(mesh_paint());
  begin_mesh_point_edit(host, MeshPaintList::Fills, 0, 0);
  host.press_point(0);
  begin_mesh_point_edit(host, MeshPaintList::Fills, 0, 0);
  // Two commands: the begin from the press and the abort from the second start. Starting an edit
  // sends nothing of its own.
  EXPECT_EQ(host.sent.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<protocol::Command::AbortGesture>(host.sent[1].value));
  EXPECT_TRUE(host.edit.on());
  EXPECT_FALSE(host.edit.gesture_pending);
  EXPECT_FALSE(host.edit.drag_active);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::path_edit
