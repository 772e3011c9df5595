/*
 * Tests the layout cache through its public functions, mostly by comparing what `of` returns with
 * a resolve that bypasses the cache, and by asking `last_lookup` which path gave the answer. The
 * cache is shared by the whole process, so entries of earlier tests may still be in it; tests
 * therefore work on scenes of their own and count versions by scene id. `last_lookup` and the
 * retired versions belong to the calling thread, and `last_lookup` has to be read before anything
 * else calls `of`, which `is_placed` does too.
 */
#include "renderer/interaction/layout/layout_cache.hpp"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::layout {
namespace FLORN_UNIT {

using namespace domain::layout::testing;

// A column frame holding a text and two fixed frames, one of them with a
// hug child.
struct Page {
  domain::Scene scene = empty_scene();
  domain::NodeId column;
  domain::NodeId label;
  domain::NodeId box;
  domain::NodeId other;

  Page() {
    // The member `column` hides the fixture's function of the same name inside this struct, so the
    // function needs its full qualification.
    column = add(scene, scene.root(), frame_node(300, 400, domain::layout::testing::column(8)));
    label = add(scene, column, text_node("Hello there"));
    box = add(scene, column, frame_node(100, 50));
    other = add(scene, column, frame_node(80, 30));
  }
};

// The reference result: a full resolve with a new shaper that neither reads nor fills the cache.
// It leaves `last_lookup` alone, so a test may call it between `of` and the check of the path
// taken.
Resolved fresh(const domain::Scene& scene) {
  Shaper shaper;
  return domain::layout::resolve(scene, shaper);
}

TEST(LayoutOf, SecondCallSharesTheLayout) {
  Page page;
  const auto first = of(page.scene);
  EXPECT_EQ(last_lookup(), Lookup::Resolved);
  const auto second = of(page.scene);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
  // The same object, not merely an equal one: a hit returns the entry's shared pointer without
  // copying the layout.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(*first, fresh(page.scene));
}

TEST(LayoutOf, SingleNodeEditsUpdateTheLastVersion) {
  Page page;
  (void)of(page.scene);

  // A size edit that keeps sizing: kind 0, and the column moves on.
  ASSERT_TRUE(domain::set_size(page.scene, page.box, {120, 70}));
  // The order in which the two arguments are evaluated does not matter, because only `of` touches
  // the cache and `last_lookup`.
  EXPECT_EQ(*of(page.scene), fresh(page.scene));
  EXPECT_EQ(last_lookup(), Lookup::UpdatedProperty);

  // A sizing edit: kind 1.
  domain::Sizing sizing;
  sizing.width.mode = domain::SizingMode::Fill;
  ASSERT_TRUE(domain::set_sizing(page.scene, page.box, sizing));
  // Kept in a variable because the width is read from it below; another call of `of` would change
  // `last_lookup` to `Cached`.
  const auto after_sizing = of(page.scene);
  EXPECT_EQ(last_lookup(), Lookup::UpdatedFlow);
  EXPECT_EQ(*after_sizing, fresh(page.scene));
  // Fill takes the column's full width of 300 in place of the 120 set above, so the update has to
  // read the parent's size as well as the node's own.
  EXPECT_EQ(after_sizing->get(page.box)->width, 300.0F);
}

// Edits of one node that the layout passes do not read share the cached
// layout; any edit it reads, alone or beside one it does not, updates it.
TEST(LayoutOf, EditsTheLayoutDoesNotReadShareTheCachedLayout) {
  using Edit = bool (*)(Page&);
  struct Case {
    // Shown by `SCOPED_TRACE`, so a failure inside the loop tells which edit it belongs to.
    const char* what;
    Edit edit;
    Lookup expected;
  };
  // Static, so the lambdas below can use it without a capture; only lambdas that capture nothing
  // convert to the function pointer `Edit`.
  static constexpr domain::Rgba kRed{1, 0, 0, 1};
  const Case cases[] = {
      {"fill", [](Page& p) { return domain::set_fill(p.scene, p.box, domain::Paint::one(kRed)).has_value(); },
       Lookup::Carried},
      {"opacity", [](Page& p) { return domain::set_opacity(p.scene, p.box, 0.4F).has_value(); }, Lookup::Carried},
      {"name", [](Page& p) { return domain::set_name(p.scene, p.box, "Renamed").has_value(); }, Lookup::Carried},
      {"lock", [](Page& p) { return domain::set_locked(p.scene, p.box, true).has_value(); }, Lookup::Carried},
      {"blend mode",
       [](Page& p) { return domain::set_blend_mode(p.scene, p.box, domain::BlendMode::Multiply).has_value(); },
       Lookup::Carried},
      {"effects",
       [](Page& p) {
         return domain::set_effects(p.scene, p.box, {domain::Effect{domain::Effect::LayerBlur{4}}}).has_value();
       },
       Lookup::Carried},
      {"strokes",
       [](Page& p) { return domain::set_strokes(p.scene, p.box, {domain::Stroke::solid(kRed, 3)}).has_value(); },
       Lookup::Carried},
      {"corner radius",
       [](Page& p) { return domain::set_corner_radius(p.scene, p.box, {4, 4, 4, 4}).has_value(); }, Lookup::Carried},
      {"size", [](Page& p) { return domain::set_size(p.scene, p.box, {120, 70}).has_value(); },
       Lookup::UpdatedProperty},
      {"text", [](Page& p) { return domain::set_text(p.scene, p.label, "A much longer greeting").has_value(); },
       Lookup::UpdatedProperty},
      {"fill and size",
       [](Page& p) {
         return domain::set_fill(p.scene, p.box, domain::Paint::one(kRed)).has_value() &&
                domain::set_size(p.scene, p.box, {60, 90}).has_value();
       },
       Lookup::UpdatedProperty},
      {"opacity and visibility",
       [](Page& p) {
         // Opacity alone would be carried and visibility is a flow change. One flow change among
         // the changes is enough for `of` to report `UpdatedFlow`.
         return domain::set_opacity(p.scene, p.box, 0.5F).has_value() &&
                domain::set_visible(p.scene, p.box, false).has_value();
       },
       Lookup::UpdatedFlow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page for each case, so that the edit is measured against an unedited version and not
    // against one left by the case before.
    Page page;
    // Held until the end of the case, so the address compared below cannot have been given to a
    // new layout.
    const auto before = of(page.scene);
    ASSERT_TRUE(c.edit(page));
    const auto after = of(page.scene);
    EXPECT_EQ(last_lookup(), c.expected);
    EXPECT_EQ(*after, fresh(page.scene));
    // Checks both directions: a carried layout must be the very same object, and an updated one
    // must be a new object, since readers may still hold the old one.
    EXPECT_EQ(after.get() == before.get(), c.expected == Lookup::Carried);
  }
}

TEST(LayoutOf, EditsOfSeveralNodesUpdateTheLastVersionAndStructuralOnesResolveAnew) {
  Page page;
  (void)of(page.scene);
  // Adding a node changes the tree, which no update from a cached version covers, so the next
  // lookup resolves from scratch.
  add(page.scene, page.column, frame_node(10, 10));
  EXPECT_EQ(*of(page.scene), fresh(page.scene));
  EXPECT_EQ(last_lookup(), Lookup::Resolved);

  // A copy keeps the scene's id, which is how the lookup for `filled` finds the cached version of
  // `page.scene` to start from.
  domain::Scene filled = page.scene;
  ASSERT_TRUE(domain::set_fill(filled, page.box, domain::Paint::one(domain::Rgba{0, 1, 0, 1})));
  ASSERT_TRUE(domain::set_fill(filled, page.other, domain::Paint::one(domain::Rgba{0, 1, 0, 1})));
  const auto before = of(page.scene);
  const auto carried = of(filled);
  EXPECT_EQ(last_lookup(), Lookup::Carried);
  // Two nodes changed, but the layout reads neither fill, so both versions share one layout
  // object.
  EXPECT_EQ(carried.get(), before.get());

  domain::Scene resized = filled;
  ASSERT_TRUE(domain::set_size(resized, page.box, {140, 70}));
  ASSERT_TRUE(domain::set_size(resized, page.other, {20, 90}));
  // Together with the two sizes this makes three changed nodes, all applied to one copy of the
  // layout of `filled`, the version used last.
  ASSERT_TRUE(domain::set_text(resized, page.label, "Hello there, and a longer label"));
  EXPECT_EQ(*of(resized), fresh(resized));
  EXPECT_EQ(last_lookup(), Lookup::UpdatedProperty);
}

// A drag of a selection moves every node of it in one version: up to 64 of
// them are updated from the version before, more are resolved afresh.
TEST(LayoutOf, AMoveOfManyNodesUpdatesUpToSixtyFourOfThem) {
  // The two sides of the limit: 64 changed nodes are still updated one by one, while with 65 no
  // cached version qualifies and the scene is resolved.
  for (const int moved : {64, 65}) {
    SCOPED_TRACE(moved);
    domain::Scene scene = empty_scene();
    std::vector<domain::NodeId> cards;
    for (int i = 0; i < 100; ++i) {
      const domain::NodeId card = add(scene, scene.root(), frame_node(40, 30, column(4)));
      add(scene, card, text_node("card " + std::to_string(i)));
      cards.push_back(card);
    }
    (void)of(scene);
    // Only the cards are moved, not their texts, so the number of changed nodes is exactly
    // `moved`.
    for (int i = 0; i < moved; ++i) {
      domain::Transform3 placed = scene.node(cards[std::size_t(i)])->transform;
      placed.translation = base::Vec3{float(i) * 50, 300, 0};
      ASSERT_TRUE(domain::set_transform(scene, cards[std::size_t(i)], placed));
    }
    EXPECT_EQ(*of(scene), fresh(scene));
    EXPECT_EQ(last_lookup(), moved <= 64 ? Lookup::UpdatedProperty : Lookup::Resolved);
  }
}

// The page and `count - 1` versions after it, each with the box a little
// wider than in the one before.
std::vector<domain::Scene> resized_versions(const Page& page, int count) {
  // All versions share the page's scene id and so compete for the same four places in the cache.
  // With a count of 5 the box widths run from 100 to 104.
  std::vector<domain::Scene> versions{page.scene};
  for (int i = 1; i < count; ++i) {
    domain::Scene next = versions.back();
    // `EXPECT_TRUE` and not `ASSERT_TRUE`, which returns without a value and so does not compile
    // in a function that returns one.
    EXPECT_TRUE(domain::set_size(next, page.box, {100.0F + static_cast<float>(i), 50}));
    versions.push_back(next);
  }
  return versions;
}

TEST(LayoutOf, AFifthVersionEvictsTheLeastRecentlyUsed) {
  Page page;
  const std::vector<domain::Scene> versions = resized_versions(page, 5);
  for (int i = 0; i < 4; ++i) (void)of(versions[static_cast<std::size_t>(i)]);
  EXPECT_EQ(cached_versions(page.scene.id()), 4U);
  // Version 0 is used again, so version 1 is now the least recent.
  (void)of(versions[0]);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
  (void)of(versions[4]);
  // Still four: the new version took the place of version 1, the one with the oldest use.
  EXPECT_EQ(cached_versions(page.scene.id()), 4U);
  (void)of(versions[0]);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
  (void)of(versions[1]);
  // Only a hit is ruled out. Version 1 differs from the cached ones in a single node, so it can be
  // updated instead of resolved.
  EXPECT_NE(last_lookup(), Lookup::Cached);
}

TEST(LayoutOf, AVersionPutOutIsFreedOnceTheCallerIsDoneOrByTheThreadsNextLookup) {
  Page page;
  const std::vector<domain::Scene> versions = resized_versions(page, 6);
  // Only the cache holds these layouts.
  std::vector<std::weak_ptr<const Resolved>> layouts;
  // The shared pointer `of` returns is a temporary that ends with the statement, which leaves the
  // cache entry as the only owner of the layout.
  for (std::size_t i = 0; i < 4; ++i) layouts.emplace_back(of(versions[i]));

  // The fifth version puts out the first, which lives on until the caller
  // has answered with what it looked up.
  EXPECT_EQ(*of(versions[4]), fresh(versions[4]));
  EXPECT_EQ(cached_versions(page.scene.id()), 4U);
  // Out of the cache but not yet freed: this thread's retired list still owns the entry.
  EXPECT_FALSE(layouts[0].expired());
  release_retired();
  EXPECT_TRUE(layouts[0].expired());

  // A cached answer frees nothing; without a release, the next new version
  // frees what the last one put out.
  EXPECT_EQ(*of(versions[5]), fresh(versions[5]));
  (void)of(versions[5]);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
  // Version 5 put out version 1. The hit after it returns before `of` reaches the point where
  // retired versions are cleared, so version 1 is still alive.
  EXPECT_FALSE(layouts[1].expired());
  // Version 0 was put out earlier, so this makes a new entry: it first frees version 1 and then
  // retires version 2, now the least recently used.
  EXPECT_EQ(*of(versions[0]), fresh(versions[0]));
  EXPECT_NE(last_lookup(), Lookup::Cached);
  EXPECT_TRUE(layouts[1].expired());
  EXPECT_FALSE(layouts[2].expired());
  release_retired();
  EXPECT_TRUE(layouts[2].expired());
}

// A replaced document's scenes go from the cache with their layouts, the
// scenes kept stay as they were.
TEST(LayoutOf, TheScenesOfAReplacedDocumentAreForgottenAndTheirLayoutsFreed) {
  Page kept;
  Page replaced;
  const std::vector<domain::Scene> versions = resized_versions(replaced, 2);
  std::vector<std::weak_ptr<const Resolved>> layouts;
  for (const domain::Scene& version : versions) layouts.emplace_back(of(version));
  // Weak as well, so that the check further down proves the cache kept this layout and not the
  // test.
  const std::weak_ptr<const Resolved> kept_layout = of(kept.scene);
  ASSERT_EQ(cached_versions(replaced.scene.id()), 2U);

  // Scenes are matched by id, so one id keeps all cached versions of that scene. Entries that
  // other tests left behind are dropped along with the replaced page.
  const domain::SceneId keep[] = {kept.scene.id()};
  forget_scenes_except(keep);
  EXPECT_EQ(cached_versions(replaced.scene.id()), 0U);
  for (const auto& layout : layouts) EXPECT_TRUE(layout.expired()) << "freed before it returned";
  EXPECT_EQ(cached_versions(kept.scene.id()), 1U);
  EXPECT_FALSE(kept_layout.expired());
  (void)of(kept.scene);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
}

TEST(LayoutOf, AFullCacheEvictsTheGloballyLeastRecentlyUsed) {
  // 4096 fresh scenes push out whatever earlier lookups left behind, so the
  // cache then holds exactly these, each once, oldest first.
  constexpr std::size_t capacity = 4096;
  std::vector<domain::Scene> scenes;
  // One more than the capacity, for the scene added after the cache is full.
  scenes.reserve(capacity + 1);
  for (std::size_t i = 0; i < capacity; ++i) {
    scenes.push_back(empty_scene());
    (void)of(scenes.back());
  }
  // Older entries have smaller use numbers, so they go first, one for each insertion into a full
  // cache. After 4096 insertions only these scenes are left.
  ASSERT_EQ(cached_entries(), capacity);
  ASSERT_EQ(cached_versions(scenes[0].id()), 1U);

  // Using the oldest again makes the second the least recent.
  (void)of(scenes[0]);
  EXPECT_EQ(last_lookup(), Lookup::Cached);
  scenes.push_back(empty_scene());
  (void)of(scenes.back());
  EXPECT_EQ(cached_entries(), capacity);
  // The count alone would also be 0 for an empty list, but the scene's map entry is erased once
  // its last version is gone.
  EXPECT_EQ(cached_versions(scenes[1].id()), 0U) << "evicted, and its scene's key with it";
  EXPECT_EQ(cached_versions(scenes[0].id()), 1U);
  EXPECT_EQ(cached_versions(scenes.back().id()), 1U);
  EXPECT_EQ(cached_versions(scenes[2].id()), 1U) << "only one eviction per insertion";
}

TEST(LayoutOf, ThreadsOverAlternatingVersionsAlwaysMatchAFreshResolve) {
  Page page;
  std::vector<domain::Scene> versions{page.scene};
  // Six versions for four places, so the threads keep evicting versions that others are about to
  // ask for. The widths run from 100 to 150 in steps of 10.
  for (int i = 1; i < 6; ++i) {
    domain::Scene next = versions.back();
    ASSERT_TRUE(domain::set_size(next, page.box, {100.0F + static_cast<float>(10 * i), 50}));
    versions.push_back(next);
  }
  std::vector<Resolved> expected;
  // Resolved before any thread starts; from then on the threads only read `versions` and
  // `expected`.
  for (const auto& v : versions) expected.push_back(fresh(v));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        // Each thread starts one version further on: thread 0 asks for 0, 1, 2 and so on, thread 5
        // for 5, 0, 1.
        const std::size_t v = static_cast<std::size_t>(t + i) % versions.size();
        // Counted in an atomic and checked once after the join, so the threads share no other
        // state that they write to in the test itself.
        if (!(*of(versions[v]) == expected[v])) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(LayoutOf, IsPlacedAndWorldOf) {
  Page page;
  EXPECT_TRUE(is_placed(page.scene, page.box));
  // The column lies directly under the root, which does not lay out its children, so it has a
  // frame that is not placed.
  EXPECT_FALSE(is_placed(page.scene, page.column));
  // An id the scene does not contain is answered before any layout is looked up.
  EXPECT_FALSE(is_placed(page.scene, domain::NodeId::fresh()));

  domain::Node node;
  node.transform.rotation = base::Quat{0, 0, 0, 0};  // no turn at all
  node.transform.translation = {5, 6, 0};
  node.transform.scale = {2, 3, 1};
  const base::Affine2 parent{1, 0, 0, 1, 10, 20};
  // Without a frame the node's own translation counts: 10 + 5 = 15 and 20 + 6 = 26, with the scale
  // of 2 and 3 on the diagonal.
  EXPECT_EQ(world_of(std::nullopt, node, parent), (base::Affine2{2, 0, 0, 3, 15, 26}));
  domain::layout::ResolvedFrame frame;
  frame.x = 1;
  frame.y = 2;
  // The frame's position replaces the node's translation and is not added to it: 10 + 1 = 11 and
  // 20 + 2 = 22. The scale still comes from the node.
  EXPECT_EQ(world_of(frame, node, parent), (base::Affine2{2, 0, 0, 3, 11, 22}));
  // A quarter turn about z.
  node.transform.rotation = base::Quat{0, 0, std::sin(0.7853982F), std::cos(0.7853982F)};
  // A quaternion holds half the angle, hence the sine and cosine of 45 degrees for a turn of 90.
  // The x axis, scaled by 2, turns to (0, 2), and the y axis, scaled by 3, gets an x part of -3.
  const base::Affine2 turned = world_of(std::nullopt, node, base::Affine2{});
  EXPECT_NEAR(turned.a, 0.0F, 1e-6F);
  EXPECT_NEAR(turned.b, 2.0F, 1e-6F);
  EXPECT_NEAR(turned.c, -3.0F, 1e-6F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::layout
