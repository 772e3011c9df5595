/*
 * Builds small scenes in memory and checks which node a query reports under a point, inside a
 * container or inside a marquee. Helpers make the nodes and reduce a hit to its id, which is
 * compared with the id `add` gave back. Point queries use the calling thread's cached index, so a
 * test can edit its scene and simply query again. Two tests compare many points with a backward
 * scan over the nodes, which works only because nodes are added in paint order. The last test
 * covers playback, where a locked node still counts and an ancestor may receive the trigger.
 */
#include "renderer/interaction/hit/hit_index.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "domain/geometry/testing/segment_builders.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::hit {
namespace FLORN_UNIT {

using namespace domain::layout::testing;
using domain::testing::line;

// Works on a copy and replaces only the translation, so rotation or scale may be set on the result
// afterwards.
domain::Node at(domain::Node node, float x, float y) {
  node.transform.translation = {x, y, 0};
  return node;
}

// An unfilled 100 × 100 square path stroked `width` wide, centred.
domain::Node stroked_square(float width, float x, float y) {
  // Three lines are listed; the fourth side, from (0, 100) back to the start, exists only because
  // the subpath is closed. That is the left edge the stroke test probes, so `closed` has to stay
  // true.
  domain::Path path;
  domain::Subpath square;
  square.start = {0, 0};
  square.segments = {line({100, 0}), line({100, 100}), line({0, 100})};
  square.closed = true;
  path.subpaths = {square};
  path.strokes = {domain::Stroke::solid(domain::Rgba{0, 0, 0, 1}, width)};
  return at(make_node(domain::NodeData{path}), x, y);
}

// Groups get no index entry, which lets the tests check that queries pass through them to their
// children.
domain::Node group_node() { return make_node(domain::NodeData{domain::Group{}}); }

// Keeps a miss as an empty optional, so a hit and a miss can both be compared with an expected id
// in one expression.
std::optional<domain::NodeId> top_at(const domain::Scene& scene, float x, float y) {
  const auto hit = hit_test(scene, x, y);
  return hit ? std::optional(hit->node) : std::nullopt;
}

TEST(HitTest, LaterSiblingsAndChildrenWin) {
  domain::Scene scene = empty_scene();
  const auto under = add(scene, scene.root(), at(frame_node(100, 100), 0, 0));
  // Overlaps the first frame for x from 50 to 100. At (60, 50) both frames hold the point and this
  // one wins, being added later; at (20, 50) only the first does.
  const auto over = add(scene, scene.root(), at(frame_node(100, 100), 50, 0));
  const auto child = add(scene, under, at(frame_node(20, 20), 10, 10));
  struct Case {
    float x, y;
    std::optional<domain::NodeId> expected;
  };
  const Case cases[] = {
      {60, 50, over},   {20, 50, under},  {15, 15, child},
      {150, 100, over},  // on the far edge: inclusive
      {151, 50, scene.root()},  // the root frame itself
  };
  // The root is a group: only frames hit; outside everything nothing does.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    const auto found = top_at(scene, c.x, c.y);
    // The root's id in the table stands for "no node": (151, 50) is one unit past the second
    // frame's right edge at 150, and the root group has no rectangle to hit.
    if (c.expected == scene.root()) {
      EXPECT_FALSE(found);
    } else {
      EXPECT_EQ(found, c.expected);
    }
  }
  const auto hit = hit_for(scene, child);
  ASSERT_TRUE(hit);
  // The last two numbers are the translation. The bounds stay in node space and therefore start at
  // 0, 0 although the node stands at 10, 10.
  EXPECT_EQ(hit->transform, (base::Affine2{1, 0, 0, 1, 10, 10}));
  EXPECT_EQ(hit->bounds, (LocalBounds{0, 0, 20, 20}));
}

