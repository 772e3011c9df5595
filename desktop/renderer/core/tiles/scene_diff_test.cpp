// Scene changes turned into tile invalidations: scenes built with the
// domain, edited, and compared with their previous snapshot.

#include "renderer/core/tiles/scene_diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::Rect;
using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

// The scene is copied by value together with its stamp, so a fixture edited later moves on while
// the snapshot keeps the old revision. The layout is resolved now, from the scene as it stands,
// because the old rectangles must be placed with the layout that was drawn.
TileSnapshot snapshot_of(const SceneFixture& fixture) {
  return TileSnapshot{fixture.scene, std::make_shared<domain::layout::Resolved>(fixture.layout())};
}

// Lays out the later scene afresh and leaves both flag pointers null, so callers check only the
// kind and the rectangles.
TileInvalidation diff(const std::optional<TileSnapshot>& before, const SceneFixture& after, bool cache_empty = false) {
  return scene_tile_invalidation(before, after.scene, after.layout(), cache_empty);
}

TEST(SceneTileInvalidation, NoSnapshotOtherScenesAndUnchangedRevisions) {
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(10, 10), 5, 5));
  const TileSnapshot before = snapshot_of(fixture);
  // Its scene is a separate one with nothing in common with the snapshot, so the comparison of id
  // and root answers before any node is looked at.
  SceneFixture other;

  EXPECT_EQ(diff(std::nullopt, fixture).kind, TileInvalidation::Kind::All);
  EXPECT_EQ(diff(before, fixture).kind, TileInvalidation::Kind::Nothing);
  EXPECT_EQ(diff(before, other).kind, TileInvalidation::Kind::All) << "another scene";
  // With an empty cache the stamps alone decide, and this is settled before ids and roots are
  // compared.
  EXPECT_EQ(diff(before, fixture, true).kind, TileInvalidation::Kind::Nothing);
  // Moves the fixture's stamp past the one held in the snapshot. This has to come after the checks
  // above, which need the two revisions to be equal.
  fixture.add(at(scene_draw::testing::frame(10, 10), 50, 5));
  EXPECT_EQ(diff(before, fixture, true).kind, TileInvalidation::Kind::All) << "an empty cache with a new revision";
}

