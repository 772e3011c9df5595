/*
 * Checks that updating a resolved layout after an edit gives the same three tables as resolving
 * the edited scene from scratch. The tests share one path: build a scene, resolve it, edit the
 * scene, pass the matching change to `update`, then compare the whole result with `resolve`. The
 * edit has to come before the update, because `update` reads the scene as already changed. Where a
 * test also cares about cost, it keeps a copy of the old table and checks which frame shards are
 * still the same objects, or counts calls to the text measurer. Small hand-built scenes pin exact
 * numbers, one large scene goes through a chain of edits, and seeded random trees widen the
 * coverage. The remaining tests check the helpers that find dirty children and turn two scene
 * versions into updates.
 */
#include "domain/layout/resolved.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/incremental.hpp"
#include "domain/layout/internal/layout_passes.hpp"
#include "domain/layout/resize_answer.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::domain::layout {
namespace FLORN_UNIT {

using testing::add;
using testing::column;
using testing::empty_scene;
using testing::FixedMeasure;
using testing::frame_node;
using testing::make_node;
using testing::row;
using testing::text_node;
using testing::with_sizing;

// Changes one node the way an edit would, keeping its place in the tree.
void edit(Scene& scene, const NodeId& id, const std::function<void(Node&)>& change) {
  // A failed ASSERT_TRUE returns from this helper only. The test is marked as failed, but its body
  // runs on with the scene as the failed edit left it.
  ASSERT_TRUE(scene.edit_node(id, change).has_value());
}

// Replaces the first span's text and leaves later spans alone. `id` must name a text node with at
// least one span, since neither is checked here.
void set_text(Scene& scene, const NodeId& id, std::string text) {
  edit(scene, id, [&](Node& node) { node.data.get_if<Text>()->spans.front().text = text; });
}

// Shards of the frames table that hold none of `ids` are the very same
// objects in both tables.
void expect_untouched_shards_shared(const Resolved& before, const Resolved& after, const std::vector<NodeId>& ids) {
  // Holds shard indexes, not ids: two ids may land in the same shard, and a shard holding even one
  // of them may have been copied, so it is left out as a whole.
  std::set<std::size_t> touched;
  for (const NodeId& id : ids) touched.insert(Resolved::Frames::Shards::shard_index(id));
  std::size_t shared = 0;
  for (std::size_t k = 0; k < Resolved::Frames::kShardCount; ++k) {
    if (touched.contains(k)) continue;
    // Compares identity, not content. A shard that was copied and then refilled with equal entries
    // fails here, although the tables would still compare equal.
    EXPECT_TRUE(same_object(before.frames().shards().shared_shard(k), after.frames().shards().shared_shard(k)))
        << "shard " << k;
    ++shared;
  }
  // Without this the check could pass by testing nothing, if the ids happened to cover every
  // shard.
  EXPECT_GT(shared, 0U);
}

// A hugging column holding a fixed 200 × 100 card with two texts, beside
// many unrelated frames.
struct CardScene {
  // Initialised before the constructor body runs, which the `add` calls there rely on.
  Scene scene = empty_scene();
  NodeId hug;
  NodeId card;
  NodeId text;
  NodeId other_text;
  std::vector<NodeId> others;

