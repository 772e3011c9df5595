// Scene changes turned into tile invalidations: scenes built with the
// domain, edited, and compared with their previous snapshot.

#include "renderer/gpu/tiles/scene_diff.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "renderer/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::Rect;
using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;

// The layout is resolved here, before the edit under test, because the old bounds of a moved or
// removed node are measured with the snapshot's own layout.
TileSnapshot snapshot_of(const SceneFixture& fixture) {
  return TileSnapshot{fixture.scene, std::make_shared<domain::layout::Resolved>(fixture.layout())};
}

// The layout of `after` is resolved afresh for each call. With `cache_empty` left false, a changed
// scene is compared node by node instead of by stamp alone.
TileInvalidation diff(const std::optional<TileSnapshot>& before, const SceneFixture& after, bool cache_empty = false) {
  return scene_tile_invalidation(before, after.scene, after.layout(), cache_empty);
}

// The early answers, none of which reads a node record: a missing snapshot, an empty cache, a
// different scene and an equal stamp.
TEST(SceneTileInvalidation, NoSnapshotOtherScenesAndUnchangedRevisions) {
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(10, 10), 5, 5));
  const TileSnapshot before = snapshot_of(fixture);
  SceneFixture other;

  EXPECT_EQ(diff(std::nullopt, fixture).kind, TileInvalidation::Kind::All);
  EXPECT_EQ(diff(before, fixture).kind, TileInvalidation::Kind::Nothing);
  // A separate fixture has its own scene, so the identity check answers before the stamps are
  // compared.
  EXPECT_EQ(diff(before, other).kind, TileInvalidation::Kind::All) << "another scene";
  // An empty cache is judged by the stamps alone, and equal ones still mean there is nothing to
  // invalidate.
  EXPECT_EQ(diff(before, fixture, true).kind, TileInvalidation::Kind::Nothing);
  // This one small frame would give a single rectangle if the cache held tiles. With an empty
  // cache the new stamp is enough for All.
  fixture.add(at(scene_draw::testing::frame(10, 10), 50, 5));
  EXPECT_EQ(diff(before, fixture, true).kind, TileInvalidation::Kind::All) << "an empty cache with a new revision";
}