// Bounds are in world coordinates: the child at (5, 5) in a group at (100, 100) measures 10 × 20
// and so covers 105 to 115 across and 105 to 125 down. An added node has a top only in the new
// scene and a removed one only in the old scene, so each of them gives a single rectangle.
TEST(SceneTileInvalidation, EditsGiveTheBoundsOfTheirTopLevelSubtreesBeforeAndAfter) {
  SceneFixture fixture;
  const domain::NodeId group = fixture.add(at(scene_draw::testing::group(), 100, 100));
  const domain::NodeId child = fixture.add(at(scene_draw::testing::frame(10, 20), 5, 5), group);
  const domain::NodeId lone = fixture.add(at(scene_draw::testing::frame(30, 30), 400, 0));
  const TileSnapshot before = snapshot_of(fixture);

  struct Case {
    const char* name;
    std::function<void(SceneFixture&)> edit;
    std::vector<Rect> rects;
  };
  const std::vector<Case> cases = {
      {"a child moves: its group before and after",
       [&](SceneFixture& f) {
         ASSERT_TRUE(f.scene.edit_node(child, [](domain::Node& n) { n.transform.translation = {50, 5, 0}; }));
       },
       {{105, 105, 115, 125}, {150, 105, 160, 125}}},
      {"a node is added", [&](SceneFixture& f) { f.add(at(scene_draw::testing::frame(8, 8), -20, -20)); },
       {{-20, -20, -12, -12}}},
      {"a node is removed", [&](SceneFixture& f) { ASSERT_TRUE(f.scene.remove(lone)); }, {{400, 0, 430, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy of the same scene, so edits do not pile up. Copying also
    // keeps the scene's id and root, without which every case would come back as All.
    SceneFixture after;
    after.scene = fixture.scene;
    c.edit(after);
    const TileInvalidation got = diff(before, after);
    ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
    // The order counts here: rectangles of the old version are pushed before those of the new one.
    EXPECT_EQ(got.rects, c.rects);
  }
}

// A blur draws out to three times its value, while visual bounds count it
// once: the rectangles of a moved node reach its blurs' and shadows' whole
// spread, and that of every layer above it that blurs or shadows it.
TEST(SceneTileInvalidation, RectanglesReachThreeTimesTheBlurOfShadowsAndBlurs) {
  const auto blurred = [](float radius) { return domain::Effect{domain::Effect::LayerBlur{radius, true}}; };
  const auto backdrop = [](float radius) { return domain::Effect{domain::Effect::BackgroundBlur{radius, true}}; };
  struct Case {
    const char* name;
    std::vector<domain::Effect> own;     // on the moved 20 × 10 frame at (100, 50)
    std::vector<domain::Effect> holder;  // on a 40 × 40 frame at (60, 40) holding it, when any
    // Must stay 1 in a case without a holder, since the expected step below is multiplied by it
    // either way.
    float holder_scale = 1.0F;
    std::vector<domain::Effect> root;
    Rect want;  // before the move; after it, 10 further right
  };
  // A shadow reaches three blurs plus its spread plus its larger offset, on all four sides: 3 × 10
  // + 3 + 6 = 39 in the first case. Of several shadows only the furthest counts, and a layer blur
  // is added to it: 3 × 5 + 3 × 1 = 18, so the left edge goes from 100 to 82. Reaches of nested
  // layers add up: the shadowed holder gives 3 × 4 + 1 + 2 = 15 and its blurred child 3 × 2 = 6.
  const std::vector<Case> cases = {
      {"a drop shadow: offset, three blurs and spread",
       {scene_draw::testing::drop_shadow({4, -6}, 10, 3)}, {}, 1, {}, {100 - 39, 50 - 39, 120 + 39, 60 + 39}},
      {"a layer blur", {blurred(8)}, {}, 1, {}, {76, 26, 144, 84}},
      {"a background blur", {backdrop(6)}, {}, 1, {}, {82, 32, 138, 78}},
      {"the largest shadow, with the layer blur added",
       {scene_draw::testing::drop_shadow({0, 0}, 2, 0), scene_draw::testing::drop_shadow({0, 0}, 5, 0), blurred(1)},
       {}, 1, {}, {82, 32, 138, 78}},
      {"a switched off shadow draws nothing",
       {domain::Effect{domain::Effect::DropShadow{{0, 0}, 9, 0, {0, 0, 0, 1}, false}}}, {}, 1, {},
       {100, 50, 120, 60}},
      // The holder spans 60 to 100 across, 40 to 80 down; its child at
      // (160, 90) to (180, 100) spreads by the holder's 3 × 5.
      {"a child of a layer-blurred frame", {}, {blurred(5)}, 1, {}, {45, 25, 195, 115}},
      // Scaled twice, the holder spans 60 to 140, 40 to 120, its child (260,
      // 140) to (300, 160), and the spread doubles.
      {"a child of a doubled layer-blurred frame", {}, {blurred(5)}, 2, {}, {30, 10, 330, 190}},
      {"a blurred child of a shadowed frame: the spreads add",
       {blurred(2)}, {scene_draw::testing::drop_shadow({2, 0}, 4, 1)}, 1, {},
       {60 - 15, 40 - 15, 180 + 6 + 15, 100 + 6 + 15}},
      {"the root's layer blur spreads every top", {}, {}, 1, {blurred(4)}, {88, 38, 132, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture fixture;
    std::optional<domain::NodeId> parent;
    // No holder effects means no holder at all: the parent stays empty and the node is added at
    // the top level.
    if (!c.holder.empty()) {
      domain::Node holder = at(scene_draw::testing::frame(40, 40), 60, 40);
      holder.transform.scale = {c.holder_scale, c.holder_scale, 1};
      holder.effects = c.holder;
      parent = fixture.add(std::move(holder));
    }
    // At (100, 50), in the holder's coordinates when there is one: beside
    // its box.
    domain::Node node = at(scene_draw::testing::frame(20, 10), 100, 50);
    node.effects = c.own;
    const domain::NodeId moved = fixture.add(std::move(node), parent);
    // The root gets its effects before the snapshot is taken, so both versions carry them and the
    // move remains the only difference.
    ASSERT_TRUE(fixture.scene.edit_node(fixture.scene.root(), [&](domain::Node& n) { n.effects = c.root; }));
    const TileSnapshot before = snapshot_of(fixture);
    SceneFixture after;
    after.scene = fixture.scene;
    // The shift is in the parent's coordinates, so under a holder scaled by 2 these 10 units
    // become 20 in the world.
    ASSERT_TRUE(after.scene.edit_node(moved, [](domain::Node& n) { n.transform.translation.x += 10; }));
    const TileInvalidation got = diff(before, after);
    ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
    // One changed node gives its top-level subtree once per version. Under a holder that top is
    // the holder, so the rectangle covers the holder and the child together.
    ASSERT_EQ(got.rects.size(), 2u);
    const Rect& old_rect = got.rects[0];
    const Rect& new_rect = got.rects[1];
    EXPECT_EQ(old_rect, c.want) << fmt::format("{} {} {} {}", old_rect.min_x, old_rect.min_y, old_rect.max_x,
                                               old_rect.max_y);
    // Under a holder, only the child's right edge moves.
    const float step = 10.0F * c.holder_scale;
    // The holder starts at 60 and its child further right, so the holder fixes the left edge of
    // their joint bounds. In the doubled case the rectangle goes from 30 to 330 before the move
    // and from 30 to 350 after it.
    const float left = c.holder.empty() ? step : 0.0F;
    EXPECT_EQ(new_rect, (Rect{c.want.min_x + left, c.want.min_y, c.want.max_x + step, c.want.max_y}));
  }
}

// Whether the bounds hold every pixel the change painted: plain frames,
// groups and paths do; a shadow, a hidden shadow's reach, a text or a mask
// anywhere in a changed subtree (before or after) does not, and neither do
// changes that give no rectangles.
TEST(SceneTileInvalidation, BoundsHoldTheChangeOnlyWhenEveryChangedNodePaintsInsideItsBox) {
  namespace t = scene_draw::testing;
  SceneFixture fixture;
  const domain::NodeId group = fixture.add(at(t::group(), 100, 100));
  const domain::NodeId child = fixture.add(at(t::frame(10, 20), 5, 5), group);
  const domain::NodeId lone = fixture.add(at(t::frame(30, 30), 400, 0));
  domain::Node shadowed = at(t::frame(10, 10), 600, 0);
  shadowed.effects.push_back(t::drop_shadow({4, 4}, 6, 0));
  const domain::NodeId shadow_node = fixture.add(std::move(shadowed));
  const domain::NodeId label = fixture.add(at(t::text("Label", 12), 0, 300));
  // A card: a frame that clips its title, and one that does not.
  const domain::NodeId card = fixture.add(at(t::frame(40, 20), 0, 500));
  const domain::NodeId title = fixture.add(at(t::text("A title wider than its card", 12), 2, 2), card);
  domain::Node open = at(t::frame(40, 20), 100, 500);
  // Without the clip, the walk reaches the title with `clipped` false, and `drawn_inside_bounds`
  // refuses such a text.
  std::get<domain::Frame>(open.data.kind).clips_content = false;
  const domain::NodeId open_card = fixture.add(std::move(open));
  const domain::NodeId open_title = fixture.add(at(t::text("Spills out", 12), 2, 2), open_card);
  // Plain in the snapshot and far from the other nodes, so when it gets its blur, distance alone
  // cannot explain the refusal of `straight`.
  const domain::NodeId glass = fixture.add(at(t::frame(50, 50), 800, 0));
  const TileSnapshot before = snapshot_of(fixture);
  const auto move = [](const domain::NodeId& id) {
    return [id](SceneFixture& f) {
      ASSERT_TRUE(f.scene.edit_node(id, [](domain::Node& n) { n.transform.translation.x += 3; }));
    };
  };
  // Replaces the whole effect list, and none leaves it empty. Clearing the shadowed frame
  // therefore leaves the shadow in the snapshot only, and `bounded` is false because of the old
  // version alone.
  const auto set_effect = [](const domain::NodeId& id, std::optional<domain::Effect> effect) {
    return [id, effect](SceneFixture& f) {
      ASSERT_TRUE(f.scene.edit_node(id, [&](domain::Node& n) {
        n.effects.clear();
        if (effect) n.effects.push_back(*effect);
      }));
    };
  };
  const domain::Effect blur_behind{domain::Effect::BackgroundBlur{8}};

  struct Case {
    const char* name;
    std::function<void(SceneFixture&)> edit;
    bool bounded;   // for tiles
    bool straight;  // for a canvas drawn straight from its list
  };
  // The two flags part ways on shadows: `paints_inside_box` refuses any enabled effect, while
  // `drawn_inside_bounds` refuses only a background blur. The clipped title that moves alone is
  // still accepted for `straight`, because the walk starts at its top-level card and arrives at
  // the title already clipped.
  const std::vector<Case> cases = {
      {"a plain frame moves", move(lone), true, true},
      {"a child of a group moves", move(child), true, true},
      {"a frame with a shadow moves", move(shadow_node), false, true},
      {"a text moves", move(label), false, false},
      {"a shadow is added", set_effect(lone, t::drop_shadow({2, 2}, 3, 0)), false, true},
      {"the shadow is switched off: it still showed before", set_effect(shadow_node, std::nullopt), false, true},
      {"a child becomes a mask", [&](SceneFixture& f) {
         // Both predicates refuse a mask. The subtree before the edit passes, so this case depends
         // on the new version being walked too.
         ASSERT_TRUE(f.scene.edit_node(child, [](domain::Node& n) { n.mask = true; }));
       }, false, false},
      {"a card moves with the title it clips", move(card), false, true},
      {"the clipped title alone moves", move(title), false, true},
      {"a card that does not clip its title moves", move(open_card), false, false},
      {"the title it does not clip moves", move(open_title), false, false},
      {"a node blurs what lies behind it", set_effect(glass, blur_behind), false, false},
      {"a plain frame moves while another one blurs what lies behind it", [&](SceneFixture& f) {
         // The blurring frame changes in the same edit, so its effect alone makes `bounded` false.
         // `straight` fails earlier, on the scan of all visible nodes for a blur of what lies
         // behind.
         set_effect(glass, blur_behind)(f);
         move(lone)(f);
       }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture after;
    after.scene = fixture.scene;
    c.edit(after);
    // A failed ASSERT inside an edit returns only from that lambda, so the test has to stop here
    // itself rather than compare a scene that was not edited.
    if (::testing::Test::HasFatalFailure()) return;
    // Both flags start as the opposite of what is expected, so a flag that is never written fails
    // the case.
    bool bounded = !c.bounded;
    bool straight = !c.straight;
    const TileInvalidation got =
        scene_tile_invalidation(before, after.scene, after.layout(), false, &bounded, &straight);
    // Any other kind returns with both flags false, which would let the cases that expect false
    // pass for the wrong reason.
    ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
    EXPECT_EQ(bounded, c.bounded);
    EXPECT_EQ(straight, c.straight);
  }
  // Starting from true shows that the flags are cleared even on the early return for equal stamps.
  bool bounded = true;
  bool straight = true;
  EXPECT_EQ(scene_tile_invalidation(before, fixture.scene, fixture.layout(), false, &bounded, &straight).kind,
            TileInvalidation::Kind::Nothing);
  EXPECT_FALSE(bounded) << "no rectangles: nothing to hold";
  EXPECT_FALSE(straight);
}

TEST(SceneTileInvalidation, AnEditInALargeSceneFindsItsNodeAmongUnchangedChunks) {
  SceneFixture fixture;
  std::vector<domain::NodeId> ids;
  for (int i = 0; i < 1500; ++i) ids.push_back(fixture.add(at(scene_draw::testing::frame(4, 4), float(i) * 10, 0)));
  const TileSnapshot before = snapshot_of(fixture);
  SceneFixture after;
  after.scene = fixture.scene;
  ASSERT_TRUE(after.scene.edit_node(ids[700], [](domain::Node& n) { n.transform.translation = {7000, 50, 0}; }));
  // The opacity changes nothing about the bounds, so this frame gives the same rectangle for both
  // versions, and it is listed twice since equal rectangles are not merged.
  ASSERT_TRUE(after.scene.edit_node(ids[1499], [](domain::Node& n) { n.opacity = 0.5F; }));
  const TileInvalidation got = diff(before, after);
  ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
  std::vector<Rect> rects = got.rects;
  // Sorting keeps the test independent of the order in which the changed tops were found. Only the
  // pair of identical rectangles ties on both keys, so an unstable sort is enough.
  std::ranges::sort(rects, [](const Rect& a, const Rect& b) { return std::tie(a.min_x, a.min_y) < std::tie(b.min_x, b.min_y); });
  const std::vector<Rect> want{{7000, 0, 7004, 4}, {7000, 50, 7004, 54}, {14990, 0, 14994, 4}, {14990, 0, 14994, 4}};
  EXPECT_EQ(rects, want);
}

TEST(SceneTileInvalidation, ManyChangesOrAReorderedRootRedrawEverything) {
  SceneFixture fixture;
  std::vector<domain::NodeId> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(fixture.add(at(scene_draw::testing::frame(4, 4), float(i) * 10, 0)));
  const TileSnapshot before = snapshot_of(fixture);

  SceneFixture reordered;
  // Scene id and root stay the same and only a handful of nodes exist, far below the limit, so All
  // can come only from the change being structural.
  reordered.scene = fixture.scene;
  const domain::Node first = *fixture.scene.node(ids[0]);
  ASSERT_TRUE(reordered.scene.remove(ids[0]));
  reordered.add(first);  // the same node, now last
  SceneFixture crowded;
  crowded.scene = fixture.scene;
  // The loop includes the limit itself and adds 4097 nodes, so the new nodes alone exceed it,
  // whatever else is counted as changed.
  for (std::uint64_t i = 0; i <= kMaxChangedNodes; ++i) crowded.add(at(scene_draw::testing::frame(1, 1), 0, 0));
  for (const auto& [name, after] : {std::pair{"top-level nodes in a new order", &reordered}, std::pair{"4097 new nodes", &crowded}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(diff(before, *after).kind, TileInvalidation::Kind::All);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