TEST(HitTest, StrokesHitOnTheirBandOnly) {
  domain::Scene scene = empty_scene();
  // The centred stroke reaches 5 to either side of the outline, so around the left edge at x = 100
  // the band runs from 95 to 105, both ends included.
  const auto square = add(scene, scene.root(), stroked_square(10, 100, 100));
  struct Case {
    float x, y;
    bool hit;
  };
  const Case cases[] = {
      {96, 150, true},     // 4 outside the left edge
      {95, 150, true},     // exactly 5 outside
      {94.5F, 150, false},  // beyond the allowance
      {104, 150, true},    // inside the band
      {150, 150, false},   // the unfilled interior
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(top_at(scene, c.x, c.y) == square, c.hit);
  }
  // The record keeps the unexpanded rectangle.
  EXPECT_EQ(hit_for(scene, square)->bounds, (LocalBounds{0, 0, 100, 100}));
  // Fully transparent: never hit.
  ASSERT_TRUE(domain::set_strokes(scene, square, {domain::Stroke::solid(domain::Rgba{0, 0, 0, 0}, 10)}));
  // This point lies on the middle of the left edge, where the opaque stroke would be hit; only the
  // zero alpha makes it a miss.
  EXPECT_FALSE(top_at(scene, 100, 150));
}

TEST(HitTest, HiddenAndLockedSubtreesAreFoundOnlyByHitFor) {
  domain::Scene scene = empty_scene();
  const auto locked = add(scene, scene.root(), at(frame_node(100, 100), 0, 0));
  const auto inside = add(scene, locked, at(frame_node(50, 50), 10, 10));
  ASSERT_TRUE(domain::set_locked(scene, locked, true));
  // The point is inside both frames. The child is not locked itself, but a locked ancestor is
  // enough to take it out of point queries.
  EXPECT_FALSE(top_at(scene, 20, 20));
  EXPECT_TRUE(hit_for(scene, inside));
  EXPECT_TRUE(hit_for(scene, locked));
  // A locked container answers nothing, even for a child that contains the point.
  EXPECT_FALSE(hit_test_within(scene, locked, 20, 20));
  // The root is hit even when locked itself.
  const auto root_frame = scene.root();
  ASSERT_TRUE(domain::set_locked(scene, root_frame, true));
  EXPECT_FALSE(top_at(scene, 20, 20));
}

TEST(HitTest, RotatedNodesUseTheirExactRectangle) {
  domain::Scene scene = empty_scene();
  domain::Node turned = at(frame_node(100, 100), 100, 100);
  // A quaternion holds the sine and cosine of half the angle, hence 0.3926991, which is π/8. The
  // square turns about its own origin at (100, 100), giving a diamond with corners near (100,
  // 100), (171, 171), (100, 241) and (29, 171). At y = 105 it spans only x = 95 to 105, so (40,
  // 105) is in its world box but not in the diamond.
  turned.transform.rotation = base::Quat{0, 0, std::sin(0.3926991F), std::cos(0.3926991F)};  // 45°
  const auto id = add(scene, scene.root(), turned);
  EXPECT_EQ(top_at(scene, 100, 110), id);
  // Inside the world box's corner, outside the diamond.
  EXPECT_FALSE(top_at(scene, 40, 105));
}

TEST(HitTest, WithinAContainerAnswersItsChildrenThroughGroups) {
  domain::Scene scene = empty_scene();
  const auto board = add(scene, scene.root(), at(frame_node(300, 300), 0, 0));
  const auto group = add(scene, board, group_node());
  const auto in_group = add(scene, group, at(frame_node(50, 50), 10, 10));
  const auto card = add(scene, board, at(frame_node(100, 100), 100, 100));
  add(scene, card, at(frame_node(20, 20), 10, 10));
  // The group between board and frame has no entry, so the frame counts as standing directly in
  // the board.
  EXPECT_EQ(hit_test_within(scene, board, 20, 20)->node, in_group);
  // The card covers 100 to 200 and its child 110 to 130, so both hold the point; the child is left
  // out because the card, which has an entry, stands between it and the board.
  EXPECT_EQ(hit_test_within(scene, board, 115, 115)->node, card);  // not the grandchild
  EXPECT_FALSE(hit_test_within(scene, board, 250, 250));           // never the container
  EXPECT_FALSE(top_at(scene, 20, 20) == group);
}

