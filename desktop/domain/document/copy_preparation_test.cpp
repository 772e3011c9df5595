/*
 * Exercises the preparation of copies and duplicates on small documents built in memory. Most
 * tests start from a fixture page whose links run both inside the copied frame and out of it,
 * which shows which references follow the copy and which stay. The others build pairs of scenes to
 * provoke instance cycles and to compare copies between 2D and 3D. Results are inspected as
 * prepared records; they are not inserted into a scene here.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::instance_node;
using internal::make_node;
using internal::three_d_scene;
using internal::two_d_scene;

// Only the target node varies; the click trigger and default transition merely complete the
// record.
Interaction navigate_to(const NodeId& node) {
  return Interaction{Trigger{Trigger::Click{}},
                     Action{Action::Navigate{InteractionTarget{InteractionTarget::Artboard{node}}}}, Transition{}};
}

// A page with a frame holding two children (the first navigating to the
// second, the second to a frame outside), and an outside frame.
struct Page {
  // The document has to be declared before the scene id, because members are initialised in
  // declaration order and the id comes from adding a scene to the document.
  Document document = Document::untitled();
  SceneId scene = document.add_scene(two_d_scene());
  NodeId frame;
  NodeId first;
  NodeId second;
  NodeId outside;

  Page() {
    Scene* page = document.scene_mut(scene);
    // Added ahead of the card so that its id is known when the second child's link is made.
    outside = add_node(*page, page->root(), frame_node("Outside", 10, 10));
    frame = add_node(*page, page->root(), frame_node("Card", 100, 50));
    Node first_node = frame_node("First", 10, 10);
    Node second_node = frame_node("Second", 20, 20);
    // The link uses the id the node already has before it is added, so this relies on add_node
    // keeping that id.
    first_node.interactions.push_back(navigate_to(second_node.id));
    second_node.interactions.push_back(navigate_to(outside));
    first = add_node(*page, frame, std::move(first_node));
    second = add_node(*page, frame, std::move(second_node));
  }
  const Scene& page() const { return *document.scene(scene); }
};

// The reference points into the node passed in, so that node must outlive it. A node without
// interactions, or with another kind of action or target, makes at() or std::get throw and so
// fails the test.
const NodeId& navigation_target(const Node& node) {
  const auto& to = std::get<Action::Navigate>(node.interactions.at(0).action.kind).to;
  return std::get<InteractionTarget::Artboard>(to.kind).node;
}

TEST(CopyPreparation, CopiedFrameGetsFreshIdsAndRemappedLinks) {
  Page p;
  const NodeId root = p.page().root();
  // The value 4 is arbitrary; it is there to be found unchanged in the result.
  const auto copy = p.document.prepare_copy(p.scene, p.frame, p.scene, root, 4);
  ASSERT_TRUE(copy.has_value()) << copy.error().message();
  ASSERT_EQ(copy->nodes.size(), 3U);
  // Records come parent first, then children in sibling order, and the names given here depend on
  // that.
  const Node& frame = copy->nodes[0];
  const Node& first = copy->nodes[1];
  const Node& second = copy->nodes[2];

  EXPECT_EQ(copy->scene, p.scene);
  EXPECT_EQ(copy->root, frame.id);
  EXPECT_EQ(copy->parent, root);
  EXPECT_EQ(copy->index, 4U);
  EXPECT_EQ(frame.parent, root);
  // The extra parentheses keep the comma inside the braces from splitting the macro argument.
  EXPECT_EQ(frame.children, (std::vector<NodeId>{first.id, second.id}));
  EXPECT_EQ(first.parent, frame.id);
  EXPECT_EQ(second.parent, frame.id);
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(second.name, "Second");

  // Fresh ids, made one after another in subtree order.
  EXPECT_NE(frame.id, p.frame);
  EXPECT_LT(frame.id, first.id);
  EXPECT_LT(first.id, second.id);
  // No fresh id is found in the page, so preparing a copy has inserted nothing.
  for (const Node& node : copy->nodes) EXPECT_EQ(p.page().node(node.id), nullptr);

  // A link inside the copy follows it; one leaving it stays.
  EXPECT_EQ(navigation_target(first), second.id);
  EXPECT_EQ(navigation_target(second), p.outside);
}

TEST(CopyPreparation, LeafCopyAndDisjointRepeats) {
  Page p;
  // The same call is made twice on an unchanged document: the ids must still differ, since two
  // copies may end up side by side.
  const auto once = p.document.prepare_copy(p.scene, p.first, p.scene, p.outside, 0);
  const auto twice = p.document.prepare_copy(p.scene, p.first, p.scene, p.outside, 0);
  ASSERT_TRUE(once.has_value());
  ASSERT_TRUE(twice.has_value());
  ASSERT_EQ(once->nodes.size(), 1U);
  EXPECT_EQ(once->nodes[0].parent, p.outside);
  EXPECT_TRUE(once->nodes[0].children.empty());
  EXPECT_NE(once->nodes[0].id, twice->nodes[0].id);
}

TEST(CopyPreparation, DuplicateLandsJustAfterTheNode) {
  Page p;
  Scene* page = p.document.scene_mut(p.scene);
  // A third child puts the second one in the middle, so "just after" and "at the end" give
  // different indices, 2 and 3.
  const NodeId third = add_node(*page, p.frame, frame_node("Third", 5, 5));
  const struct {
    std::string label;
    NodeId node;
    std::uint64_t index;
  } cases[] = {{"second of three", p.second, 2}, {"last", third, 3}, {"first", p.first, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto copy = p.document.prepare_duplicate(p.scene, c.node);
    ASSERT_TRUE(copy.has_value()) << copy.error().message();
    EXPECT_EQ(copy->parent, p.frame);
    EXPECT_EQ(copy->index, c.index);
  }
}

TEST(CopyPreparation, Refusals) {
  Page p;
  const NodeId root = p.page().root();
  const NodeId stranger = NodeId::fresh();
  const SceneId missing = SceneId::fresh();
  const std::string root_message = DocumentError(SceneError::RootNode{}).message();
  // Most rows carry a single fault. The "missing node" row also names a missing target scene, yet
  // expects the node's error, which fixes that the source is checked first.
  const struct {
    std::string label;
    SceneId source;
    NodeId node;
    SceneId target;
    NodeId parent;
    std::string error;
  } copies[] = {
      {"unknown source", missing, p.frame, p.scene, root,
       fmt::format("scene SceneId({}) is not in this document", missing)},
      {"root", p.scene, root, p.scene, root, root_message},
      {"missing node", p.scene, stranger, missing, root, SceneError(SceneError::NodeNotFound{stranger}).message()},
      {"unknown target", p.scene, p.frame, missing, root,
       fmt::format("scene SceneId({}) is not in this document", missing)},
      {"missing parent", p.scene, p.frame, p.scene, stranger,
       SceneError(SceneError::NodeNotFound{stranger}).message()},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.label);
    const auto result = p.document.prepare_copy(c.source, c.node, c.target, c.parent, 0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.error);
  }
  // A duplicate of the root is refused with the same message as a copy of it.
  const auto duplicate_root = p.document.prepare_duplicate(p.scene, root);
  ASSERT_FALSE(duplicate_root.has_value());
  EXPECT_EQ(duplicate_root.error().message(), root_message);
  EXPECT_EQ(p.document.prepare_duplicate(missing, p.frame).error(), DocumentError::UnknownScene{missing});
}

// Covers three refusals: an instance of the target nested in the copied subtree, an instance of a
// scene copied into that same scene, and an instance of a scene the document does not hold.
TEST(CopyPreparation, InstanceOfTheTargetSceneIsRefused) {
  Document document = Document::untitled();
  const SceneId a = document.add_scene(two_d_scene("A"));
  const SceneId b = document.add_scene(two_d_scene("B"));
  Scene* a_scene = document.scene_mut(a);
  const NodeId holder = add_node(*a_scene, a_scene->root(), frame_node("Holder", 10, 10));
  // The instance sits below the copied node rather than being it, so the refusal shows that the
  // whole subtree is searched.
  add_node(*a_scene, holder, instance_node("Instance of B", b));
  const NodeId b_root = document.scene(b)->root();
  const NodeId a_root = document.scene(a)->root();

  const auto into_b = document.prepare_copy(a, holder, b, b_root, 0);
  ASSERT_FALSE(into_b.has_value());
  EXPECT_EQ(into_b.error().message(),
            fmt::format("instancing scene SceneId({}) inside SceneId({}) would create a cycle", b, b));

  // An instance of A copied into A draws A inside itself.
  Scene* b_scene = document.scene_mut(b);
  const NodeId back = add_node(*b_scene, b_root, instance_node("Instance of A", a));
  EXPECT_EQ(document.prepare_copy(b, back, a, a_root, 0).error(), (DocumentError::InstanceCycle{a, a}));

  // This id is never added to the document. Source and target are both A, which exists, so the
  // error can only be about the scene being drawn.
  const SceneId gone = SceneId::fresh();
  const NodeId dangling = add_node(*document.scene_mut(a), a_root, instance_node("Dangling", gone));
  EXPECT_EQ(document.prepare_copy(a, dangling, a, a_root, 0).error(), DocumentError::UnknownScene{gone});
}

TEST(CopyPreparation, CopyOutOfA3dSceneIntoA2dSceneIsFlattened) {
  Document document = Document::untitled();
  const SceneId object = document.add_scene(three_d_scene());
  const SceneId page = document.add_scene(two_d_scene());
  Node box = make_node("Box", NodeData{Group{}});
  box.transform.translation = {1.0F, 2.0F, 3.0F};
  // Both non-zero parts are 0.7071068, the sine and cosine of 45 degrees, half of the 90 degree
  // turn.
  box.transform.rotation = {0.7071068F, 0.0F, 0.0F, 0.7071068F};  // a quarter turn about x
  Scene* object_scene = document.scene_mut(object);
  // The box is passed without a move because its transform is compared again at the end.
  const NodeId id = add_node(*object_scene, object_scene->root(), box);

  const auto into_page = document.prepare_copy(object, id, page, document.scene(page)->root(), 0);
  ASSERT_TRUE(into_page.has_value());
  // Depth 3 must become 0 and the turn out of the plane must vanish, while the position 1 along x
  // survives.
  const Transform3& flat = into_page->nodes[0].transform;
  EXPECT_EQ(flat.translation.z, 0.0F);
  EXPECT_EQ(flat.rotation.x, 0.0F);
  EXPECT_EQ(flat.rotation.y, 0.0F);
  EXPECT_EQ(flat.translation.x, 1.0F);

  // The same node copied within its 3D scene keeps its transform exactly: flattening depends on
  // the target's kind as well as the source's.
  const auto within = document.prepare_copy(object, id, object, object_scene->root(), 0);
  ASSERT_TRUE(within.has_value());
  EXPECT_EQ(within->nodes[0].transform, box.transform);
}

}  // namespace
}  // namespace florn::domain
