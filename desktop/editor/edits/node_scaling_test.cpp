/*
 * Checks the drawn box of nodes in plain, turned and auto-laid arrangements, and that boxes
 * outside auto layout leave the layout cache alone. Both tests build the same fixture, whose
 * constructor adds parents before children and keeps the ids that the tests look up. The first
 * test runs a table of cases over it; the second edits a copy of its scene and counts the cached
 * layout versions around each call.
 */
#include "editor/edits/node_scaling.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/path.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using domain::Bounds;
using domain::NodeId;
using domain::layout::testing::add;
using domain::layout::testing::column;
using domain::layout::testing::empty_scene;
using domain::layout::testing::frame_node;
using domain::layout::testing::make_node;
using domain::layout::testing::row;
using domain::layout::testing::with_sizing;
using renderer::window::scalable_bounds;

domain::Node at(domain::Node node, float x, float y) {
  node.transform.translation = {x, y, 0};
  return node;
}

// The corners are in path coordinates, so the path's own box starts at (x, y) and not at the
// node's origin.
domain::Node path_square(float x, float y, float side) {
  const std::vector<base::Vec2> points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  domain::Path payload;
  payload.subpaths = {domain::Subpath::polyline(points, true)};
  return make_node(domain::NodeData{std::move(payload)});
}

// One scene holding every arrangement the default scaling origin meets:
// plain frames, a rotated group, a row and a column of auto layout with
// flow, absolute, hidden, filling and path children, and a placed frame
// holding a leaf of its own.
struct Arrangements {
  Arrangements() {
    const NodeId root = scene.root();
    plain = add(scene, root, at(frame_node(30, 40), 10, 20));
    domain::Node turned = at(make_node(domain::NodeData{domain::Group{}}), 100, 0);
    // A quarter turn about z, as sine and cosine of 45 degrees: a member's (x, y) lands at (100 -
    // y, x).
    turned.transform.rotation = {0, 0, 0.70710677F, 0.70710677F};
    group = add(scene, root, std::move(turned));
    // Spans (5, 5) to (15, 25) in the group, so x runs from 100 - 25 to 100 - 5 and y from 5 to
    // 15.
    in_group = add(scene, group, at(frame_node(10, 20), 5, 5));
    // Lands at (96, 30) to (100, 34), which stretches the group's union to (100, 34).
    add(scene, group, at(frame_node(4, 4), 30, 0));

    strip = add(scene, root, at(frame_node(200, 50, row(10, domain::Padding{2, 3, 4, 5})), 50, 50));
    // The stored (99, 99) differs from the place the row gives, so a box built from the stored
    // translation would fail its case.
    first = add(scene, strip, at(frame_node(10, 10), 99, 99));
    second = add(scene, strip, at(frame_node(20, 20), -7, 3));
    domain::Node loose = at(frame_node(6, 6), 3, 4);
    loose.layout_position = domain::LayoutPosition::Absolute;
    // Neither this child nor the hidden one takes room or a gap in the row; both are expected at
    // the strip's corner plus their own translation.
    absolute = add(scene, strip, std::move(loose));
    domain::Node unseen = at(frame_node(8, 8), 1, 1);
    unseen.visible = false;
    hidden = add(scene, strip, std::move(unseen));
    // The padding leaves 192 of the 200; the 10, 20 and 10 wide siblings and three gaps of 10 take
    // 70, so 122 remain, from x 105 to 227.
    filling = add(scene, strip, with_sizing(at(frame_node(5, 5), 0, 0), domain::SizingMode::Fill,
                                            domain::SizingMode::Fixed));
    shape = add(scene, strip, at(path_square(2, 3, 10), 40, 40));

    stack = add(scene, root, at(frame_node(60, 200, column(5)), 400, 0));
    holder = add(scene, stack, at(frame_node(30, 30), 100, 100));
    // The holder is drawn at (400, 0) despite its stored (100, 100), so the leaf starts at (402,
    // 3).
    leaf = add(scene, holder, at(frame_node(4, 6), 2, 3));
    members = add(scene, stack, at(make_node(domain::NodeData{domain::Group{}}), 0, 0));
    add(scene, members, at(frame_node(10, 10), 0, 0));
    empty = add(scene, root, make_node(domain::NodeData{domain::Group{}}));
  }