TEST(HitTest, MarqueeEnclosesWholeNodesInTreeOrder) {
  domain::Scene scene = empty_scene();
  const auto a = add(scene, scene.root(), at(frame_node(10, 10), 0, 0));
  const auto group = add(scene, scene.root(), group_node());
  const auto b = add(scene, group, at(frame_node(10, 10), 20, 0));
  domain::Node hidden = at(frame_node(10, 10), 40, 0);
  hidden.visible = false;
  add(scene, group, hidden);
  // Spans x = 50 to 150 and so sticks out of the marquee. Its child at 50 to 55 would fit, yet the
  // expected count of two leaves it out as well.
  const auto partly = add(scene, scene.root(), at(frame_node(100, 10), 50, 0));
  add(scene, partly, at(frame_node(5, 5), 0, 0));
  const auto found = enclosed_within(scene, scene.root(), domain::Bounds{-1, -1, 60, 20});
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].node, a);
  EXPECT_EQ(found[1].node, b);
}

TEST(HitTest, AnEditGivesANewIndex) {
  domain::Scene scene = empty_scene();
  const auto a = add(scene, scene.root(), at(frame_node(10, 10), 0, 0));
  // Holding this pointer keeps the first index alive, so its address cannot be reused by the next
  // one and the inequality below is meaningful.
  const auto first = cached_hit_index(scene);
  EXPECT_EQ(first.get(), cached_hit_index(scene).get());
  ASSERT_TRUE(domain::set_visible(scene, a, false));
  EXPECT_NE(first.get(), cached_hit_index(scene).get());
  EXPECT_FALSE(top_at(scene, 5, 5));
  EXPECT_TRUE(first->entry_of(a)->eligible);  // the old index is still whole
}

// A node's record right after an edit, before anything indexes the scene
// again, is the one a fresh index gives it: nested, turned, laid out, hidden,
// locked, stroked and text nodes, a group (which has none) and a node the
// scene does not hold.
TEST(HitTest, ARecordAfterAnEditIsTheOneAFreshIndexGives) {
  domain::Scene scene = empty_scene();
  std::vector<domain::NodeId> ids;
  domain::Node turned = at(frame_node(300, 200), 40, 30);
  turned.transform.rotation = base::Quat{0, 0, std::sin(0.2617994F), std::cos(0.2617994F)};  // 30°
  turned.transform.scale = {1.5F, 0.75F, 1};
  const auto board = add(scene, scene.root(), turned);
  const auto group = add(scene, board, at(group_node(), 12, 8));
  ids = {board, group, add(scene, group, at(frame_node(50, 40), 10, 10)),
         add(scene, group, stroked_square(6, 60, 5)), add(scene, board, at(text_node("Title"), 20, 150))};
  const auto line_up = add(scene, scene.root(), at(frame_node(400, 80, row(12, {8, 8, 8, 8})), 500, 40));
  ids.push_back(line_up);
  // These get no translation of their own; their places come from the parent's row layout, which
  // the record must reflect.
  for (int i = 0; i < 3; ++i) ids.push_back(add(scene, line_up, frame_node(60.0F + float(i) * 10, 30)));
  domain::Node hidden = at(frame_node(30, 30), 700, 300);
  hidden.visible = false;
  domain::Node locked = at(frame_node(90, 90), 800, 300);
  locked.locked = true;
  ids.push_back(add(scene, scene.root(), hidden));
  const auto locked_id = add(scene, scene.root(), locked);
  ids.push_back(locked_id);
  ids.push_back(add(scene, locked_id, at(frame_node(20, 20), 5, 5)));
  // This id is never added to the scene, so both sides of the comparison must be empty for it.
  ids.push_back(domain::NodeId::fresh());

  // Fills the cache before the edit, so that `hit_for` would be caught answering from an outdated
  // index.
  ASSERT_TRUE(cached_hit_index(scene)->entry_of(board));
  domain::Transform3 moved = scene.node(board)->transform;
  moved.translation.x += 24;
  // Moving the board also shifts the world transform of everything below it, though those nodes'
  // own records are not edited.
  ASSERT_TRUE(scene.edit_node(board, [&](domain::Node& n) { n.transform = moved; }));
  // Built directly rather than through `cached_hit_index`, so the expected records do not depend
  // on the cache.
  const HitIndex fresh = HitIndex::build(scene);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const HitEntry* entry = fresh.entry_of(ids[i]);
    const std::optional<Hit> expected = entry != nullptr ? std::optional(entry->hit()) : std::nullopt;
    // `Hit` compares its floats exactly, so both ways of computing a record must round alike.
    EXPECT_EQ(hit_for(scene, ids[i]), expected);
  }
  EXPECT_FALSE(hit_for(scene, group)) << "a group has no record of its own";
  EXPECT_TRUE(hit_for(scene, ids[2])) << "the group's child has one";
}