  CardScene() {
    hug = add(scene, scene.root(), with_sizing(frame_node(0, 0, column(5)), SizingMode::Hug, SizingMode::Hug));
    // The fixed size is what ends a relayout: a text inside can wrap to more lines without
    // changing the card, so the hugging column above need not be visited.
    card = add(scene, hug, frame_node(200, 100, column(4)));
    text = add(scene, card, with_sizing(text_node("abc"), SizingMode::Fill, SizingMode::Hug));
    other_text = add(scene, card, with_sizing(text_node("xyz"), SizingMode::Fill, SizingMode::Hug));
    // Heights run from 0 to 299, so the siblings differ in size and the first one has no height at
    // all.
    for (int i = 0; i < 300; ++i) others.push_back(add(scene, hug, frame_node(10, static_cast<float>(i))));
  }
};

TEST(ResolvedUpdate, TextChangeInsideAFixedFrameMatchesAFreshResolve) {
  CardScene s;
  FixedMeasure measure;
  const Resolved before = resolve(s.scene, measure);

  set_text(s.scene, s.text, std::string(60, 'w'));  // 480 wide: three lines at 200
  const LayoutChange change{LayoutChange::Kind::NodeChanged, s.text};
  // The comparison is order-sensitive: the changed node comes first, then the fixed card that ends
  // the climb, then the rest of the card's subtree. Neither the hugging column nor its 300 other
  // children appear.
  EXPECT_EQ(incremental::invalidated_nodes(s.scene, change), (std::vector<NodeId>{s.text, s.card, s.other_text}));

  // Works on a copy, so that `before` keeps the old shards for the sharing check at the end.
  Resolved updated = before;
  // The first resolve has already used the measurer, so the counter restarts here to count the
  // update alone.
  measure.calls = 0;
  updated.update(s.scene, change, measure);
  // Both texts of the card are measured and then wrapped again; nothing
  // outside the card is.
  EXPECT_EQ(measure.calls, 4U);

  // Has to come after the call count is checked, since a full resolve uses the same measurer and
  // would add to it.
  const Resolved fresh = resolve(s.scene, measure);
  EXPECT_EQ(updated, fresh);
  // Sixty characters at 8 each are 480 wide; 25 fit on a line of 200, which makes three lines of
  // 20. The second text then starts at 60 plus the column's gap of 4, which is 64.
  EXPECT_EQ(updated.get(s.text)->height, 60);
  EXPECT_EQ(updated.get(s.other_text)->y, 64);
  // The hugging column above the fixed card keeps its entry.
  EXPECT_EQ(updated.get(s.hug), before.get(s.hug));
  expect_untouched_shards_shared(before, updated, {s.text, s.card, s.other_text});
}

// Covers the end of `update`, where the top node was placed by a parent that is not rerun. Placing
// the card again cannot by itself restore what the row decided, so the old position and size are
// written back.
TEST(ResolvedUpdate, RelayoutTopPlacedAndStretchedByItsParentKeepsItsPlaceAndSize) {
  Scene scene = empty_scene();
  AutoLayout layout = row(10, Padding{10, 10, 10, 10});
  layout.cross = CrossAlign::Stretch;
  const NodeId parent = add(scene, scene.root(), frame_node(400, 200, layout));
  add(scene, parent, frame_node(50, 50));
  const NodeId card = add(scene, parent, frame_node(100, 60, column()));
  const NodeId text = add(scene, card, with_sizing(text_node("abc"), SizingMode::Fill, SizingMode::Fixed));
  FixedMeasure measure;
  Resolved resolved = resolve(scene, measure);
  // The values are origin, width, height, x, y and placed. The card sits after the padding, the 50
  // wide sibling and the gap, at 10 + 50 + 10 = 70. Stretching makes it 200 - 10 - 10 = 180 high
  // instead of its own 60.
  ASSERT_EQ(resolved.get(card), (ResolvedFrame{{}, 100, 180, 70, 10, true}));

  set_text(scene, text, std::string(30, 'w'));
  resolved.update(scene, LayoutChange{LayoutChange::Kind::NodeChanged, text}, measure);
  // Were the saved size not written back, the card could lose the stretched 180, which comes from
  // the row and not from the card's own size.
  EXPECT_EQ(resolved.get(card), (ResolvedFrame{{}, 100, 180, 70, 10, true}));
  // Thirty characters at 8 are 240 wide, so at the card's width of 100 they take three lines of
  // 20.
  EXPECT_EQ(resolved.get(text), (ResolvedFrame{{}, 100, 60, 0, 0, true}));
  EXPECT_EQ(resolved, resolve(scene, measure));
}

// Contrasts the kinds of change on one node: a child outside the flow affects nobody when it
// merely changes, but does affect its hugging parent when it may have joined or left the flow.
TEST(ResolvedUpdate, AbsoluteChildAloneOrWithItsParent) {
  Scene scene = empty_scene();
  const NodeId parent =
      add(scene, scene.root(), with_sizing(frame_node(0, 0, row(0, Padding{1, 1, 1, 1})), SizingMode::Hug,
                                           SizingMode::Hug));
  const NodeId flow = add(scene, parent, frame_node(10, 10));
  Node absolute_node = frame_node(20, 20);
  // Takes the child out of the row's flow, so the hugging parent is sized from `flow` alone: 10 +
  // 1 + 1 = 12 on each side.
  absolute_node.layout_position = LayoutPosition::Absolute;
  const NodeId absolute = add(scene, parent, std::move(absolute_node));

  // The child is absolute at this point, so the climb stops at the node itself even though its
  // parent hugs.
  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::NodeChanged, absolute}),
            std::vector<NodeId>{absolute});
  // The parent must lay out its flow again, which brings in the sibling, and because the parent
  // hugs its content the climb goes on to the root.
  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::FlowChanged, absolute}),
            (std::vector<NodeId>{absolute, parent, flow, scene.root()}));
  // For a whole-scene change the answer is the root's complete subtree, whichever node the change
  // names.
  EXPECT_EQ(incremental::invalidated_nodes(scene, LayoutChange{LayoutChange::Kind::SceneChanged, absolute}),
            scene.subtree(scene.root()));

  FixedMeasure measure;
  Resolved resolved = resolve(scene, measure);
  const Resolved before = resolved;
  edit(scene, absolute, [](Node& node) { node.transform.translation = base::Vec3{7, 8, 0}; });
  resolved.update(scene, LayoutChange{LayoutChange::Kind::NodeChanged, absolute}, measure);
  // An absolute child keeps its own translation as its position and has `placed` false, so the
  // edit shows up directly as 7 and 8.
  EXPECT_EQ(resolved.get(absolute), (ResolvedFrame{{}, 20, 20, 7, 8, false}));
  EXPECT_EQ(resolved, resolve(scene, measure));
  expect_untouched_shards_shared(before, resolved, {absolute});

  // Taking the child into the flow grows the hugging parent.
  edit(scene, absolute, [](Node& node) { node.layout_position = LayoutPosition::Auto; });
  resolved.update(scene, LayoutChange{LayoutChange::Kind::FlowChanged, absolute}, measure);
  // Both children now count: 10 + 20 plus 1 of padding on each side, with a gap of 0, gives 32.
  EXPECT_EQ(resolved.get(parent)->width, 32);
  EXPECT_EQ(resolved, resolve(scene, measure));
}