// The group at (100, 100) checks that child offsets are added to those of their ancestors. The
// lone frame lies far from it, so a rectangle from the wrong subtree would show up in the
// comparison.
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
  // Rectangles of the old scene come before those of the new one, and the comparison below depends
  // on that order. An added node has no old rectangle and a removed node no new one, so those
  // cases expect one each.
  const std::vector<Case> cases = {
      {"a child moves: its group before and after",
       [&](SceneFixture& f) {
         // The child is 10 by 20 inside a group at (100, 100). Its offset (5, 5) gives 105..115 by
         // 105..125 before, and (50, 5) gives 150..160 by 105..125 after.
         ASSERT_TRUE(f.scene.edit_node(child, [](domain::Node& n) { n.transform.translation = {50, 5, 0}; }));
       },
       {{105, 105, 115, 125}, {150, 105, 160, 125}}},
      {"a node is added", [&](SceneFixture& f) { f.add(at(scene_draw::testing::frame(8, 8), -20, -20)); },
       {{-20, -20, -12, -12}}},
      {"a node is removed", [&](SceneFixture& f) { ASSERT_TRUE(f.scene.remove(lone)); }, {{400, 0, 430, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture after;
    // Each case starts again from the unedited scene, so edits do not add up, and the ids taken
    // from `fixture` still find their nodes.
    after.scene = fixture.scene;
    c.edit(after);
    const TileInvalidation got = diff(before, after);
    // This has to be an assertion that stops the case, since the rectangles mean something only
    // for this kind.
    ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
    EXPECT_EQ(got.rects, c.rects);
  }
}

// Whether the bounds hold every pixel the change painted: plain frames,
// groups and paths do; a shadow, a hidden shadow's reach, a text or a mask
// anywhere in a changed subtree (before or after) does not, and neither do
// changes that give no rectangles.
TEST(SceneTileInvalidation, BoundsHoldTheChangeOnlyWhenEveryChangedNodePaintsInsideItsBox) {
  SceneFixture fixture;
  const domain::NodeId group = fixture.add(at(scene_draw::testing::group(), 100, 100));
  const domain::NodeId child = fixture.add(at(scene_draw::testing::frame(10, 20), 5, 5), group);
  const domain::NodeId lone = fixture.add(at(scene_draw::testing::frame(30, 30), 400, 0));
  domain::Node shadowed = at(scene_draw::testing::frame(10, 10), 600, 0);
  shadowed.effects.push_back(scene_draw::testing::drop_shadow({4, 4}, 6, 0));
  const domain::NodeId shadow_node = fixture.add(std::move(shadowed));
  const domain::NodeId label = fixture.add(at(scene_draw::testing::text("Label", 12), 0, 300));
  const TileSnapshot before = snapshot_of(fixture);
  // The returned edit runs long after this call, so it keeps its own copy of the id instead of the
  // reference parameter.
  const auto move = [](const domain::NodeId& id) {
    return [id](SceneFixture& f) {
      ASSERT_TRUE(f.scene.edit_node(id, [](domain::Node& n) { n.transform.translation.x += 3; }));
    };
  };

  struct Case {
    const char* name;
    std::function<void(SceneFixture&)> edit;
    bool bounded;
  };
  const std::vector<Case> cases = {
      {"a plain frame moves", move(lone), true},
      {"a child of a group moves", move(child), true},
      {"a frame with a shadow moves", move(shadow_node), false},
      {"a text moves", move(label), false},
      {"a shadow is added", [&](SceneFixture& f) {
         ASSERT_TRUE(f.scene.edit_node(lone, [](domain::Node& n) {
           n.effects.push_back(scene_draw::testing::drop_shadow({2, 2}, 3, 0));
         }));
       }, false},
      {"the shadow is switched off: it still showed before", [&](SceneFixture& f) {
         ASSERT_TRUE(f.scene.edit_node(shadow_node, [](domain::Node& n) { n.effects.clear(); }));
       }, false},
      {"a child becomes a mask", [&](SceneFixture& f) {
         ASSERT_TRUE(f.scene.edit_node(child, [](domain::Node& n) { n.mask = true; }));
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture after;
    after.scene = fixture.scene;
    c.edit(after);
    bool bounded = !c.bounded;
    const TileInvalidation got = scene_tile_invalidation(before, after.scene, after.layout(), false, &bounded);
    ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
    EXPECT_EQ(bounded, c.bounded);
  }
  bool bounded = true;
  EXPECT_EQ(scene_tile_invalidation(before, fixture.scene, fixture.layout(), false, &bounded).kind,
            TileInvalidation::Kind::Nothing);
  EXPECT_FALSE(bounded) << "no rectangles: nothing to hold";
}

// Both edits leave ids and order alone, so the two versions are walked in step and only the two
// differing records get classified. With 1500 nodes the edited ones have long unchanged stretches
// before them.
TEST(SceneTileInvalidation, AnEditInALargeSceneFindsItsNodeAmongUnchangedChunks) {
  SceneFixture fixture;
  std::vector<domain::NodeId> ids;
  for (int i = 0; i < 1500; ++i) ids.push_back(fixture.add(at(scene_draw::testing::frame(4, 4), float(i) * 10, 0)));
  const TileSnapshot before = snapshot_of(fixture);
  SceneFixture after;
  after.scene = fixture.scene;
  // Node 700 was placed at x = 700 * 10 = 7000, so this edit moves it in y only, from 0 to 50.
  ASSERT_TRUE(after.scene.edit_node(ids[700], [](domain::Node& n) { n.transform.translation = {7000, 50, 0}; }));
  // The last node changes without moving. Its old and new bounds are equal, and the same rectangle
  // is expected twice, because duplicates are not merged.
  ASSERT_TRUE(after.scene.edit_node(ids[1499], [](domain::Node& n) { n.opacity = 0.5F; }));
  const TileInvalidation got = diff(before, after);
  ASSERT_EQ(got.kind, TileInvalidation::Kind::Rects);
  std::vector<Rect> rects = got.rects;
  // Sorting by left, then top edge, keeps the test independent of the order in which the changed
  // subtrees were collected.
  std::ranges::sort(rects, [](const Rect& a, const Rect& b) { return std::tie(a.min_x, a.min_y) < std::tie(b.min_x, b.min_y); });
  const std::vector<Rect> want{{7000, 0, 7004, 4}, {7000, 50, 7004, 54}, {14990, 0, 14994, 4}, {14990, 0, 14994, 4}};
  EXPECT_EQ(rects, want);
}

// Two separate ways to reach All from a usable snapshot of the same scene: a changed order of
// siblings and too many changed nodes.
TEST(SceneTileInvalidation, ManyChangesOrAReorderedRootRedrawEverything) {
  SceneFixture fixture;
  std::vector<domain::NodeId> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(fixture.add(at(scene_draw::testing::frame(4, 4), float(i) * 10, 0)));
  const TileSnapshot before = snapshot_of(fixture);

  SceneFixture reordered;
  reordered.scene = fixture.scene;
  const domain::Node first = *fixture.scene.node(ids[0]);
  // Removing and adding back leaves the node count equal, so the size check passes and the
  // difference shows only when ids are compared position by position.
  ASSERT_TRUE(reordered.scene.remove(ids[0]));
  reordered.add(first);  // the same node, now last
  SceneFixture crowded;
  crowded.scene = fixture.scene;
  // The `<=` adds one node more than the limit. Exactly `kMaxChangedNodes` changes would still be
  // accepted, as the limit is compared with `>`.
  for (std::uint64_t i = 0; i <= kMaxChangedNodes; ++i) crowded.add(at(scene_draw::testing::frame(1, 1), 0, 0));
  for (const auto& [name, after] : {std::pair{"top-level nodes in a new order", &reordered}, std::pair{"4097 new nodes", &crowded}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(diff(before, *after).kind, TileInvalidation::Kind::All);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