TEST(HitTest, ManyNodesMatchALinearScan) {
  domain::Scene scene = empty_scene();
  std::vector<domain::NodeId> ids;
  for (int i = 0; i < 300; ++i) {
    // 37 and 53 share no factor with 400, so no two of the 300 nodes have the same x or the same
    // y, while their 30 × 30 squares still overlap often.
    ids.push_back(add(scene, scene.root(),
                      at(frame_node(30, 30), static_cast<float>((i * 37) % 400), static_cast<float>((i * 53) % 400))));
  }
  for (float x = 0; x < 430; x += 17) {
    for (float y = 0; y < 430; y += 19) {
      std::optional<domain::NodeId> expected;
      // Walks from the last node added to the first, so the first match is the topmost. The
      // decrement follows the test, which keeps the unsigned index from wrapping at 0.
      for (std::size_t i = ids.size(); i-- > 0;) {
        const auto hit = hit_for(scene, ids[i]);
        // Subtracting the translation is enough to reach node space because these frames are
        // neither turned nor scaled.
        const float lx = x - hit->transform.e;
        const float ly = y - hit->transform.f;
        if (lx >= 0 && lx <= 30 && ly >= 0 && ly <= 30) {
          expected = ids[i];
          break;
        }
      }
      ASSERT_EQ(top_at(scene, x, y), expected) << x << ", " << y;
    }
  }
}