// Each case starts from empty tables, so matching the full resolution shows that `update` built
// everything anew. The cases meet three different conditions: the kind of change, the lookup of
// the changed node in the scene, and the lookup of the top node in the old tables.
TEST(ResolvedUpdate, FallsBackToAFreshResolve) {
  CardScene s;
  FixedMeasure measure;
  const Resolved fresh = resolve(s.scene, measure);
  struct Case {
    std::string name;
    LayoutChange change;
    Resolved start;
  };
  // The last case names a node that is in the scene, so it passes the first two conditions and
  // falls back only because the empty table has no entry for the top node.
  const std::vector<Case> cases{
      {"whole scene", {LayoutChange::Kind::SceneChanged, s.text}, Resolved()},
      {"node not in the scene", {LayoutChange::Kind::NodeChanged, NodeId::fresh()}, Resolved()},
      {"table that never placed the relayout top", {LayoutChange::Kind::NodeChanged, s.text}, Resolved()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so the update needs a copy to write to.
    Resolved resolved = c.start;
    resolved.update(s.scene, c.change, measure);
    EXPECT_EQ(resolved, fresh);
  }
}

// Relies on `update` erasing the frames of all invalidated nodes before placing. The placing pass
// skips a hidden node and what lies below it, so without the erase their old frames would remain.
TEST(ResolvedUpdate, HiddenNodeLosesItsFrame) {
  CardScene s;
  FixedMeasure measure;
  Resolved resolved = resolve(s.scene, measure);
  edit(s.scene, s.card, [](Node& node) { node.visible = false; });
  resolved.update(s.scene, LayoutChange{LayoutChange::Kind::FlowChanged, s.card}, measure);
  EXPECT_EQ(resolved.get(s.card), std::nullopt);
  EXPECT_EQ(resolved.get(s.text), std::nullopt);
  EXPECT_EQ(resolved, resolve(s.scene, measure));
}

// A canvas as the editor holds one: many small frames and texts straight
// under the root; a board (a fixed frame placing its children by hand) with
// children pinned by their constraints, a fixed frame holding a text and a
// hugging frame without auto layout; a hugging auto-layout column holding a
// card, a hugging row of texts, a fill text and an absolute child; a fixed
// row stretching its children.
struct Canvas {
  Scene scene = empty_scene();
  std::vector<NodeId> tiles;
  NodeId board;
  // One child per anchor, in the order of the loop that fills it: start, end, center, stretch,
  // scale. Tests pick children by index, so `pinned[3]` must stay the stretching one.
  std::vector<NodeId> pinned;
  NodeId inner;
  NodeId inner_text;
  NodeId hugger;
  NodeId hugged;
  NodeId beside;
  NodeId stack;
  NodeId card;
  NodeId line;
  NodeId line_text;
  NodeId fill_text;
  NodeId absolute;
  NodeId stretch;
  NodeId stretched;

  Canvas() {
    // Twenty tiles to a line, ten units apart. Each index ending in 3 is a text and the others are
    // frames, which the steps below depend on: tile 153 can be retexted, while 151 can be resized.
    // Tile 153 lies at (130, 70).
    for (int i = 0; i < 300; ++i) {
      Node node = i % 10 == 3 ? text_node("tile " + std::to_string(i)) : frame_node(8, 8);
      node.transform.translation = base::Vec3{static_cast<float>(i % 20) * 10, static_cast<float>(i / 20) * 10, 0};
      tiles.push_back(add(scene, scene.root(), std::move(node)));
    }
    Node board_node = frame_node(400, 300);
    board_node.transform.translation = base::Vec3{500, 0, 0};
    board = add(scene, scene.root(), std::move(board_node));
    for (const Anchor anchor : {Anchor::Start, Anchor::End, Anchor::Center, Anchor::Stretch, Anchor::Scale}) {
      Node node = frame_node(40, 30);
      node.transform.translation = base::Vec3{100, 50, 0};
      // The same anchor is used for both axes, so one child tests its rule on width and height
      // together.
      node.constraints = Constraints{anchor, anchor};
      pinned.push_back(add(scene, board, std::move(node)));
    }
    inner = add(scene, board, frame_node(120, 80));
    inner_text = add(scene, inner, with_sizing(text_node("inner"), SizingMode::Fill, SizingMode::Hug));
    // Hugs without an auto layout, so its size depends on where its children lie as well as on how
    // large they are. Moving a child can therefore matter here, not just resizing it.
    hugger = add(scene, board, with_sizing(frame_node(0, 0), SizingMode::Hug, SizingMode::Hug));
    hugged = add(scene, hugger, frame_node(30, 20));
    beside = add(scene, hugger, text_node("beside"));

    Node stack_node = with_sizing(frame_node(0, 0, column(6, Padding{4, 4, 4, 4})), SizingMode::Hug, SizingMode::Hug);
    stack_node.transform.translation = base::Vec3{0, 400, 0};
    stack = add(scene, scene.root(), std::move(stack_node));
    card = add(scene, stack, frame_node(150, 40));
    line = add(scene, stack, with_sizing(frame_node(0, 0, row(3)), SizingMode::Hug, SizingMode::Hug));
    line_text = add(scene, line, text_node("ab"));
    add(scene, line, text_node("cdef"));
    fill_text = add(scene, stack, with_sizing(text_node("a fill text"), SizingMode::Fill, SizingMode::Hug));
    Node absolute_node = frame_node(10, 10);
    absolute_node.layout_position = LayoutPosition::Absolute;
    absolute = add(scene, stack, std::move(absolute_node));

    AutoLayout stretching = row(5);
    // Stretching and spreading apart both depend on the row's own size, so resizing either the row
    // or one of its children can shift or resize several frames.
    stretching.cross = CrossAlign::Stretch;
    stretching.primary = PrimaryAlign::SpaceBetween;
    stretch = add(scene, scene.root(), frame_node(300, 90, stretching));
    stretched = add(scene, stretch, frame_node(40, 20));
    add(scene, stretch, with_sizing(frame_node(10, 10), SizingMode::Fill, SizingMode::Fixed));
  }
};

// One edit after another, each followed by the update the layout cache
// would run (a change of structure resolves afresh): after every step the
// table equals a full layout of the edited scene, and an edit below a top
// node that keeps its size leaves the shards of every other node shared.
TEST(ResolvedUpdate, EditsMatchAFullLayout) {
  Canvas c;
  Scene& scene = c.scene;
  const auto node_changed = [](const NodeId& id) { return LayoutChange{LayoutChange::Kind::NodeChanged, id}; };
  const auto flow_changed = [](const NodeId& id) { return LayoutChange{LayoutChange::Kind::FlowChanged, id}; };
  // Names an empty id on purpose: `update` tests the kind first and falls back to a full resolve
  // without looking the node up.
  const LayoutChange structure{LayoutChange::Kind::SceneChanged, NodeId{}};
  const auto move_to = [&](const NodeId& id, float x, float y) {
    edit(scene, id, [&](Node& node) { node.transform.translation = base::Vec3{x, y, 0}; });
  };
  // Usable on frames only, as the lookup of the frame data is not checked.
  const auto resize = [&](const NodeId& id, float width, float height) {
    edit(scene, id, [&](Node& node) { node.data.get_if<Frame>()->size = base::Vec2{width, height}; });
  };
  // The id is read before any step runs because the list of steps, including the `touched` ids, is
  // built in full up front.
  Node to_insert = frame_node(12, 12, row());
  const NodeId inserted = to_insert.id;

  struct Step {
    std::string name;
    // Edits the scene and answers the change to report for it. It runs when the loop reaches the
    // step, not when the list is built.
    std::function<LayoutChange()> apply;
    // The nodes whose shards the update may copy; empty: not checked.
    std::vector<NodeId> touched;
  };
  // The order matters: each step starts from the scene and table the previous one left, and some
  // undo or reuse an earlier edit. The `touched` lists end at the node where the climb stops. A
  // text in the fixed inner frame lists just the text and that frame, while a child of the hugging
  // frame also lists the hugging frame, the sibling beside it and the fixed board.
  const std::vector<Step> steps{
      {"move a root child", [&] { move_to(c.tiles[150], 1000, 1000); return node_changed(c.tiles[150]); },
       {c.tiles[150], scene.root()}},
      {"resize a root child", [&] { resize(c.tiles[151], 64, 48); return node_changed(c.tiles[151]); },
       {c.tiles[151], scene.root()}},
      {"retext a root text",
       [&] {
         set_text(scene, c.tiles[153], "a much longer tile");
         return node_changed(c.tiles[153]);
       },
       {c.tiles[153], scene.root()}},
      {"hide a root child", [&] { edit(scene, c.tiles[152], [](Node& n) { n.visible = false; });
         return flow_changed(c.tiles[152]); }, {c.tiles[152], scene.root()}},
      {"show it again", [&] { edit(scene, c.tiles[152], [](Node& n) { n.visible = true; });
         return flow_changed(c.tiles[152]); }, {c.tiles[152], scene.root()}},
      {"make a root child hug", [&] { edit(scene, c.tiles[154], [](Node& n) { n.sizing.width.mode = SizingMode::Hug; });
         return flow_changed(c.tiles[154]); }, {c.tiles[154], scene.root()}},
      {"move the board", [&] { move_to(c.board, 600, 10); return node_changed(c.board); }, {}},
      {"move a board child", [&] { move_to(c.pinned[0], 7, 9); return node_changed(c.pinned[0]); },
       {c.pinned[0], c.board}},
      {"retext inside a nested fixed frame", [&] { set_text(scene, c.inner_text, std::string(40, 'w'));
         return node_changed(c.inner_text); }, {c.inner_text, c.inner}},
      {"grow a hugging frame's child", [&] { resize(c.hugged, 90, 70); return node_changed(c.hugged); },
       {c.hugged, c.hugger, c.beside, c.board}},
      {"move a hugging frame's child", [&] { move_to(c.hugged, 15, 25); return node_changed(c.hugged); },
       {c.hugged, c.hugger, c.beside, c.board}},
      {"resize a child of the auto-layout column", [&] { resize(c.card, 220, 60); return node_changed(c.card); }, {}},
      {"retext inside a hugging row", [&] { set_text(scene, c.line_text, std::string(30, 'x'));
         return node_changed(c.line_text); }, {}},
      {"move an absolute child", [&] { move_to(c.absolute, 33, 44); return node_changed(c.absolute); },
       {c.absolute}},
      {"take the absolute child into the flow", [&] {
         edit(scene, c.absolute, [](Node& n) { n.layout_position = LayoutPosition::Auto; });
         return flow_changed(c.absolute); }, {}},
      {"make the fill text fixed", [&] {
         edit(scene, c.fill_text, [](Node& n) { n.sizing.width.mode = SizingMode::Fixed; });
         return flow_changed(c.fill_text); }, {}},
      {"resize a stretched child", [&] { resize(c.stretched, 70, 5); return node_changed(c.stretched); }, {}},
      {"resize the stretching row", [&] { resize(c.stretch, 260, 120); return node_changed(c.stretch); }, {}},
      {"insert a root child", [&] {
         // EXPECT_TRUE is needed in these steps because a failing ASSERT_TRUE executes a plain
         // `return`, which a lambda answering a `LayoutChange` cannot do.
         EXPECT_TRUE(scene.insert(scene.root(), to_insert, 40).has_value());
         return structure; }, {}},
      {"move the inserted child", [&] { move_to(inserted, -5, -6); return node_changed(inserted); },
       {inserted, scene.root()}},
      {"reorder the column", [&] { EXPECT_TRUE(scene.reparent(c.card, c.stack, 2).has_value()); return structure; },
       {}},
      {"delete a root child", [&] { EXPECT_TRUE(scene.remove(c.tiles[10]).has_value()); return structure; }, {}},
      {"move a hugging frame into the column", [&] {
         EXPECT_TRUE(scene.reparent(c.hugger, c.stack, 0).has_value());
         return structure; }, {}},
      {"grow the moved hugging frame's child", [&] { resize(c.hugged, 10, 200); return node_changed(c.hugged); },
       {}},
  };

  FixedMeasure measure;
  Resolved resolved = resolve(scene, measure);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Taken before the update. The copy shares its shards with `resolved`, and the sharing check
    // afterwards shows which of them the update replaced.
    const Resolved before = resolved;
    const LayoutChange change = step.apply();
    resolved.update(scene, change, measure);
    // Stops at the first mismatch, since later steps build on the same table and would mostly
    // repeat the failure.
    ASSERT_EQ(resolved, resolve(scene, measure));
    if (!step.touched.empty()) expect_untouched_shards_shared(before, resolved, step.touched);
  }
}

