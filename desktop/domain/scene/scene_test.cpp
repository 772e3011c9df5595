/*
 * Tests Scene through its public calls: inserting, removing, restoring and moving nodes, the
 * indexes its container keeps, stamps, copies and the pairing of two versions. Free helpers make
 * nodes and scenes, and assembled() builds trees directly from records. SceneTree gives its tests
 * one tree of six nodes with known ids. Refusal tests share a pattern: copy the scene, make the
 * call, then compare the message, the stamp and the nodes with the copy, so that a partly applied
 * edit would show.
 */
#include "domain/scene/scene.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

SceneCamera flat_camera() { return SceneCamera{SceneCamera::Orthographic{}}; }

// Gives every node a fresh id, so nodes from repeated calls can go into one scene without a
// duplicate refusal. Fields not set here keep their defaults, and the parent is left for insert to
// fill.
Node node_of(NodeData data, std::string name = "") {
  Node node;
  node.id = NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

Node group(std::string name = "") { return node_of(NodeData{Group{}}, std::move(name)); }

Node instance_of(const SceneId& scene) {
  SceneInstance instance;
  instance.scene = scene;
  return node_of(NodeData{instance});
}

TextSpan span_of(std::string text) {
  TextSpan span;
  span.text = std::move(text);
  return span;
}

// A scene holding `nodes` exactly as given (parent and children links
// included), as a reader would build it; used for trees only validation
// would refuse.
Scene assembled(SceneKind kind, const NodeId& root, const std::vector<Node>& nodes) {
  // Writes to the container directly, so the kind, parent and duplicate checks of Scene::insert do
  // not run and nothing is flattened. The caller has to fill both sides of each link: the child's
  // parent and the parent's children.
  OrderedNodes container;
  for (const Node& node : nodes) container.insert(node.id, node);
  return Scene(SceneId::fresh(), "Assembled", kind, flat_camera(), PrototypeDevice{}, root, std::move(container));
}

// new_with_root makes a 2D scene, so a 3D one is assembled around a lone root group.
Scene three_d() {
  Node root = group("Root");
  return assembled(SceneKind::ThreeD, root.id, {root});
}

// Lets a test compare one string whatever the outcome. A success gives a text that matches no
// expected message, and error() is not read from a result that holds a value.
template <typename T>
std::string refusal(const base::Result<T, SceneError>& result) {
  if (result.has_value()) return "(no refusal)";
  return result.error().message();
}

// A missing node and a node without children both give an empty list, so an empty answer alone
// does not show that the node is stored.
std::vector<NodeId> children_of(const Scene& scene, const NodeId& id) {
  const Node* node = scene.node(id);
  return node == nullptr ? std::vector<NodeId>{} : node->children;
}

// root
// ├── a
// │   ├── a1
// │   │   └── a1x
// │   └── a2
// └── b
class SceneTree : public ::testing::Test {
 protected:
  // Parents go in before their children, since insert refuses a missing parent. The order of the
  // push_root calls puts a before b, and the indexes 0 and 1 put a1 before a2. The tests' expected
  // lists rest on this order.
  void SetUp() override {
    ASSERT_TRUE(scene.push_root(with_id(a)).has_value());
    ASSERT_TRUE(scene.push_root(with_id(b)).has_value());
    ASSERT_TRUE(scene.insert(a, with_id(a1), 0).has_value());
    ASSERT_TRUE(scene.insert(a, with_id(a2), 1).has_value());
    ASSERT_TRUE(scene.insert(a1, with_id(a1x), 0).has_value());
  }

  // Replaces the fresh id from group() with one the fixture already holds, so tests can name the
  // node before and after it is stored.
  static Node with_id(const NodeId& id) {
    Node node = group();
    node.id = id;
    return node;
  }

  // Must stay above root: members are initialised in declaration order, and root reads its id from
  // this scene.
  Scene scene = Scene::new_with_root("Page", flat_camera());
  NodeId root = scene.root();
  NodeId a = NodeId::fresh();
  NodeId a1 = NodeId::fresh();
  NodeId a1x = NodeId::fresh();
  NodeId a2 = NodeId::fresh();
  NodeId b = NodeId::fresh();
};

// ---------------------------------------------------------------------------
// A new scene

TEST(Scene, NewWithRootHoldsOneNeutralRootGroup) {
  const Scene scene = Scene::new_with_root("Page 1", flat_camera());
  EXPECT_EQ(scene.name(), "Page 1");
  EXPECT_EQ(scene.kind(), SceneKind::TwoD);
  EXPECT_EQ(scene.camera(), flat_camera());
  EXPECT_EQ(scene.prototype_device(), PrototypeDevice{});
  ASSERT_EQ(scene.nodes().size(), 1U);
  EXPECT_TRUE(scene.nodes().indexes_agree());

  // The whole record is compared, so the root may differ from a default Node in its id and name
  // only: no parent, no children and a neutral transform.
  Node expected;
  expected.id = scene.root();
  expected.name = "Root";
  ASSERT_NE(scene.node(scene.root()), nullptr);
  EXPECT_EQ(*scene.node(scene.root()), expected);

  const Scene other = Scene::new_with_root("Page 2", flat_camera());
  // Both the scene id and the root id are made anew for each scene, so two pages never share a
  // root.
  EXPECT_NE(other.id(), scene.id());
  EXPECT_NE(other.root(), scene.root());
}

// ---------------------------------------------------------------------------
// Insert

TEST(Scene, InsertRefusalsChangeNothing) {
  Scene flat = Scene::new_with_root("Page", flat_camera());
  Scene deep = three_d();
  const Node existing = group("existing");
  ASSERT_TRUE(flat.push_root(existing).has_value());
  const NodeId missing = NodeId::fresh();

  struct Case {
    std::string name;
    // A pointer, so that each row edits the shared 2D or 3D scene itself and a write left behind
    // by a refusal is seen.
    Scene* scene;
    NodeId parent;
    Node node;
    std::string message;
  };
  // Two rows break two rules at once to fix the order of the checks. A light under a missing
  // parent is refused for its kind, and an already stored node under a missing parent is refused
  // for the parent. Reordering the checks in insert would change these messages.
  const std::vector<Case> cases = {
      {"mesh in 2D", &flat, flat.root(), node_of(NodeData{Mesh{}}), "a mesh node is not legal in a TwoD scene"},
      {"frame in 3D", &deep, deep.root(), node_of(NodeData{Frame::with_size(1, 1)}),
       "a frame node is not legal in a ThreeD scene"},
      {"kind before parent", &flat, missing, node_of(NodeData{Light{}}), "a light node is not legal in a TwoD scene"},
      {"missing parent before duplicate", &flat, missing, existing,
       fmt::format("node NodeId({}) is not in this scene", missing)},
      {"duplicate", &flat, flat.root(), existing, fmt::format("node NodeId({}) is already in this scene", existing.id)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = *c.scene;
    EXPECT_EQ(refusal(c.scene->insert(c.parent, c.node, 0)), c.message);
    EXPECT_EQ(c.scene->stamp(), before.stamp());
    EXPECT_EQ(c.scene->nodes(), before.nodes());
  }
}

TEST(Scene, InsertPlacesTheChildAtAClampedIndex) {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  const Node first = group("first");
  const Node second = group("second");
  ASSERT_TRUE(scene.push_root(first).has_value());
  ASSERT_TRUE(scene.push_root(second).has_value());

  const Node appended = group("appended");
  const Node front = group("front");
  const Node middle = group("middle");
  // The root lists [first, second]. Index 99 clamps to the end and gives [first, second,
  // appended]; index 0 puts front before them all; index 2 in [front, first, second, appended]
  // then lands middle between first and second.
  ASSERT_TRUE(scene.insert(scene.root(), appended, 99).has_value());
  ASSERT_TRUE(scene.insert(scene.root(), front, 0).has_value());
  ASSERT_TRUE(scene.insert(scene.root(), middle, 2).has_value());

  EXPECT_EQ(children_of(scene, scene.root()),
            (std::vector<NodeId>{front.id, first.id, middle.id, second.id, appended.id}));
  EXPECT_EQ(scene.node(middle.id)->parent, scene.root());
  EXPECT_TRUE(scene.nodes().indexes_agree());
}

TEST(Scene, InsertKeepsTheNodesOwnFieldsButSetsItsParent) {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  Node node = node_of(NodeData{Frame::with_size(10, 20)}, "Card");
  // Neither id names a stored node. The parent is overwritten with the real one, while the
  // children list is stored as given, because insert does not look into it.
  node.parent = NodeId::fresh();
  node.children = {NodeId::fresh()};
  node.opacity = 0.5F;
  ASSERT_TRUE(scene.push_root(node).has_value());

  Node expected = node;
  expected.parent = scene.root();
  EXPECT_EQ(*scene.node(node.id), expected);
}

// A 2D scene stores a flat version of the transform and a 3D scene stores what it was given. Each
// row goes into both kinds of scene.
TEST(Scene, InsertFlattensTransformsOnlyIn2d) {
  // About 0.7071, the sine and cosine of 45 degrees, so (half, 0, 0, half) is a quarter turn about
  // x.
  const float half = std::sqrt(0.5F);
  struct Case {
    std::string name;
    base::Quat given;
    base::Quat flat;
  };
  // Flattening drops x and y and scales z and w to length one. (0, 0, 0.3, 0.4) has length 0.5 and
  // becomes (0, 0, 0.6, 0.8); the tilted row loses its two 0.5 parts and keeps 0.6 and 0.8, whose
  // length is already one. When z and w are zero, or as small as 1e-4, there is no turn worth
  // scaling and the identity is stored.
  const std::vector<Case> cases = {
      {"turn about x", {half, 0, 0, half}, {0, 0, 0, 1}},
      {"half turn about x", {1, 0, 0, 0}, {0, 0, 0, 1}},
      {"turn about z", {0, 0, 0.6F, 0.8F}, {0, 0, 0.6F, 0.8F}},
      {"scaled turn about z", {0, 0, 0.3F, 0.4F}, {0, 0, 0.6F, 0.8F}},
      {"tilted turn about z", {0.5F, 0.5F, 0.6F, 0.8F}, {0, 0, 0.6F, 0.8F}},
      {"nothing left", {0, 0, 1e-4F, 1e-4F}, {0, 0, 0, 1}},
      // Squaring these overflows; the turn must still come out whole.
      {"huge turn about z", {0, 0, 3e38F, 3e38F}, {0, 0, half, half}},
      {"huge backward turn about z", {0, 0, -3e38F, 3e38F}, {0, 0, -half, half}},
      {"huge turn about x", {3e38F, 0, 0, 1}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node = group();
    node.transform.rotation = c.given;
    node.transform.translation = base::Vec3{1, 2, 3};
    node.transform.scale = base::Vec3{2, 3, 4};

    Scene flat = Scene::new_with_root("Page", flat_camera());
    ASSERT_TRUE(flat.push_root(node).has_value());
    const Transform3& stored = flat.node(node.id)->transform;
    EXPECT_EQ(stored.rotation, c.flat);
    // Translation loses its depth, 3 becoming 0, but the z of the scale stays 4: only position and
    // rotation are flattened.
    EXPECT_EQ(stored.translation, (base::Vec3{1, 2, 0}));
    EXPECT_EQ(stored.scale, (base::Vec3{2, 3, 4}));
    // Validation has to accept what insert stored, so the two must agree on what counts as flat.
    EXPECT_EQ(flat.validation_problems(), std::vector<ValidationProblem>{});

    Scene deep = three_d();
    ASSERT_TRUE(deep.push_root(node).has_value());
    // In 3D even a rotation that is not of length one, such as (0, 0, 0.3, 0.4), is kept as given.
    EXPECT_EQ(deep.node(node.id)->transform, node.transform);
  }
}

TEST(Scene, PushRootNeedsTheRoot) {
  Node orphan = group();
  // The root id here is fresh and names no stored node. The only record is the orphan, so
  // push_root finds no parent to append to.
  Scene rootless = assembled(SceneKind::TwoD, NodeId::fresh(), {orphan});
  EXPECT_EQ(refusal(rootless.push_root(group())), fmt::format("node NodeId({}) is not in this scene", rootless.root()));
}

// ---------------------------------------------------------------------------
// Subtree, remove and restore

TEST_F(SceneTree, SubtreeIsDepthFirstPreOrder) {
  // A node comes before its children, and a whole branch comes before the next sibling, so a1x
  // stands ahead of a2. An unknown id gives an empty list instead of a refusal.
  EXPECT_EQ(scene.subtree(root), (std::vector<NodeId>{root, a, a1, a1x, a2, b}));
  EXPECT_EQ(scene.subtree(a1), (std::vector<NodeId>{a1, a1x}));
  EXPECT_TRUE(scene.subtree(NodeId::fresh()).empty());
}

TEST_F(SceneTree, SubtreeSkipsChildrenMissingFromTheScene) {
  const NodeId ghost = NodeId::fresh();
  Node a_node = *scene.node(a);
  // The id without a record stands first in the list, so the walk has to step over it and still
  // reach a1 and a2 behind it.
  a_node.children = {ghost, a1, a2};
  Scene broken =
      assembled(SceneKind::TwoD, root,
                {*scene.node(root), a_node, *scene.node(a1), *scene.node(a1x), *scene.node(a2), *scene.node(b)});
  EXPECT_EQ(broken.subtree(a), (std::vector<NodeId>{a, a1, a1x, a2}));
}

TEST_F(SceneTree, RemoveThenRestorePutsTheSubtreeBack) {
  const Scene before = scene;
  const auto removal = scene.remove(a);
  ASSERT_TRUE(removal.has_value()) << refusal(removal);

  // The removal holds what restore needs: the old parent, the place in its children list and the
  // records in the same pre-order as subtree, so nodes[0] is the removed node itself.
  EXPECT_EQ(removal->parent, root);
  EXPECT_EQ(removal->position, 0U);
  std::vector<NodeId> removed_ids;
  for (const Node& node : removal->nodes) removed_ids.push_back(node.id);
  EXPECT_EQ(removed_ids, (std::vector<NodeId>{a, a1, a1x, a2}));
  EXPECT_EQ(removal->nodes[0], *before.node(a));  // parent and children kept
  EXPECT_EQ(children_of(scene, root), std::vector<NodeId>{b});
  // Four of the six nodes left with a, so only root and b remain.
  EXPECT_EQ(scene.nodes().size(), 2U);
  EXPECT_TRUE(scene.nodes().indexes_agree());

  const auto restored = scene.restore(*removal);
  ASSERT_TRUE(restored.has_value()) << refusal(restored);
  EXPECT_EQ(*restored, a);
  EXPECT_EQ(children_of(scene, root), (std::vector<NodeId>{a, b}));
  // Only the nodes are compared with the earlier copy. The stamp has moved on, because remove and
  // restore each take a new one.
  EXPECT_EQ(scene.nodes(), before.nodes());
  EXPECT_TRUE(scene.nodes().indexes_agree());

  // Restoring leaves the record unchanged and usable, but its nodes are stored again now, so a
  // second restore is refused at its first node, a.
  const std::uint64_t stamp = scene.stamp();
  EXPECT_EQ(refusal(scene.restore(*removal)), fmt::format("node NodeId({}) is already in this scene", a));
  EXPECT_EQ(scene.stamp(), stamp);
  EXPECT_EQ(scene.nodes(), before.nodes());
}

TEST_F(SceneTree, RemoveNotesTheFirstPlaceAndDropsEveryListing) {
  Node root_node = *scene.node(root);
  // b is listed at places 0 and 2. The removal notes the first place and takes out both entries,
  // since an entry left behind would name a node that is no longer stored.
  root_node.children = {b, a, b};
  Scene doubled =
      assembled(SceneKind::TwoD, root,
                {root_node, *scene.node(a), *scene.node(a1), *scene.node(a1x), *scene.node(a2), *scene.node(b)});
  const auto removal = doubled.remove(b);
  ASSERT_TRUE(removal.has_value()) << refusal(removal);
  EXPECT_EQ(removal->position, 0U);
  EXPECT_EQ(children_of(doubled, root), std::vector<NodeId>{a});

  // Restoring lists it once, at its first place.
  ASSERT_TRUE(doubled.restore(*removal).has_value());
  EXPECT_EQ(children_of(doubled, root), (std::vector<NodeId>{b, a}));
}

TEST_F(SceneTree, RestoreClampsThePosition) {
  auto removal = scene.remove(a2);
  ASSERT_TRUE(removal.has_value());
  EXPECT_EQ(removal->position, 1U);
  // With a2 gone, a lists only a1, so place 99 clamps to 1 and a2 returns to the end.
  removal->position = 99;
  ASSERT_TRUE(scene.restore(*removal).has_value());
  EXPECT_EQ(children_of(scene, a), (std::vector<NodeId>{a1, a2}));

  removal = scene.remove(a1);
  ASSERT_TRUE(removal.has_value());
  EXPECT_EQ(removal->position, 0U);
  // The recorded place 0 puts a1 back ahead of a2, where appending would have reversed them.
  ASSERT_TRUE(scene.restore(*removal).has_value());
  EXPECT_EQ(children_of(scene, a), (std::vector<NodeId>{a1, a2}));
}

TEST_F(SceneTree, RemoveRefusals) {
  const Node orphan = group("orphan");
  std::vector<Node> nodes;
  for (const NodeId& id : scene.subtree(root)) nodes.push_back(*scene.node(id));
  // Stored, but with no parent and in no children list. There is no list to take it from, so
  // remove answers as it does for the root, while an id that is not stored gets the message for a
  // missing node.
  nodes.push_back(orphan);
  Scene with_orphan = assembled(SceneKind::TwoD, root, nodes);
  const NodeId missing = NodeId::fresh();

  struct Case {
    std::string name;
    NodeId id;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the root", root, "the root node cannot be removed or reparented"},
      {"missing", missing, fmt::format("node NodeId({}) is not in this scene", missing)},
      {"no parent", orphan.id, "the root node cannot be removed or reparented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = with_orphan;
    EXPECT_EQ(refusal(with_orphan.remove(c.id)), c.message);
    EXPECT_EQ(with_orphan.stamp(), before.stamp());
    EXPECT_EQ(with_orphan.nodes(), before.nodes());
  }
}

TEST_F(SceneTree, RestoreRefusalsChangeNothing) {
  const auto taken = scene.remove(a);
  ASSERT_TRUE(taken.has_value());
  const NodeId missing = NodeId::fresh();

  // Each record below is the good one with a single thing spoiled. taken.nodes holds a, a1, a1x
  // and a2 at indexes 0 to 3, so the repeated node is a1 and the clashing one is a1x carrying the
  // id of b, which is still in the scene.
  Removal repeated = *taken;
  repeated.nodes.push_back(repeated.nodes[1]);
  Removal clashing = *taken;
  clashing.nodes[2].id = b;
  Removal missing_parent = *taken;
  missing_parent.parent = missing;
  // The illegal kind sits in the last node, a2. As the scene must stay unchanged, restore has to
  // check the whole record before it writes the first node.
  Removal wrong_kind = *taken;
  wrong_kind.nodes[3].data = NodeData{Camera{}};

  struct Case {
    std::string name;
    Removal removal;
    std::string message;
  };
  // An empty record has no first node to hang under the parent, and it shares the root's message.
  const std::vector<Case> cases = {
      {"empty", Removal{{}, root, 0}, "the root node cannot be removed or reparented"},
      {"missing parent", missing_parent, fmt::format("node NodeId({}) is not in this scene", missing)},
      {"repeated in the record", repeated, fmt::format("node NodeId({}) is already in this scene", a1)},
      {"already stored", clashing, fmt::format("node NodeId({}) is already in this scene", b)},
      {"kind", wrong_kind, "a camera node is not legal in a TwoD scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = scene;
    EXPECT_EQ(refusal(scene.restore(c.removal)), c.message);
    EXPECT_EQ(scene.stamp(), before.stamp());
    EXPECT_EQ(scene.nodes(), before.nodes());
  }
}

// ---------------------------------------------------------------------------
// Reparent

TEST_F(SceneTree, ReparentRefusalsChangeNothing) {
  const NodeId missing = NodeId::fresh();
  struct Case {
    std::string name;
    NodeId id;
    NodeId new_parent;
    std::string message;
  };
  // The first two rows name b, a valid parent, so their refusals can only concern the moved node.
  // A node counts as its own ancestor, which makes a move under itself a cycle. a1x is two levels
  // below a, so the check has to climb past the direct parent.
  const std::vector<Case> cases = {
      {"the root", root, b, "the root node cannot be removed or reparented"},
      {"missing node", missing, b, fmt::format("node NodeId({}) is not in this scene", missing)},
      {"missing parent", a, missing, fmt::format("node NodeId({}) is not in this scene", missing)},
      {"under itself", a, a,
       fmt::format("node NodeId({}) is an ancestor of NodeId({}); reparenting would create a cycle", a, a)},
      {"under a grandchild", a, a1x,
       fmt::format("node NodeId({}) is an ancestor of NodeId({}); reparenting would create a cycle", a, a1x)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene before = scene;
    EXPECT_EQ(refusal(scene.reparent(c.id, c.new_parent, 0)), c.message);
    EXPECT_EQ(scene.stamp(), before.stamp());
    EXPECT_EQ(scene.nodes(), before.nodes());
  }
}

TEST_F(SceneTree, ReparentWithinTheSameParentCountsWithoutTheNode) {
  // The index counts positions after the node is taken out. From [a, b], b at 0 gives [b, a], and
  // b at 99 clamps back to [a, b]. Then a at 1 is counted in [b] alone and gives [b, a]; counted
  // with a still listed, place 1 would be in front of b and nothing would move.
  ASSERT_TRUE(scene.reparent(b, root, 0).has_value());
  EXPECT_EQ(children_of(scene, root), (std::vector<NodeId>{b, a}));
  ASSERT_TRUE(scene.reparent(b, root, 99).has_value());
  EXPECT_EQ(children_of(scene, root), (std::vector<NodeId>{a, b}));
  ASSERT_TRUE(scene.reparent(a, root, 1).has_value());
  EXPECT_EQ(children_of(scene, root), (std::vector<NodeId>{b, a}));
  EXPECT_TRUE(scene.nodes().indexes_agree());
}

TEST_F(SceneTree, ReparentMovesTheNodeAndKeepsItsTransform) {
  Node tilted = *scene.node(a1x);
  // A turn out of the plane and a depth of 3, both of which insert would flatten in a 2D scene.
  // assembled() keeps them, so the test can show that reparent leaves the transform alone.
  tilted.transform.rotation = base::Quat{0.5F, 0.5F, 0.5F, 0.5F};
  tilted.transform.translation = base::Vec3{1, 2, 3};
  std::vector<Node> nodes;
  for (const NodeId& id : scene.subtree(root)) nodes.push_back(id == a1x ? tilted : *scene.node(id));
  Scene moved = assembled(SceneKind::TwoD, root, nodes);

  // b has no children yet, so index 5 clamps to 0. The move has to update three places: the old
  // parent's list, the new parent's list and the node's own parent.
  ASSERT_TRUE(moved.reparent(a1x, b, 5).has_value());
  EXPECT_EQ(children_of(moved, a1), std::vector<NodeId>{});
  EXPECT_EQ(children_of(moved, b), std::vector<NodeId>{a1x});
  EXPECT_EQ(moved.node(a1x)->parent, b);
  EXPECT_EQ(moved.node(a1x)->transform, tilted.transform);
  EXPECT_EQ(moved.subtree(root), (std::vector<NodeId>{root, a, a1, a2, b, a1x}));
}

// ---------------------------------------------------------------------------
// Dependencies

TEST(Scene, DependenciesAreInstancedAndTextureScenes) {
  Scene scene = three_d();
  const SceneId shown = SceneId::fresh();
  const SceneId texture = SceneId::fresh();
  const SceneId navigated = SceneId::fresh();

  Mesh textured;
  // A scene used as a material texture is a dependency although no node instances it.
  textured.material.base_color_texture = TextureSource{TextureSource::Scene{texture, std::nullopt}};
  Node linked = group("linked");
  Interaction navigation;
  // The scene is only the target of a navigation, so its id must stay out of the dependencies.
  navigation.action = Action{Action::Navigate{InteractionTarget{InteractionTarget::Scene{navigated}}}};
  linked.interactions = {navigation};
  for (Node node :
       {instance_of(shown), instance_of(shown), node_of(NodeData{textured}), node_of(NodeData{Mesh{}}), linked}) {
    ASSERT_TRUE(scene.push_root(std::move(node)).has_value());
  }
  // The scene shown twice appears once in the set, while instances() counts its two nodes. The
  // texture scene belongs to the first and not to the second.
  EXPECT_EQ(scene.dependencies(), (std::set<SceneId>{shown, texture}));
  EXPECT_EQ(scene.nodes().instances(), (std::map<SceneId, std::uint64_t>{{shown, 2}}));
}

TEST(Scene, StyledIndexFollowsStylesAndSpanColourStyles) {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  Node styled_frame = node_of(NodeData{Frame::with_size(1, 1)});
  // A node can enter the index in two ways: through its own style map, as this frame does, or
  // through a colour style on a text span, as the text below does with its map left alone.
  styled_frame.styles.set(StyleKind::Color, StyleId::fresh());
  TextSpan span = span_of("x");
  span.color_style = StyleId::fresh();
  const Node styled_text = node_of(NodeData{Text::styled(span)});
  const Node plain_text = node_of(NodeData{Text::styled(span_of("y"))});
  for (const Node& node : {styled_frame, styled_text, plain_text}) ASSERT_TRUE(scene.push_root(node).has_value());

  EXPECT_EQ(scene.nodes().styled(), (std::set<NodeId>{styled_frame.id, styled_text.id}));
  // Removing a node must take its id out of the index too, or the index would name a node the
  // scene no longer holds.
  ASSERT_TRUE(scene.remove(styled_text.id).has_value());
  EXPECT_EQ(scene.nodes().styled(), std::set<NodeId>{styled_frame.id});
}

// The count has to follow the difference between a node's old and new mask flag. Through the steps
// below it runs 1, 2, 2, 1 and 0.
TEST(Scene, MaskCountFollowsInsertsEditsRemovalsAndCopies) {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  Node mask = node_of(NodeData{Frame::with_size(1, 1)});
  mask.mask = true;
  const Node plain = node_of(NodeData{Frame::with_size(1, 1)});
  for (const Node& node : {mask, plain}) ASSERT_TRUE(scene.push_root(node).has_value());
  EXPECT_EQ(scene.nodes().mask_count(), 1U);

  const auto set_mask = [&](const NodeId& id, bool on) {
    ASSERT_TRUE(scene.edit_node(id, [on](Node& node) { node.mask = on; }).has_value());
  };
  set_mask(plain.id, true);
  EXPECT_EQ(scene.nodes().mask_count(), 2U);
  set_mask(plain.id, true);
  EXPECT_EQ(scene.nodes().mask_count(), 2U) << "an edit that keeps the mask counts it once";
  const Scene before = scene;
  set_mask(mask.id, false);
  EXPECT_EQ(scene.nodes().mask_count(), 1U);
  EXPECT_EQ(before.nodes().mask_count(), 2U) << "a copy keeps its own count";
  // Both masks are gone now: the node called mask is still stored, but its flag was switched off
  // above.
  ASSERT_TRUE(scene.remove(plain.id).has_value());
  EXPECT_EQ(scene.nodes().mask_count(), 0U);
}

// ---------------------------------------------------------------------------
// Edit command setters

TEST_F(SceneTree, SetConstraintsAnswersWhatItReplaced) {
  const Constraints pinned{Anchor::End, Anchor::Stretch};
  // With no layout position passed, the node keeps its own and the answer holds none either. When
  // one is passed, as in the second call, the answer holds the one it replaced. Passing an answer
  // back to set_constraints therefore undoes the call.
  const auto first = scene.set_constraints(a, pinned, std::nullopt);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (Scene::PreviousConstraints{Constraints{}, std::nullopt}));
  EXPECT_EQ(scene.node(a)->constraints, pinned);
  EXPECT_EQ(scene.node(a)->layout_position, LayoutPosition::Auto);

  const auto second = scene.set_constraints(a, Constraints{}, LayoutPosition::Absolute);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, (Scene::PreviousConstraints{pinned, LayoutPosition::Auto}));
  EXPECT_EQ(scene.node(a)->layout_position, LayoutPosition::Absolute);

  const NodeId missing = NodeId::fresh();
  const std::uint64_t stamp = scene.stamp();
  EXPECT_EQ(refusal(scene.set_constraints(missing, pinned, std::nullopt)),
            fmt::format("node NodeId({}) is not in this scene", missing));
  EXPECT_EQ(scene.stamp(), stamp);
}

// The payload is compared as a whole, so the shape and its size must both arrive with the new
// path, with nothing kept from the old one.
TEST(Scene, ReplacePathDataSwapsTheWholePayload) {
  Scene scene = Scene::new_with_root("Page", flat_camera());
  const Node line = node_of(NodeData{Path{}});
  ASSERT_TRUE(scene.push_root(line).has_value());
  Path star;
  star.shape = Shape{Shape::Star{}};
  star.shape_size = base::Vec2{10, 10};
  ASSERT_TRUE(scene.replace_path_data(line.id, star).has_value());
  EXPECT_EQ(scene.node(line.id)->data, NodeData{star});

  const NodeId missing = NodeId::fresh();
  EXPECT_EQ(refusal(scene.replace_path_data(missing, star)),
            fmt::format("node NodeId({}) is not in this scene", missing));
}

TEST_F(SceneTree, EditNodeRefusesBeforeWritingAndAnswersTheChange) {
  const Scene before = scene;
  // The check sees the node read-only and runs before the change; returning an error stops the
  // edit.
  const auto refuse = [](const Node& node) -> base::Result<void, SceneError> {
    return std::unexpected(SceneError::PropertyNotStored{std::string(node.data.kind_name()), "a fill", node.id});
  };
  // What the change returns becomes the answer of edit_node. std::exchange returns the old name,
  // which is empty here.
  const auto rename = [](Node& node) { return std::exchange(node.name, "renamed"); };

  EXPECT_EQ(refusal(scene.edit_node(a, refuse, rename)), "a group node does not store a fill");
  EXPECT_EQ(scene.stamp(), before.stamp());
  // Compares identity, not value: a refused edit may not even replace the record with an equal
  // one.
  EXPECT_TRUE(same_object(*scene.nodes().get_shared(a), *before.nodes().get_shared(a)));

  const NodeId missing = NodeId::fresh();
  EXPECT_EQ(refusal(scene.edit_node(missing, rename)), fmt::format("node NodeId({}) is not in this scene", missing));

  const auto answer = scene.edit_node(a, rename);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(scene.node(a)->name, "renamed");
  // The earlier copy shared this record, so the edit must have written to a record of its own for
  // the old name to survive.
  EXPECT_EQ(before.node(a)->name, "");
  EXPECT_GT(scene.stamp(), before.stamp());
}

// ---------------------------------------------------------------------------
// Stamps and copies

TEST_F(SceneTree, EverySuccessfulEditTakesANewStampAndRefusalsNone) {
  struct Step {
    std::string name;
    std::function<bool(Scene&)> edit;  // true when the edit succeeded
    bool succeeds;
  };
  const NodeId missing = NodeId::fresh();
  // Filled when the "remove" step runs and read by the two restore steps after it, so the lambdas
  // capture it by reference and the steps cannot be reordered freely.
  Removal removed_a2;
  // All steps act on the same scene, each from the state the last one left. Moving a2 to where it
  // already is, or setting the constraints a already has, changes no field but still counts as a
  // successful edit and takes a stamp.
  const std::vector<Step> steps = {
      {"insert", [](Scene& s) { return s.push_root(group()).has_value(); }, true},
      {"insert refused", [&](Scene& s) { return s.insert(missing, group(), 0).has_value(); }, false},
      {"reparent", [&](Scene& s) { return s.reparent(a2, b, 0).has_value(); }, true},
      {"reparent to where it is", [&](Scene& s) { return s.reparent(a2, b, 0).has_value(); }, true},
      {"reparent refused", [&](Scene& s) { return s.reparent(a, a1x, 0).has_value(); }, false},
      {"remove",
       [&](Scene& s) {
         auto removal = s.remove(a2);
         if (removal) removed_a2 = *removal;
         return removal.has_value();
       },
       true},
      {"remove refused", [&](Scene& s) { return s.remove(a2).has_value(); }, false},
      {"restore", [&](Scene& s) { return s.restore(removed_a2).has_value(); }, true},
      {"restore refused", [&](Scene& s) { return s.restore(removed_a2).has_value(); }, false},
      {"same constraints", [&](Scene& s) { return s.set_constraints(a, Constraints{}, std::nullopt).has_value(); },
       true},
      {"path data refused", [&](Scene& s) { return s.replace_path_data(missing, Path{}).has_value(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Scene before = scene;
    EXPECT_EQ(step.edit(scene), step.succeeds);
    EXPECT_TRUE(scene.nodes().indexes_agree());
    if (step.succeeds) {
      EXPECT_GT(scene.stamp(), before.stamp());
    } else {
      EXPECT_EQ(scene.stamp(), before.stamp());
      // The stamp alone would not show a write that forgot to take a new one, so the nodes are
      // compared as well.
      EXPECT_EQ(scene.nodes(), before.nodes());
    }
  }
}

TEST_F(SceneTree, EditingACopyLeavesTheOriginal) {
  const Scene original = scene;
  // Kept by value, because removing a1 from the copy has to change the children of a. A write
  // through a shared record would alter the original's a as well.
  const Node a_before = *original.node(a);
  Scene copy = original;
  ASSERT_TRUE(copy.remove(a1).has_value());
  ASSERT_TRUE(copy.set_constraints(b, Constraints{Anchor::Scale, Anchor::Scale}, std::nullopt).has_value());

  EXPECT_EQ(original.stamp(), scene.stamp());
  EXPECT_EQ(*original.node(a), a_before);
  EXPECT_NE(original.node(a1), nullptr);
  EXPECT_EQ(original.node(b)->constraints, Constraints{});
  EXPECT_EQ(original.nodes(), scene.nodes());
  // What the copy did not touch is still the very same record.
  EXPECT_TRUE(same_object(*original.nodes().get_shared(a2), *copy.nodes().get_shared(a2)));
}

// ---------------------------------------------------------------------------
// Pairing

TEST(Scene, NodesBesideVisitsOnlyTheChunkThatChanged) {
  // The root and 512 children make 513 records, which the order keeps in two chunks, of 256 and
  // 257 as the cases below show.
  Scene scene = Scene::new_with_root("Page", flat_camera());
  std::vector<NodeId> ids{scene.root()};
  for (int i = 0; i < 512; ++i) {
    Node node = group();
    ids.push_back(node.id);
    ASSERT_TRUE(scene.push_root(std::move(node)).has_value());
  }
  ASSERT_EQ(scene.nodes().size(), 513U);
  ASSERT_EQ(scene.nodes().order().chunk_count(), 2U);
  // Fresh ids ascend, so the root is the smallest.
  ASSERT_EQ(scene.nodes().begin()->id, scene.root());

  // Lists the visited pairs as (id in other, id in mine), in the order nodes_beside yields them.
  const auto pairs = [](const Scene& mine, const Scene& other) {
    std::vector<std::pair<NodeId, NodeId>> found;
    for (const auto pair : mine.nodes_beside(other)) found.emplace_back(pair.other.id, pair.node.id);
    return found;
  };

  struct Case {
    std::string name;
    NodeId edited;
    std::size_t pairs;
    NodeId first;
  };
  // Editing one node makes its chunk differ, and all records of that chunk are paired, not just
  // the edited one. The smallest id lies in the chunk of 256, which begins with the root. The
  // largest lies in the chunk of 257, which begins at ids[256].
  const std::vector<Case> cases = {
      {"smallest id", ids.front(), 256, ids.front()},
      {"largest id", ids.back(), 257, ids[256]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene copy = scene;
    ASSERT_TRUE(copy.set_constraints(c.edited, Constraints{Anchor::End, Anchor::End}, std::nullopt).has_value());
    const auto found = pairs(copy, scene);
    ASSERT_EQ(found.size(), c.pairs);
    EXPECT_EQ(found.front().first, c.first);
    // Both scenes hold the same ids in the same order, so each pair must be two versions of one
    // node.
    for (const auto& [theirs, mine] : found) EXPECT_EQ(theirs, mine);
    // A scene beside itself shares all its chunks, so there is nothing to visit.
    EXPECT_TRUE(pairs(scene, scene).empty());
  }

  // Removing a node cuts the copy differently: every position is paired
  // until the shorter order ends.
  Scene shorter = scene;
  ASSERT_TRUE(shorter.remove(ids[5]).has_value());
  // 512 records stand against 513, so the last one has no partner and is not visited.
  EXPECT_EQ(pairs(shorter, scene).size(), 512U);
}

// ---------------------------------------------------------------------------
// Broken and deep trees

TEST(Scene, WalksEndOnAParentCycle) {
  // p and q name each other as parent; only validation would report it.
  Node root = group("Root");
  // The loop of p and q is not linked to the root, so a walk up from either of them never reaches
  // a node without a parent.
  Node p = group("p");
  Node q = group("q");
  Node x = group("x");
  p.parent = q.id;
  q.parent = p.id;
  p.children = {q.id};
  q.children = {p.id};
  x.parent = root.id;
  root.children = {x.id};
  Scene broken = assembled(SceneKind::TwoD, root.id, {root, p, q, x});

  const Scene before = broken;
  // The climb from p goes to q and back to p without meeting x. It has to end, and the move is
  // refused as a cycle instead of being accepted or climbing forever.
  EXPECT_EQ(refusal(broken.reparent(x.id, p.id, 0)),
            fmt::format("node NodeId({}) is an ancestor of NodeId({}); reparenting would create a cycle", x.id, p.id));
  EXPECT_EQ(broken.nodes(), before.nodes());

  // q lists p again, but a node already visited is not entered a second time.
  EXPECT_EQ(broken.subtree(p.id), (std::vector<NodeId>{p.id, q.id}));
  // The parent of p is q, which lies in the subtree being removed. The call still has to succeed,
  // leaving just root and x.
  const auto removal = broken.remove(p.id);
  ASSERT_TRUE(removal.has_value()) << refusal(removal);
  EXPECT_EQ(removal->nodes.size(), 2U);
  EXPECT_EQ(broken.nodes().size(), 2U);
  EXPECT_TRUE(broken.nodes().indexes_agree());
}

// A function that called itself once per level could exhaust the stack on a chain this long, so
// subtree, the ancestor check, remove and restore must work with loops.
TEST(Scene, DeepTreesNeedNoRecursion) {
  constexpr int kDepth = 100000;
  Scene scene = Scene::new_with_root("Page", flat_camera());
  NodeId parent = scene.root();
  NodeId top;
  for (int i = 0; i < kDepth; ++i) {
    Node node = group();
    // Taken before the node is moved into insert; afterwards the moved-from node should not be
    // read.
    const NodeId id = node.id;
    ASSERT_TRUE(scene.insert(parent, std::move(node), 0).has_value());
    if (i == 0) top = id;
    parent = id;
  }
  const NodeId deepest = parent;

  EXPECT_EQ(scene.subtree(scene.root()).size(), static_cast<std::size_t>(kDepth) + 1);
  // The climb starts at the deepest node and meets top only after passing through the whole chain.
  EXPECT_EQ(
      refusal(scene.reparent(top, deepest, 0)),
      fmt::format("node NodeId({}) is an ancestor of NodeId({}); reparenting would create a cycle", top, deepest));

  const auto removal = scene.remove(top);
  ASSERT_TRUE(removal.has_value());
  EXPECT_EQ(removal->nodes.size(), static_cast<std::size_t>(kDepth));
  // In a chain, pre-order is the order of depth, so the last record is the deepest node.
  EXPECT_EQ(removal->nodes.back().id, deepest);
  ASSERT_TRUE(scene.restore(*removal).has_value());
  EXPECT_EQ(scene.nodes().size(), static_cast<std::size_t>(kDepth) + 1);
}

}  // namespace
}  // namespace florn::domain
