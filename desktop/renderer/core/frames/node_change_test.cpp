// The per-node step of the canvas diff: which top-level nodes a change
// marks, and when it is structural.

#include "renderer/core/frames/node_change.hpp"

#include <gtest/gtest.h>

namespace florn::renderer {
namespace FLORN_UNIT {

using domain::NodeId;

// Builds a root holding frame then other, with child inside frame. The tests rely on that order
// and nesting.
struct Fixture {
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  NodeId frame = NodeId::fresh();
  NodeId child = NodeId::fresh();
  NodeId other = NodeId::fresh();

  Fixture() {
    // One node value serves all three inserts, so its id must be replaced before each.
    domain::Node node;
    node.id = frame;
    EXPECT_TRUE(scene.push_root(node).has_value());
    node.id = other;
    EXPECT_TRUE(scene.push_root(node).has_value());
    node.id = child;
    EXPECT_TRUE(scene.insert(frame, node, 0).has_value());
  }
};

// Classifies every node present in both scenes, as the canvas frame does.
NodeDiffState diff(const domain::Scene& before, const domain::Scene& after) {
  // The state keeps pointers into both scenes, so they must outlive any further use of it.
  NodeDiffState state{&before.nodes(), &after.nodes(), before.root(), after.root()};
  // Walks the old scene, so a node found only in the new one is never classified.
  for (const NodeId& id : before.subtree(before.root())) {
    const domain::Node* old_node = before.node(id);
    const domain::Node* new_node = after.node(id);
    if (old_node != nullptr && new_node != nullptr) classify_node_change(state, *old_node, *new_node);
  }
  return state;
}

TEST(NodeChange, MovingANodeInsideAFrameMarksThatFrameOnBothSides) {
  Fixture f;
  domain::Scene after = f.scene;
  // Only the child's record differs; the frame's own record stays equal, which keeps the count at
  // 1 while the frame is still marked as the top.
  ASSERT_TRUE(after.edit_node(f.child, [](domain::Node& n) { n.transform.translation.x = 12.0f; }).has_value());
  const NodeDiffState state = diff(f.scene, after);
  EXPECT_EQ(state.changed, 1u);
  EXPECT_EQ(state.old_tops, std::set<NodeId>{f.frame});
  EXPECT_EQ(state.new_tops, std::set<NodeId>{f.frame});
  EXPECT_FALSE(state.structural);
}

TEST(NodeChange, UnchangedNodesCountForNothing) {
  Fixture f;
  // Passing one scene twice makes both lookups for an id read the same scene, so no record can
  // differ.
  const NodeDiffState state = diff(f.scene, f.scene);
  EXPECT_EQ(state.changed, 0u);
  EXPECT_TRUE(state.old_tops.empty());
  EXPECT_FALSE(state.structural);
}

TEST(NodeChange, SwappingTopLevelNodesIsStructuralAddingOneIsNot) {
  Fixture f;
  domain::Scene swapped = f.scene;
  // Moving other to index 0 under the same root turns [frame, other] into [other, frame], so the
  // shared children no longer match in order.
  ASSERT_TRUE(swapped.reparent(f.other, swapped.root(), 0).has_value());
  const NodeDiffState swap = diff(f.scene, swapped);
  EXPECT_TRUE(swap.structural);

  domain::Scene added = f.scene;
  domain::Node node;
  node.id = NodeId::fresh();
  ASSERT_TRUE(added.push_root(node).has_value());
  // The added node has no old record and is skipped. The root's list grows, yet the shared
  // children are [frame, other] on both sides.
  const NodeDiffState add = diff(f.scene, added);
  EXPECT_EQ(add.changed, 1u) << "the root's child list changed";
  EXPECT_FALSE(add.structural);

  domain::Scene renamed = f.scene;
  // The name survives the clearing of the child lists, so the root copies still differ.
  ASSERT_TRUE(renamed.edit_node(renamed.root(), [](domain::Node& n) { n.name = "Other"; }).has_value());
  EXPECT_TRUE(diff(f.scene, renamed).structural) << "the root's own fields changed";
}

TEST(NodeChange, ANodeWhoseParentsNeverReachTheRootMarksNothing) {
  Fixture f;
  domain::Node stray;
  stray.id = NodeId::fresh();
  stray.parent = NodeId::fresh();  // held by no scene
  domain::Node changed = stray;
  changed.name = "x";
  // Neither stray nor its parent is in the scene, so add_top stops at its first lookup, while the
  // change is still counted.
  NodeDiffState state{&f.scene.nodes(), &f.scene.nodes(), f.scene.root(), f.scene.root()};
  classify_node_change(state, stray, changed);
  EXPECT_EQ(state.changed, 1u);
  EXPECT_TRUE(state.old_tops.empty());
  EXPECT_TRUE(state.new_tops.empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