// The children of a resized board follow it through their constraints:
// the board's update, then one update per answered child, each match a
// full layout.
TEST(ResolvedUpdate, ConstraintChildrenFollowingAResizedParentMatchAFullLayout) {
  Canvas c;
  FixedMeasure measure;
  Resolved resolved = resolve(c.scene, measure);
  edit(c.scene, c.board, [](Node& node) { node.data.get_if<Frame>()->size = base::Vec2{520, 240}; });
  resolved.update(c.scene, LayoutChange{LayoutChange::Kind::NodeChanged, c.board}, measure);
  ASSERT_EQ(resolved, resolve(c.scene, measure));

  // The call gets the old size and the new one. The stretching child starts 40 by 30 at (100, 50)
  // in a 400 by 300 board, leaving 260 free on its right. In a width of 520 it becomes 520 - 100 -
  // 260 = 160 wide. Its height would be 30 - 60 = -30 and ends at 0.
  const std::vector<ResizeAnswer> answers = answer_resize(c.scene, c.board, 400, 300, 520, 240);
  // An empty answer would skip the loop below and leave the per-child updates untested.
  ASSERT_FALSE(answers.empty());
  for (const ResizeAnswer& answer : answers) {
    SCOPED_TRACE(answer.node.to_string());
    edit(c.scene, answer.node, [&](Node& node) {
      node.transform.translation = base::Vec3{answer.x, answer.y, 0};
      // The width and height count only when the answer asks for a resize; the position is written
      // for every answer.
      if (answer.resize) node.data.get_if<Frame>()->size = base::Vec2{answer.width, answer.height};
    });
    resolved.update(c.scene, LayoutChange{LayoutChange::Kind::NodeChanged, answer.node}, measure);
    ASSERT_EQ(resolved, resolve(c.scene, measure));
  }
  // The stretching child absorbed the 120 more width and 60 less height.
  EXPECT_EQ(resolved.get(c.pinned[3]), (ResolvedFrame{{}, 160, 0, 100, 50, false}));
}

