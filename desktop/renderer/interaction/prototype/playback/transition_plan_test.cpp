/*
 * Checks path naming, node matching, layer isolation and record pairing on small scenes. Screen
 * builds the same tree each time, and records turns lists of node ids into a composition with
 * spans for plan_pairs. Expected pairs list, in order, whether there is a counterpart, its index,
 * the record's own index, its side and whether it is held.
 */
#include "renderer/interaction/prototype/playback/transition_plan.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::renderer::prototype::playback {
namespace FLORN_UNIT {

using namespace domain::layout::testing;
using domain::NodeId;

// The frames share one size, so tests tell them apart by name and place in the tree.
domain::Node named(std::string name) {
  domain::Node node = frame_node(10, 10);
  node.name = std::move(name);
  return node;
}

// A screen "Home" holding "Card", "Card" (a second one) and "Title".
struct Screen {
  domain::Scene scene = empty_scene();
  NodeId root;
  NodeId first_card;
  NodeId second_card;
  NodeId title;
  NodeId inner;

  // Title is added between the two cards on purpose: an ordinal that counted all siblings would
  // give the second card 2 instead of 1.
  Screen() {
    root = add(scene, scene.root(), named("Home"));
    first_card = add(scene, root, named("Card"));
    title = add(scene, root, named("Title"));
    second_card = add(scene, root, named("Card"));
    inner = add(scene, second_card, named("Label"));
  }
};

// A composition with one record per node: the first side's, then the second's.
scene_draw::DrawList records(const std::vector<NodeId>& first, const std::vector<NodeId>& second) {
  scene_draw::DrawList list;
  // plan_pairs reads the recorded spans, so recording is switched on before the first quad.
  list.record_spans = true;
  for (const auto* side : {&first, &second}) {
    for (const NodeId& node : *side) {
      // The lengths are taken before the quad is pushed, so that the span covers this one quad.
      const auto before = list.lengths();
      list.push_quad({});
      list.record_span(node, before);
    }
  }
  return list;
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(NamePath, CountsEarlierSiblingsOfTheSameName) {
  const Screen s;
  EXPECT_EQ(name_path(s.scene, s.root, s.root), NamePath{});
  EXPECT_EQ(name_path(s.scene, s.root, s.first_card), (NamePath{{"Card", 0}}));
  EXPECT_EQ(name_path(s.scene, s.root, s.second_card), (NamePath{{"Card", 1}}));
  EXPECT_EQ(name_path(s.scene, s.root, s.inner), (NamePath{{"Card", 1}, {"Label", 0}}));
  // Outside the root: up to the scene's top.
  EXPECT_EQ(name_path(s.scene, s.first_card, s.title), (NamePath{{"Home", 0}, {"Title", 0}}));
  // An unknown id ends the walk at its first lookup, which leaves the same empty path as the root
  // itself has.
  EXPECT_EQ(name_path(s.scene, s.root, NodeId::fresh()), NamePath{});
}

TEST(MatchNodes, SameNamesMatchAcrossScreensBuiltApart) {
  const Screen before;
  const Screen after;
  // Only names and sibling order are compared, so the two separately built trees have to match
  // throughout.
  const auto matches = match_nodes(before.scene, {before.root, {}}, after.scene, {after.root, {}});
  EXPECT_EQ(matches.at(after.root), before.root);
  EXPECT_EQ(matches.at(after.first_card), before.first_card);
  EXPECT_EQ(matches.at(after.second_card), before.second_card) << "the second of a name meets the second";
  EXPECT_EQ(matches.at(after.inner), before.inner);
  // The scene's top is the parent of the screen root, and a walk upwards from it never meets that
  // root.
  EXPECT_FALSE(matches.contains(after.scene.root())) << "off screen";
}

TEST(IsolatedNodes, MatchedContainersThatNeedLayersAndTopmostNewcomers) {
  Screen before;
  Screen after;
  // The second card fades on the new side only: both of its sides isolate.
  ASSERT_TRUE(after.scene.edit_node(after.second_card, [](domain::Node& n) { n.opacity = 0.5F; }));
  // A new container with a child appears under the matched root; only the
  // container itself is isolated, not its inner container.
  const NodeId panel = add(after.scene, after.root, named("Panel"));
  // Inside has a child as well, so it is not skipped as a leaf; what keeps it out is its unmatched
  // parent Panel, which is on screen.
  const NodeId inside = add(after.scene, panel, named("Inside"));
  add(after.scene, inside, named("Leaf"));
  // A container that only the previous screen has.
  const NodeId old_panel = add(before.scene, before.root, named("Old"));
  // The leaf is what makes Old a container; without a child it would be skipped.
  add(before.scene, old_panel, named("Leaf"));

  const auto matches = match_nodes(before.scene, {before.root, {}}, after.scene, {after.root, {}});
  const auto isolated = isolated_nodes(before.scene, {before.root, {}}, after.scene, {after.root, {}}, matches);
  // The second card qualifies because it holds Label and its new side has opacity 0.5. The matched
  // root needs no layer, and the first card and Title have no children.
  EXPECT_EQ(isolated, (std::set<NodeId>{after.second_card, before.second_card, panel, old_panel}));

  domain::Node plain = named("Plain");
  EXPECT_FALSE(needs_layer(plain));
  plain.opacity = 0.5F;
  EXPECT_FALSE(needs_layer(plain)) << "no children to group";
  // A blend mode counts without children, unlike the opacity tested just before.
  plain.blend_mode = domain::BlendMode::Multiply;
  EXPECT_TRUE(needs_layer(plain));
}

TEST(PlanPairs, SameScreenHoldsEveryNodeOnBothSides) {
  const Screen s;
  // These two ids belong to no scene, which does not matter here: same-screen pairing compares ids
  // and looks nothing up.
  const NodeId gone = NodeId::fresh();
  const NodeId fresh = NodeId::fresh();
  const auto list = records({s.root, s.title, gone}, {s.root, s.title, fresh});
  PairingSides sides;
  sides.split = 3;
  sides.same_screen = true;
  sides.kind = domain::TransitionKind::SmartAnimate;
  // Root is record 0 and record 3, so each names the other and both are held. The records 2 and 5
  // hold different ids, stay unpaired and are not held.
  const std::vector<TransitionPair> expected = {
      {true, 3, 0, 1, true}, {true, 4, 1, 1, true}, {false, 0, 2, 1, false},
      {true, 0, 3, 0, true}, {true, 1, 4, 0, true}, {false, 0, 5, 0, false},
  };
  EXPECT_EQ(plan_pairs(list, sides), expected);
  // The pairs are found as before, but a push moves both sides, so no record may be held.
  sides.kind = domain::TransitionKind::Push;
  for (const TransitionPair& pair : plan_pairs(list, sides)) EXPECT_FALSE(pair.hold) << pair.record;
}

TEST(PlanPairs, ClosingAnOverlayHoldsTheScreenUnderneath) {
  const Screen s;
  const NodeId overlay = NodeId::fresh();
  // The overlay is record 2 and the only one on the second side, so nothing pairs up.
  const auto list = records({s.root, s.title}, {overlay});
  PairingSides sides;
  sides.split = 2;
  sides.same_screen = true;
  sides.closing_overlays = true;
  sides.kind = domain::TransitionKind::MoveIn;
  // The usual sides are swapped: the screen's records get side 0 and are held without a
  // counterpart, while the closing overlay gets side 1 and is free to move.
  const std::vector<TransitionPair> expected = {
      {false, 0, 0, 0, true}, {false, 0, 1, 0, true}, {false, 0, 2, 1, false}};
  EXPECT_EQ(plan_pairs(list, sides), expected);
}

TEST(PlanPairs, DifferentScreensMatchByNamePath) {
  const Screen before;
  const Screen after;
  // The first card of the new screen has the path Card 0, which no record of the first side has,
  // as only the second card was recorded there.
  const auto list = records({before.root, before.second_card}, {after.root, after.first_card, after.second_card});
  PairingSides sides;
  sides.split = 2;
  sides.kind = domain::TransitionKind::Dissolve;
  sides.first_scene = &before.scene;
  sides.first_root = before.root;
  sides.second_scene = &after.scene;
  sides.second_root = after.root;
  // The second cards pair up as records 1 and 4. Nothing is held, since holding a paired record
  // requires the same screen.
  const std::vector<TransitionPair> expected = {
      {true, 2, 0, 1, false}, {true, 4, 1, 1, false}, {true, 0, 2, 0, false},
      {false, 0, 3, 0, false}, {true, 1, 4, 0, false},
  };
  EXPECT_EQ(plan_pairs(list, sides), expected);
}

}  // namespace
}  // namespace florn::renderer::prototype::playback
