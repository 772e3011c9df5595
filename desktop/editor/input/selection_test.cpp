// Selection changes over a domain-built document: on `SelectionOperations`
// without a window, selecting by ids with its refusals, silent selection,
// selection entries and their box, groups' hit records, the selection's
// parents and the refusals of an action over it, what the change fan-out
// hears of a selection and a nudge run through the real edit verbs; and the
// double-click test.

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/changes/testing/document_changes_fixture.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace base = florn::base;
namespace fx = florn::renderer::scene_draw::testing;
using Clock = std::chrono::steady_clock;

// A `SelectionOperations` over `document` without a window: the edits it runs
// answer nothing and the document's road changes nothing; `locks` are what
// the road answers for the session's locks.
struct DeskOver {
  // Takes the document by value and moves it into the session's fixture, so the caller's ids stay
  // usable but its document does not.
  explicit DeskOver(domain::Document document) : parts(std::move(document)) {}
  struct Road final : window::DocumentEditsStub {
    // Read on each call, so a test can set or clear a lock between two actions on the same desk.
    window::SessionLocks locks;
    window::SessionLocks session_locks() const override { return locks; }
  };
  struct NoEdits final : window::ProtocolEdits {
    // The tests over this desk look at selections, entries and refusals, and none of them expects
    // an edit to be carried out.
    std::optional<florn::protocol::Reply> apply_edit(florn::protocol::Edit /*edit*/) override { return std::nullopt; }
    void reorder_selection(std::uint8_t /*direction*/) override {}
  };
  const std::vector<domain::NodeId>& selection() const { return parts.session.selection(); }

  window::ContextFixture parts;
  florn::renderer::import::ImportedMeshes meshes;
  NoEdits edits;
  Road road;
  // Comes after the members it is built from, as they must exist first. The callback says that no
  // transform drag runs, so a hold can come only from the road's `locks`.
  window::SelectionOperations desk{parts.context, meshes, edits, road, [] { return false; }};
};

// A frame A, a hidden frame H, a locked frame L and a group G holding a
// frame inside it at (300, 300).
struct SelectingNodes {
  domain::Document document() {
    fx::SceneFixture fixture;
    a = fixture.add(fx::at(fx::frame(100, 100), 100, 100));
    domain::Node hidden_node = fx::at(fx::frame(10, 10), 0, 0);
    hidden_node.visible = false;
    hidden = fixture.add(std::move(hidden_node));
    domain::Node locked_node = fx::at(fx::frame(10, 10), 0, 0);
    locked_node.locked = true;
    locked = fixture.add(std::move(locked_node));
    group = fixture.add(fx::at(fx::group(), 300, 300));
    // The child sits at (10, 5) in the group's space, so in the scene it covers 310 to 350 across
    // and 305 to 325 down. The group's box test counts on these numbers.
    child = fixture.add(fx::at(fx::frame(40, 20), 10, 5), group);
    domain::Document built = domain::Document::untitled();
    built.add_scene(fixture.scene);
    return built;
  }
  domain::NodeId a, hidden, locked, group, child;
};

// Before a `SelectionOperations` without a window.
struct DeskSelecting : SelectingNodes {
  DeskSelecting() : over(document()) {}
  window::SelectionOperations& desk() { return over.desk; }
  const std::vector<domain::NodeId>& selection() const { return over.selection(); }
  DeskOver over;
};