// Walking only a top node's dirty children must leave the very tables that
// walking all of them does, also in trees only a broken document holds: a
// dirty child listed twice, a sibling also listed below the dirty child, the
// top listed below its dirty child.
TEST(ResolvedUpdate, WalkingOnlyDirtyChildrenLeavesTheSameTables) {
  // Compares the narrowed walk with the full walk, not with a fresh resolution, since the question
  // is whether skipping clean children can be noticed in any of the three tables.
  struct Case {
    std::string name;
    // Breaks the tree built below: the top, its changed child, that child's
    // own child and an untouched sibling of the changed child.
    std::function<void(Node& top, Node& changed, Node& below, Node& sibling)> damage;
  };
  const std::vector<Case> cases{
      {"sound tree", [](Node&, Node&, Node&, Node&) {}},
      {"changed child listed twice",
       [](Node& top, Node& changed, Node&, Node&) { top.children.push_back(changed.id); }},
      {"sibling listed below the changed child, before it",
       [](Node& top, Node& changed, Node&, Node& sibling) {
         changed.children.push_back(sibling.id);
         // Puts the sibling first in the top's list, so the walk meets it there before meeting it
         // again below the changed child. The next case keeps the opposite order.
         std::swap(top.children.front(), top.children.back());
       }},
      {"sibling listed below the changed child, after it",
       [](Node&, Node& changed, Node&, Node& sibling) { changed.children.push_back(sibling.id); }},
      {"top listed below the changed child",
       [](Node& top, Node&, Node& below, Node&) { below.children.push_back(top.id); }},
      {"changed child not listed by its parent",
       [](Node& top, Node& changed, Node&, Node&) { std::erase(top.children, changed.id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A group has no frame data and so no auto layout, the kind of top node for which walking only
    // dirty children is meant.
    Node top = make_node(NodeData{Group{}});
    Node changed = with_sizing(frame_node(50, 40), SizingMode::Hug, SizingMode::Fixed);
    changed.transform.translation = base::Vec3{5, 6, 0};
    Node below = with_sizing(text_node("below"), SizingMode::Fill, SizingMode::Hug);
    Node sibling = with_sizing(frame_node(70, 30), SizingMode::Fill, SizingMode::Fixed);
    // The links are set by hand instead of through `add`, because the damaged cases need parent
    // and child lists that disagree.
    changed.parent = top.id;
    changed.children = {below.id};
    below.parent = changed.id;
    sibling.parent = top.id;
    top.children = {changed.id, sibling.id};
    // Must come before the nodes go into the map, which is given the nodes as they are at that
    // moment.
    c.damage(top, changed, below, sibling);
    OrderedNodes nodes;
    for (const Node* node : {&top, &changed, &below, &sibling}) nodes.insert(node->id, *node);
    const Scene scene(SceneId::fresh(), "Broken", SceneKind::TwoD, SceneCamera{SceneCamera::Orthographic{}},
                      PrototypeDevice{}, top.id, nodes);

    FixedMeasure measure;
    const Resolved before = resolve(scene, measure);
    // No edit follows the first resolve; the change serves only to choose which nodes count as
    // dirty.
    const LayoutChange change{LayoutChange::Kind::NodeChanged, below.id};
    const std::vector<NodeId> invalidated = incremental::invalidated_nodes(scene, change);
    const internal::DirtySet dirty(invalidated.begin(), invalidated.end());
    // Repeats the sequence `update` uses: measure, erase the invalidated frames and offers, then
    // place. Each run starts from its own copies of the old tables, so the second is not
    // influenced by the first.
    const auto run = [&](bool only_dirty) {
      Resolved::Frames frames = before.frames();
      Resolved::Sizes natural = before.natural();
      Resolved::Sizes offered = before.offered();
      internal::LayoutPasses passes(scene, measure, frames, natural, offered, &dirty);
      if (only_dirty) passes.visit_only(top.id, internal::children_in_dirty(*scene.node(top.id), dirty));
      passes.measure(top.id);
      for (const NodeId& id : invalidated) {
        frames.erase(id);
        offered.erase(id);
      }
      // Both runs offer the top the same empty size, so any difference between them comes from
      // which children were visited.
      passes.place(top.id, false, Size{});
      return Resolved(std::move(frames), std::move(natural), std::move(offered));
    };
    EXPECT_EQ(run(true), run(false));
  }
}

TEST(ResolvedUpdate, DirtyChildrenOfALongListComeInOrderWithRepeats) {
  Scene scene = empty_scene();
  std::vector<NodeId> children;
  for (int i = 0; i < 6000; ++i) children.push_back(add(scene, scene.root(), frame_node(1, 1)));
  // A copy of the root, so the repeated child is added to this list and not to the scene.
  Node root = *scene.node(scene.root());
  root.children.push_back(children[10]);
  // The root's own id and a fresh id are not in the child list and must be ignored. Child 10 is
  // listed both at its place and at the end, so it is answered twice, in list order and not in the
  // set's order.
  const internal::DirtySet few{children[4000], children[10], scene.root(), NodeId::fresh()};
  EXPECT_EQ(internal::children_in_dirty(root, few),
            (std::vector<NodeId>{children[10], children[4000], children[10]}));
  EXPECT_TRUE(internal::children_in_dirty(root, internal::DirtySet{}).empty());

  // Dirty sets of every size the search is tuned for, each holding every
  // seventh child and as many ids that are no child.
  for (const std::size_t size : {100U, 1000U, 5000U}) {
    SCOPED_TRACE(size);
    internal::DirtySet dirty;
    for (std::size_t i = 0; i < size; ++i) {
      // Stepping by 7 through 6000 children wraps around without repeating an index, as 7 and 6000
      // share no factor. Child 10 is reached at i = 3430, since 24010 leaves 10 after dividing by
      // 6000, so only the largest set holds the child that is listed twice.
      dirty.insert(children[i * 7 % children.size()]);
      dirty.insert(NodeId::fresh());
    }
    // A plain scan of the whole list serves as the reference for order and repeats.
    std::vector<NodeId> expected;
    for (const NodeId& child : root.children) {
      if (dirty.contains(child)) expected.push_back(child);
    }
    EXPECT_EQ(internal::children_in_dirty(root, dirty), expected);
  }
}

// Random trees of nested layouts, edited one node at a time: every update
// must leave the same table a fresh resolution builds.
// Random scenes of 150 nodes and random edits of them: texts and sizes,
// places, sizing modes, visibility and layout positions.
struct RandomScenes {
  // The fixed seed makes a failing round and step repeatable. Each test creates its own object and
  // so starts from the same sequence.
  std::mt19937 random{20240611};

  // Answers 0 to n - 1, so `n` must be above 0. Picking from a list therefore needs a list that is
  // not empty.
  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  SizingMode random_mode() { return static_cast<SizingMode>(pick(3)); }
  const NodeId& pick_from(const std::vector<NodeId>& ids) {
    return ids[static_cast<std::size_t>(pick(static_cast<int>(ids.size())))];
  }

  // A scene of nested frames (most with auto layout) and texts; its nodes
  // but the root go into `nodes`.
  Scene scene(std::vector<NodeId>& nodes) {
    Scene scene = empty_scene();
    // Starts with the root, so there is a parent to pick from the first turn on. Only frames are
    // added later, which keeps texts without children.
    std::vector<NodeId> frames{scene.root()};
    for (int i = 0; i < 150; ++i) {
      const NodeId parent = pick_from(frames);
      // About one node in three is a text of 1 to 40 characters, never empty. Frames may come out
      // 0 wide or 0 high.
      Node node = pick(3) == 0 ? text_node(std::string(static_cast<std::size_t>(1 + pick(40)), 'a'))
                               : frame_node(static_cast<float>(pick(120)), static_cast<float>(pick(80)));
      if (Frame* frame = node.data.get_if<Frame>(); frame != nullptr && pick(4) != 0) {
        AutoLayout layout = pick(2) == 0 ? row(static_cast<float>(pick(8))) : column(static_cast<float>(pick(8)));
        layout.padding = Padding{static_cast<float>(pick(5)), static_cast<float>(pick(5)),
                                 static_cast<float>(pick(5)), static_cast<float>(pick(5))};
        layout.primary = static_cast<PrimaryAlign>(pick(4));
        layout.cross = static_cast<CrossAlign>(pick(4));
        layout.wrap = pick(3) == 0;
        frame->auto_layout = layout;
      }
      node.sizing.width.mode = random_mode();
      node.sizing.height.mode = random_mode();
      if (pick(6) == 0) node.sizing.width.max = static_cast<float>(pick(100));
      if (pick(8) == 0) node.layout_position = LayoutPosition::Absolute;
      node.transform.translation = base::Vec3{static_cast<float>(pick(50)), static_cast<float>(pick(50)), 0};
      // Has to be read before the node is moved into the scene on the next line.
      const bool is_frame = node.data.get_if<Frame>() != nullptr;
      const NodeId id = add(scene, parent, std::move(node));
      if (is_frame) frames.push_back(id);
      nodes.push_back(id);
    }
    return scene;
  }

  // Edits `id` one of four ways; answers the kind of change it made.
  LayoutChange edit_node(Scene& scene, const NodeId& id) {
    // Content, size and position edits stay with this kind. The edits of sizing modes, visibility
    // and layout position switch it to `FlowChanged`, because they can alter how the parent treats
    // the node.
    LayoutChange change{LayoutChange::Kind::NodeChanged, id};
    switch (pick(4)) {
      case 0:
        edit(scene, id, [&](Node& node) {
          if (Text* text = node.data.get_if<Text>()) {
            text->spans.front().text = std::string(static_cast<std::size_t>(1 + pick(60)), 'b');
          } else if (Frame* frame = node.data.get_if<Frame>()) {
            frame->size = base::Vec2{static_cast<float>(pick(150)), static_cast<float>(pick(150))};
          }
        });
        break;
      case 1:
        edit(scene, id, [&](Node& node) {
          node.transform.translation = base::Vec3{static_cast<float>(pick(50)), static_cast<float>(pick(50)), 0};
        });
        break;
      case 2:
        change.kind = LayoutChange::Kind::FlowChanged;
        edit(scene, id, [&](Node& node) {
          // The new modes may equal the old ones, so an update can also be run for an edit that
          // alters nothing.
          node.sizing.width.mode = random_mode();
          node.sizing.height.mode = random_mode();
        });
        break;
      case 3:
        change.kind = LayoutChange::Kind::FlowChanged;
        edit(scene, id, [&](Node& node) {
          if (pick(2) == 0) {
            node.visible = !node.visible;
            return;
          }
          node.layout_position =
              node.layout_position == LayoutPosition::Auto ? LayoutPosition::Absolute : LayoutPosition::Auto;
        });
        break;
    }
    return change;
  }
};

TEST(ResolvedUpdate, RandomEditsMatchFreshResolutions) {
  RandomScenes r;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::vector<NodeId> nodes;
    Scene scene = r.scene(nodes);
    FixedMeasure measure;
    // Resolved once per round and then only updated, so an entry left stale by one step is carried
    // into the next ones.
    Resolved resolved = resolve(scene, measure);
    for (int step = 0; step < 40; ++step) {
      const LayoutChange change = r.edit_node(scene, r.pick_from(nodes));
      resolved.update(scene, change, measure);
      const Resolved fresh = resolve(scene, measure);
      ASSERT_EQ(resolved, fresh) << "step " << step;
    }
  }
}

// Several nodes edited at once, anywhere in the tree (siblings in one auto
// layout, a node and its own ancestors among them): the changes found
// between the two versions, updated one by one in a shuffled order, give
// the fresh layout of the edited scene, and so do the updates made of them
// (`updates_for`).
TEST(ResolvedUpdate, EditsOfManyNodesAtOnceUpdatedOneByOneMatchFreshResolutions) {
  RandomScenes r;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::vector<NodeId> nodes;
    Scene scene = r.scene(nodes);
    FixedMeasure measure;
    Resolved resolved = resolve(scene, measure);
    Resolved planned = resolved;
    for (int step = 0; step < 30; ++step) {
      const Scene before = scene;
      // A set, because the same node can be picked more than once among the 2 to 13 edits of a
      // step, while the changes are compared by node.
      std::set<NodeId> edited;
      const int count = 2 + r.pick(12);
      for (int i = 0; i < count; ++i) {
        const NodeId id = r.pick_from(nodes);
        (void)r.edit_node(scene, id);
        edited.insert(id);
      }
      std::optional<std::vector<incremental::SingleChange>> changes = incremental::node_changes(before, scene, 64);
      ASSERT_TRUE(changes.has_value()) << "step " << step;
      std::set<NodeId> found;
      for (const incremental::SingleChange& c : *changes) found.insert(c.change.node);
      ASSERT_EQ(found, edited) << "step " << step;
      // Runs the merged updates on a table of its own, so that they and the one-by-one updates are
      // checked separately. It also reads the list before the shuffle reorders it.
      for (const LayoutChange& update : incremental::updates_for(scene, *changes)) {
        planned.update(scene, update, measure);
      }
      std::shuffle(changes->begin(), changes->end(), r.random);
      // Each update sees a scene in which all the edits are already made, while the table still
      // lacks those not yet processed. Hence the comparison with the fresh layout waits until the
      // last change is done.
      for (const incremental::SingleChange& c : *changes) resolved.update(scene, c.change, measure);
      const Resolved fresh = resolve(scene, measure);
      ASSERT_EQ(resolved, fresh) << "step " << step;
      ASSERT_EQ(planned, fresh) << "step " << step;
    }
  }
}

// What the changes between two versions are not given for: a change of the
// tree, more changed nodes than asked for, or none.
TEST(ResolvedUpdate, NodeChangesAreNotGivenForATreeChangeTooManyNodesOrNone) {
  Canvas c;
  const Scene before = c.scene;
  // Equal versions answer none, not an empty list.
  EXPECT_EQ(incremental::node_changes(before, c.scene, 64), std::nullopt);

  Scene moved = c.scene;
  for (int i = 0; i < 3; ++i) {
    edit(moved, c.tiles[static_cast<std::size_t>(i)],
         [](Node& node) { node.transform.translation = base::Vec3{1, 2, 0}; });
  }
  ASSERT_TRUE(incremental::node_changes(before, moved, 3).has_value());
  // The limit is inclusive: three moved nodes fit a limit of 3, while a limit of 2 gives none at
  // all and not a shortened list.
  EXPECT_EQ(incremental::node_changes(before, moved, 3)->size(), 3U);
  EXPECT_EQ(incremental::node_changes(before, moved, 2), std::nullopt);
  EXPECT_EQ(incremental::single_change(before, moved), std::nullopt);

  Scene reparented = moved;
  // The card stays under the same parent and only moves from first to third place. A new order of
  // children already counts as a change of the tree.
  ASSERT_TRUE(reparented.reparent(c.card, c.stack, 2).has_value());
  EXPECT_EQ(incremental::node_changes(before, reparented, 64), std::nullopt);
}

// Edits of many children of one auto-layout frame of a fixed size are one
// update of that frame; moves of the root's children stay an update each,
// and changes the layout does not read are none.
TEST(ResolvedUpdate, ManyEditsInOneAutoLayoutAreOneUpdateOfIt) {
  Scene scene = empty_scene();
  // The fixed size keeps the rows' changes inside the list. Resized, the rows add up to 1580 and
  // the 39 gaps to 156, so the content of 1736 also fits the height of 2000.
  const NodeId list = add(scene, scene.root(), frame_node(300, 2000, column(4)));
  std::vector<NodeId> rows;
  std::vector<NodeId> tiles;
  for (int i = 0; i < 40; ++i) {
    rows.push_back(add(scene, list, frame_node(280, 20)));
    tiles.push_back(add(scene, scene.root(), frame_node(10, 10)));
  }
  const Scene before = scene;
  for (int i = 0; i < 40; ++i) {
    edit(scene, rows[std::size_t(i)],
         [&](Node& node) { node.data.get_if<Frame>()->size = base::Vec2{280, float(20 + i)}; });
    edit(scene, tiles[std::size_t(i)], [&](Node& node) { node.transform.translation = base::Vec3{float(i), 500, 0}; });
  }
  edit(scene, tiles[0], [](Node& node) { node.opacity = 0.5F; });
  const std::optional<std::vector<incremental::SingleChange>> changes = incremental::node_changes(before, scene, 100);
  ASSERT_TRUE(changes.has_value());
  // Forty rows and forty tiles. The first row is counted too, although its new height, 20 + 0, is
  // the one it had. The opacity edit adds nothing, since tile 0 is already in the list for its
  // move.
  ASSERT_EQ(changes->size(), 80U);
  const std::vector<LayoutChange> updates = incremental::updates_for(scene, *changes);
  EXPECT_EQ(std::ranges::count(updates, LayoutChange{LayoutChange::Kind::NodeChanged, list}), 1);
  // One update for the list, standing in for its forty rows, plus one for each of the forty moved
  // tiles.
  EXPECT_EQ(updates.size(), 41U);
  FixedMeasure measure;
  // Resolves the version before the edits, so that the 41 updates have to bring in all the
  // differences.
  Resolved resolved = resolve(before, measure);
  for (const LayoutChange& update : updates) resolved.update(scene, update, measure);
  EXPECT_EQ(resolved, resolve(scene, measure));
}

}  // namespace
}  // namespace florn::domain::layout