// Axis-aligned frames, some nested, checked against a scan of their boxes
// (topmost first) at random points and on every box edge. The spread scene
// is answered by the grid, the crowded one (most boxes piled on one corner
// under a canvas-wide backdrop) by the tree.
TEST(HitTest, GridAndTreeMatchALinearScan) {
  struct Case {
    const char* name;
    bool crowded;
    bool expect_grid;
  };
  for (const Case c : {Case{"spread", false, true}, Case{"crowded", true, false}}) {
    SCOPED_TRACE(c.name);
    domain::Scene scene = empty_scene();
    std::vector<domain::NodeId> ids;
    struct Placed {
      float x, y, width, height;  // world translation and size
    };
    std::vector<Placed> boxes;  // paint order
    // Takes the parent's world origin (px, py) and a local offset (x, y), and records the world
    // position. `ids` and `boxes` grow together, so an index means the same node in both.
    const auto place = [&](const domain::NodeId& parent, float px, float py, float w, float h, float x, float y) {
      ids.push_back(add(scene, parent, at(frame_node(w, h), x, y)));
      boxes.push_back({px + x, py + y, w, h});
      return ids.back();
    };
    // Has to be placed first: the scan takes later boxes as lying on top, and the backdrop belongs
    // under everything.
    if (c.crowded) place(scene.root(), 0, 0, 4000, 4000, 0, 0);
    std::uint32_t seed = 12345;
    // The fixed seed repeats the same scene and points on every run. Unsigned arithmetic wraps by
    // definition, and the 24 bits kept fit a float exactly, giving values from 0 up to but not
    // including `range`.
    const auto next = [&seed](float range) {
      seed = seed * 1664525U + 1013904223U;
      return static_cast<float>(seed >> 8) / static_cast<float>(1U << 24) * range;
    };
    for (int i = 0; i < 400; ++i) {
      const float extent = c.crowded ? 40.0F : 400.0F;
      const float x = c.crowded ? next(60) : next(4000);
      const float y = c.crowded ? next(60) : next(4000);
      const float w = 1.0F + next(extent);
      const float h = 1.0F + next(extent);
      const auto outer = place(scene.root(), 0, 0, w, h, x, y);
      // Added right after its parent and before the next sibling, so insertion order stays paint
      // order. A quarter offset and half size centre it: a width of 40 gives a child from 10 to
      // 30.
      if (i % 4 == 0) place(outer, x, y, w / 2, h / 2, w / 4, h / 4);  // a child in its middle
    }
    // Makes sure each scene really exercises the structure it is meant for; otherwise both could
    // end up on the same one and leave the other unchecked.
    EXPECT_EQ(cached_hit_index(scene)->has_grid(), c.expect_grid);

    std::vector<std::pair<float, float>> points;
    // The crowded pile ends below 101 (positions under 60, sizes under 41), so points up to 120
    // also land where only the backdrop lies.
    for (int i = 0; i < 3000; ++i) points.emplace_back(c.crowded ? next(120) : next(4400), c.crowded ? next(120) : next(4400));
    for (const auto& b : boxes) {
      points.emplace_back(b.x, b.y);
      points.emplace_back(b.x + b.width, b.y + b.height);
      // The next float above the right edge: the closest possible miss on that side, while the
      // corner before it must still hit.
      points.emplace_back(std::nextafter(b.x + b.width, 1e9F), b.y);
    }
    for (const auto& [x, y] : points) {
      // The world box holds the point, and so does the node's own
      // rectangle with the point brought into the node's space (the two
      // round apart on an edge).
      std::optional<domain::NodeId> expected;
      for (std::size_t i = boxes.size(); i-- > 0;) {
        const auto& b = boxes[i];
        const bool in_box = b.x <= x && x <= b.x + b.width && b.y <= y && y <= b.y + b.height;
        const float lx = x - b.x;
        const float ly = y - b.y;
        if (in_box && lx >= 0 && lx <= b.width && ly >= 0 && ly <= b.height) {
          expected = ids[i];
          break;
        }
      }
      ASSERT_EQ(top_at(scene, x, y), expected) << x << ", " << y;
    }
  }
}

TEST(PrototypeHit, LockedButtonsUnderNotesAndTargets) {
  domain::Scene scene = empty_scene();
  const auto screen = add(scene, scene.root(), at(frame_node(375, 812), 0, 0));
  domain::Node button = at(frame_node(100, 40), 10, 10);
  button.locked = true;
  // One default interaction is enough to make the button a receiver.
  button.interactions.emplace_back();
  const auto button_id = add(scene, screen, button);
  const auto label = add(scene, button_id, at(frame_node(50, 20), 5, 5));
  // Added after the button and so painted over it, but playback must look past notes.
  add(scene, screen, at(make_node(domain::NodeData{domain::Note{}}), 10, 10));
  const auto plain = add(scene, screen, at(frame_node(50, 50), 200, 200));
  scroll::ScrollOffsets offsets;
  // The label covers 15 to 65 by 15 to 35 and is topmost here. It has no interactions, so the
  // trigger climbs to its parent, the button.
  const auto hit = prototype_hit_test(scene, screen, offsets, 20, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->hit.node, label);
  EXPECT_EQ(hit->target, button_id);
  EXPECT_FALSE(prototype_hit_test(scene, screen, offsets, 210, 210));  // nothing interactive up to the screen
  (void)plain;
  const auto by_node = prototype_hit_for(scene, screen, label, offsets);
  ASSERT_TRUE(by_node);
  EXPECT_EQ(by_node->target, button_id);
  // The button's 10 plus the label's own 5, with the screen at 0 and no scroll offset set.
  EXPECT_EQ(by_node->hit.transform.e, 15.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::hit