TEST(SelectByIds, TheFirstBadIdFailsWithItsTextAndKeepsTheSelection) {
  DeskSelecting s;
  // A known selection to begin with, which each failing call below must leave as it is.
  ASSERT_TRUE(s.desk().select_by_ids({s.a}, false).has_value());
  const domain::NodeId missing = domain::NodeId::fresh();
  struct Case {
    const char* name;
    std::vector<domain::NodeId> ids;
    std::string text;
  };
  // The bad id is placed behind or between good ones, so a call that selected nodes as it went
  // would leave the group selected. The whole list has to pass before anything changes.
  const Case cases[] = {
      {"missing among valid", {s.group, missing, s.child}, fmt::format("no node {} in the open scene", missing.to_string())},
      {"hidden", {s.hidden}, fmt::format("node {} is locked or hidden", s.hidden.to_string())},
      {"locked", {s.group, s.locked}, fmt::format("node {} is locked or hidden", s.locked.to_string())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto selected = s.desk().select_by_ids(c.ids, false);
    ASSERT_FALSE(selected.has_value());
    EXPECT_EQ(selected.error(), c.text);
    EXPECT_EQ(s.selection(), std::vector{s.a});
  }
}

TEST(SelectByIds, AddingKeepsTheOldEntriesFirstWithoutDuplicates) {
  DeskSelecting s;
  ASSERT_TRUE(s.desk().select_by_ids({s.a}, false).has_value());
  // `a` is already selected and keeps its place at the front; `child` is asked for twice and added
  // once.
  ASSERT_TRUE(s.desk().select_by_ids({s.child, s.a, s.child}, true).has_value());
  EXPECT_EQ(s.selection(), (std::vector{s.a, s.child}));
  // Without `add` the old selection is dropped, not merged.
  ASSERT_TRUE(s.desk().select_by_ids({s.group}, false).has_value());
  EXPECT_EQ(s.selection(), std::vector{s.group});
}

// An unchanged selection is no change: the document's road (the real one,
// over recording followers) hears none, so nothing follows it, while the
// same nodes in another order are one. In the window the followers' answer
// to a selection change posts the layer rows with the omnibar's context.
TEST(SetSelection, TheSameNodesInTheSameOrderPostNothing) {
  SelectingNodes nodes;
  // The real change road in place of the silent one, so the followers' record shows whether a
  // selection was passed on at all.
  window::DocumentChangesFixture road(nodes.document());
  florn::renderer::import::ImportedMeshes meshes;
  DeskOver::NoEdits edits;
  // `road.changes` serves as the document's road here, which is how set_selection() reaches the
  // recording followers.
  window::SelectionOperations desk{road.base.context, meshes, edits, road.changes, [] { return false; }};
  desk.set_selection({nodes.a, nodes.child});
  EXPECT_EQ(road.followers.count("selection_changed"), 1U);
  (void)road.base.outbox.take();
  road.base.outbox.reset();  // an event posted now would be delivered
  // Cleared so that the checks below see just what the next calls cause; the count of 1 at the end
  // depends on it.
  road.followers.calls.clear();
  desk.set_selection({nodes.a, nodes.child});
  EXPECT_TRUE(road.followers.calls.empty()) << "no omnibar context for an unchanged selection";
  EXPECT_TRUE(road.base.outbox.take().empty());
  // The same two nodes swapped. Selections are compared as ordered lists, since the order carries
  // meaning: the first entry, for one, gives a shared summary its rotation.
  desk.set_selection({nodes.child, nodes.a});
  EXPECT_EQ(road.followers.count("selection_changed"), 1U) << "another order is a change";
  EXPECT_EQ(road.session().selection(), (std::vector{nodes.child, nodes.a}));
}

TEST(SelectVisibleIds, SkipsWhatCannotBeSelectedAndAnEmptyCallClears) {
  DeskSelecting s;
  // The hidden and locked nodes drop out without an error and the second `a` is ignored, where
  // select_by_ids() would fail on the first hidden node.
  s.desk().select_visible_ids({s.hidden, s.a, s.locked, s.a, s.child});
  EXPECT_EQ(s.selection(), (std::vector{s.a, s.child}));
  s.desk().select_visible_ids({});
  EXPECT_TRUE(s.selection().empty());
  // Selecting a node without an entry is no error either; it leaves nothing selected.
  s.desk().select_only(s.hidden);
  EXPECT_TRUE(s.selection().empty()) << "a hidden node has no entry";
  s.desk().select_only(s.child);
  EXPECT_EQ(s.selection(), std::vector{s.child});
}

TEST(SelectionEntry, AGroupGetsTheBoxOfItsVisibleChildrenInItsOwnSpace) {
  DeskSelecting s;
  const auto entry = s.desk().selection_entry(s.group);
  ASSERT_TRUE(entry.has_value());
  const auto& flat = std::get<window::SelectionEntry::Flat>(entry->value);
  EXPECT_EQ(flat.hit.node, s.group);
  // The hit's transform takes the group's own origin to where the group stands, while its bounds
  // stay in the group's space.
  EXPECT_EQ(flat.hit.transform.transform_point({0, 0}), (base::Vec2{300, 300}));
  // The bounds read x, y, width, height. They start at the child's corner (10, 5) and not at the
  // group's origin.
  EXPECT_EQ(flat.hit.bounds, (florn::renderer::hit::LocalBounds{10, 5, 40, 20}));
  const auto box = window::union_bounds_of({*entry});
  ASSERT_TRUE(box.has_value());
  // Bounds plus transform: 300 + 10 and 300 + 5 give the near corner, and adding 40 and 20 gives
  // the far one. This box holds minimum and maximum, not a size.
  EXPECT_EQ(*box, (domain::Bounds{310, 305, 350, 325}));
  EXPECT_EQ(s.desk().selection_entry(domain::NodeId::fresh()), std::nullopt);
}

TEST(SelectionEntry, TheBoxOfARotatedEntryHoldsItsFourRotatedCorners) {
  constexpr float kTolerance = 1e-4F;
  const float c = std::cos(std::numbers::pi_v<float> / 4);
  const float s = std::sin(std::numbers::pi_v<float> / 4);
  // A 10 × 10 square turned by 45 degrees about its corner at (10, 0). Its corners land near (10,
  // 0), (17.07, 7.07), (10, 14.14) and (2.93, 7.07).
  window::SelectionEntry turned{window::SelectionEntry::Flat{
      florn::renderer::hit::Hit{base::Affine2{c, s, -s, c, 10, 0}, domain::NodeId::fresh(), {0, 0, 10, 10}}}};
  // Spans -5 to 0 across and 2 to 3 down. Its large depth of -100 to 100 must not show in the flat
  // box.
  window::SelectionEntry spatial{window::SelectionEntry::Spatial{domain::NodeId::fresh(), {{-5, 2, -100}, {0, 3, 100}}}};
  const auto box = window::union_bounds_of({turned, spatial});
  ASSERT_TRUE(box.has_value());
  const float reach = 10.0F * std::sqrt(2.0F);
  // The left edge comes from the spatial entry and the other three from the turned square, so each
  // kind of entry has a part in the union.
  EXPECT_NEAR(box->min_x, -5.0F, kTolerance);
  EXPECT_NEAR(box->max_x, 10.0F + reach / 2, kTolerance);
  EXPECT_NEAR(box->min_y, 0.0F, kTolerance);
  EXPECT_NEAR(box->max_y, reach, kTolerance);
  EXPECT_EQ(window::union_bounds_of({}), std::nullopt);
}

TEST(DoubleClick, HalfASecondAndSixPixelsBothCountInclusive) {
  const Clock::time_point t0{};
  const base::Vec2 p{100, 100};
  struct Case {
    const char* name;
    Clock::duration after;
    base::Vec2 at;
    bool expected;
  };
  // Each case changes either the time or the place and keeps the other well within its limit, so a
  // wrong answer points at one of the two. The pairs sit on the limit and just past it.
  const Case cases[] = {
      {"same place, 0.5 s", std::chrono::nanoseconds(500000000), p, true},
      {"0.5 s and 1 ns", std::chrono::nanoseconds(500000001), p, false},
      {"6 pixels", std::chrono::milliseconds(10), {106, 100}, true},
      {"6.01 pixels", std::chrono::milliseconds(10), {106.01F, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The time of the present click comes first and that of the one before it second.
    EXPECT_EQ(window::within_double_click_at(t0 + c.after, t0, p, c.at), c.expected);
  }
  // Here the earlier click is stamped three seconds after the present one. The negative span is
  // taken as zero and not as a distance in time, so the pair still counts.
  EXPECT_TRUE(window::within_double_click_at(t0, t0 + std::chrono::seconds(3), p, p)) << "a later click counts as no time";
  // With no click before it, a click can't be a double one, even at the same place.
  EXPECT_FALSE(window::within_double_click_at(t0, std::nullopt, p, p));
}

}  // namespace
}  // namespace FLORN_UNIT

namespace FLORN_UNIT {
namespace {

// Each selected node gives its parent, in order, repeats kept; a node
// right under the scene's root gives none.
TEST(SelectionParents, EachEntryGivesItsParentAndTopLevelNodesNone) {
  fx::SceneFixture fixture;
  // `p` and `q` stand right under the root and hold the others, so the same scene serves for
  // nested and for top-level selections.
  const domain::NodeId p = fixture.add(fx::frame(300, 100));
  const domain::NodeId a = fixture.add(fx::frame(20, 20), p);
  const domain::NodeId b = fixture.add(fx::frame(20, 20), p);
  const domain::NodeId q = fixture.add(fx::group());
  const domain::NodeId c = fixture.add(fx::frame(20, 20), q);
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  DeskOver over(std::move(document));
  struct Case {
    const char* name;
    std::vector<domain::NodeId> selected, parents;
  };
  // Both siblings answer `p`, so a caller that wants each parent once has to remove the repeats
  // itself.
  const Case cases[] = {{"two siblings", {a, b}, {p, p}},
                        {"cousins in selection order", {c, a}, {q, p}},
                        {"top level", {p, q}, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Replaces what the case before left selected, so the cases don't depend on one another.
    over.desk.set_selection(k.selected);
    EXPECT_EQ(over.desk.selection_parents(), k.parents);
  }
}

TEST(SelectionAction, AlignInsideAutoLayoutNeedsASelectionAndADragHoldsEveryActionBack) {
  fx::SceneFixture fixture;
  domain::Node flow = fx::frame(300, 100);
  // A default auto layout is enough: what matters is that the frame has one.
  flow.data.get_if<domain::Frame>()->auto_layout = domain::AutoLayout{};
  const domain::NodeId parent = fixture.add(flow);
  const domain::NodeId placed = fixture.add(fx::frame(20, 20), parent);
  // Stands outside the auto-layout frame, for the actions that should not meet the layout's
  // refusal.
  const domain::NodeId loose = fixture.add(fx::at(fx::frame(20, 20), 400, 0));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  DeskOver over(std::move(document));

  ASSERT_TRUE(over.desk.select_by_ids({placed}, false).has_value());
  // The braces set just the kind; the edge to align to is a field of its own, and `Left` unless
  // set.
  window::SelectionAction align{window::SelectionAction::Kind::Align};
  align.align = domain::Align::Top;
  const auto refused = over.desk.apply_selection_action(align);
  ASSERT_FALSE(refused.has_value());
  // A node is selected, yet aligning it inside the auto layout is answered with the same text as
  // an empty selection.
  EXPECT_EQ(refused.error(), "shortcut requires a selection");

  ASSERT_TRUE(over.desk.select_by_ids({loose}, false).has_value());
  // Set after selecting, with a node the action could work on, so the refusal must come from the
  // lock.
  over.road.locks.gizmo_drag = true;
  const auto held = over.desk.apply_selection_action(window::SelectionAction{window::SelectionAction::Kind::Duplicate});
  ASSERT_FALSE(held.has_value());
  EXPECT_EQ(held.error(), "a gizmo drag is in progress");
  EXPECT_FALSE(over.parts.session.gesture().has_value());
  EXPECT_TRUE(over.parts.session.history().undo_entries().empty());

  // The lock has to go first: with it still set, the action could be refused for the drag and the
  // empty selection would not be what is tested.
  over.road.locks.gizmo_drag = false;
  over.desk.set_selection({});
  const auto empty = over.desk.apply_selection_action(window::SelectionAction{window::SelectionAction::Kind::Group});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "shortcut requires a selection");
}

// Children A, B, C, D of an auto-layout frame: nudging three neighbours
// moves each one place as a block, forward or backward, in one step; the
// nudge's restacks run through the real edit verbs over the session
// (edits/testing/edit_verbs_rig.hpp), and the real history steps undo it.
TEST(SelectionAction, NudgingNeighboursInAnAutoLayoutMovesThemAsOneBlock) {
  fx::SceneFixture fixture;
  domain::Node flow = fx::frame(300, 100);
  flow.data.get_if<domain::Frame>()->auto_layout = domain::AutoLayout{};
  const domain::NodeId parent = fixture.add(flow);
  std::vector<domain::NodeId> kids;
  // Added in turn, so `kids` is also the starting order that each undo must bring back.
  for (int i = 0; i < 4; ++i) kids.push_back(fixture.add(fx::frame(20, 20), parent));
  const domain::NodeId a = kids[0], b = kids[1], c = kids[2], d = kids[3];
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  window::EditVerbsRig verbs(std::move(document));
  florn::renderer::import::ImportedMeshes meshes;
  // The rig supplies both the edit verbs and the document's road, so the restacks change the same
  // session that children() reads.
  window::SelectionOperations desk{verbs.base.context, meshes, verbs.verbs, verbs.document, [] { return false; }};
  // Looks the frame up again on each call and returns a copy of the list, so a result stays valid
  // while later edits and undos change the document.
  const auto children = [&] { return verbs.session().document().scenes().front().node(parent)->children; };

  struct Case {
    const char* name;
    std::vector<domain::NodeId> selected;
    std::int32_t dx, dy;
    std::vector<domain::NodeId> after;
  };
  // Moving a, b, c forward puts d in front. Done one by one this works from the far end: c past d,
  // then b, then a. Starting with a would merely swap it with b. The second case expects the same
  // result for another selection order, and for a nudge down instead of right.
  const Case cases[] = {{"forward", {a, b, c}, 1, 0, {d, a, b, c}},
                        {"forward, selected last first", {c, a, b}, 0, 1, {d, a, b, c}},
                        {"backward", {b, c, d}, -1, 0, {b, c, d, a}},
                        {"forward against the end", {b, c, d}, 1, 0, {a, b, c, d}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(desk.select_by_ids(k.selected, false).has_value());
    window::SelectionAction nudge{window::SelectionAction::Kind::Nudge};
    nudge.dx = k.dx;
    nudge.dy = k.dy;
    // Also holds for the last case, where the block already stands at the end: a nudge with
    // nowhere to go succeeds and changes nothing.
    ASSERT_TRUE(desk.apply_selection_action(nudge).has_value());
    EXPECT_EQ(children(), k.after);
    // Where the order stayed the same there is no move to take back. In the other cases the undo
    // also restores the starting order for the next one.
    if (children() == kids) continue;
    verbs.history.undo();
    EXPECT_EQ(children(), kids) << "one undo takes the whole nudge back";
  }
}

}  // namespace
}  // namespace FLORN_UNIT