  // Its initializer runs before the constructor body, which needs the root.
  domain::Scene scene = empty_scene();
  NodeId plain, group, in_group, strip, first, second, absolute, hidden, filling, shape;
  NodeId stack, holder, leaf, members, empty;
};

struct Case {
  std::string name;
  // A pointer to member lets the table name a node without holding its id.
  NodeId Arrangements::*node;
  std::optional<Bounds> box;
};

TEST(ScalableBounds, DrawnBoxesUnderEveryArrangement) {
  const Arrangements a;
  // The row's inner box starts at (50 + 5, 50 + 2) (padding left 5, top 2)
  // and lays out first, second, filling (the 122 left over) and shape 10
  // apart, the path corrected for its corner at (2, 3); the column at
  // (400, 0) stacks holder and members 5 apart.
  const std::vector<Case> cases = {
      {"a frame under the root", &Arrangements::plain, Bounds{10, 20, 40, 60}},
      {"a frame in a quarter-turned group", &Arrangements::in_group, Bounds{75, 5, 95, 15}},
      {"a group: the union of its members", &Arrangements::group, Bounds{75, 5, 100, 34}},
      {"a row's first child, placed", &Arrangements::first, Bounds{55, 52, 65, 62}},
      {"a row's second child, placed", &Arrangements::second, Bounds{75, 52, 95, 72}},
      {"an absolute child keeps its place", &Arrangements::absolute, Bounds{53, 54, 59, 60}},
      {"a hidden child keeps its place", &Arrangements::hidden, Bounds{51, 51, 59, 59}},
      {"a filling child takes the room left", &Arrangements::filling, Bounds{105, 52, 227, 57}},
      {"a placed path", &Arrangements::shape, Bounds{237, 52, 247, 62}},
      {"a leaf under a placed frame", &Arrangements::leaf, Bounds{402, 3, 406, 9}},
      {"a placed group's member", &Arrangements::members, Bounds{400, 35, 410, 45}},
      {"the row itself", &Arrangements::strip, Bounds{50, 50, 250, 100}},
      {"an empty group has no box", &Arrangements::empty, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Bounds> box = scalable_bounds(a.scene, a.*c.node);
    // Must stop the test on a mismatch, since the lines below dereference both boxes.
    ASSERT_EQ(box.has_value(), c.box.has_value()) << c.name;
    if (!box) continue;
    EXPECT_NEAR(box->min_x, c.box->min_x, 1e-4) << c.name;
    EXPECT_NEAR(box->min_y, c.box->min_y, 1e-4) << c.name;
    EXPECT_NEAR(box->max_x, c.box->max_x, 1e-4) << c.name;
    EXPECT_NEAR(box->max_y, c.box->max_y, 1e-4) << c.name;
  }
  EXPECT_FALSE(scalable_bounds(a.scene, NodeId::fresh()).has_value());
}

TEST(ScalableBounds, NodesNoAutoLayoutPlacesNeedNoLayout) {
  // The layout of a changed scene is resolved only when a box asks for it.
  Arrangements a;
  domain::Scene changed = a.scene;
  domain::Transform3 moved = changed.node(a.plain)->transform;
  moved.translation.x = 12;
  ASSERT_TRUE(domain::set_transform(changed, a.plain, moved));
  // Read after the edit, so the count already includes whatever the edit did to the cache.
  const std::size_t before = renderer::layout::cached_versions(changed.id());
  ASSERT_TRUE(scalable_bounds(changed, a.plain).has_value());
  // The walk also asks for the group's members, whose parent is no frame, so they need no layout
  // either.
  ASSERT_TRUE(scalable_bounds(changed, a.group).has_value());
  EXPECT_EQ(renderer::layout::cached_versions(changed.id()), before);
  ASSERT_TRUE(scalable_bounds(changed, a.first).has_value());
  EXPECT_EQ(renderer::layout::cached_versions(changed.id()), before + 1);
}

}  // namespace
}  // namespace FLORN_UNIT
