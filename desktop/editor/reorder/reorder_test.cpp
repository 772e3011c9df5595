/*
 * Checks the reordering at two levels: `reordered` on plain id lists, and `reorder_moves` by
 * applying its commands to a document through `History` and reading the children back. Letters
 * stand for nodes, so an order reads as a string from back to front. `Layers` supplies the scene
 * for the second level, built afresh for each direction tried because applying moves changes the
 * document.
 */
#include "editor/reorder/reorder.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/history.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window::reorder {
namespace FLORN_UNIT {

using domain::NodeId;
using scene_draw::testing::SceneFixture;

// A page whose root holds the named groups back to front, and a second
// parent holding two more.
struct Layers {
  Layers() {
    for (const char* name : {"A", "B", "C", "D"}) {
      domain::Node node = scene_draw::testing::group();
      node.name = name;
      ids.push_back(fixture.add(std::move(node)));
    }
    // D is both a child of the root and the parent of E and F, so one selection can touch two
    // parents at once.
    inner = ids[3];
    for (const char* name : {"E", "F"}) {
      domain::Node node = scene_draw::testing::group();
      node.name = name;
      ids.push_back(fixture.add(std::move(node), inner));
    }
    scene = fixture.scene.id();
    document.add_scene(fixture.scene);
  }

  // Relies on the constructor adding the nodes in letter order, with 'A' at 0 and 'F' at 5; other
  // letters are out of range.
  NodeId id(char name) const { return ids[static_cast<std::size_t>(name - 'A')]; }

  // Reads the document rather than the fixture's scene, since the moves are applied to the
  // document.
  std::string order(const NodeId& parent) const {
    std::string names;
    const domain::Scene* page = document.scene(scene);
    for (const NodeId& child : page->node(parent)->children) names += page->node(child)->name;
    return names;
  }

  SceneFixture fixture;
  std::vector<NodeId> ids;
  NodeId inner;
  domain::SceneId scene;
  domain::Document document = domain::Document::untitled();
};

domain::command::Command batch_of(std::vector<domain::command::Command> moves) {
  return domain::command::Batch(std::move(moves));
}

TEST(Reorder, ChildOrderPerDirection) {
  struct Case {
    std::string children;
    std::string selected;
    Direction direction;
    std::string expected;
  };
  // In the forward AC case C passes D and then A passes B, giving BADC. The DB cases name the
  // selection in the opposite order to the children, which shows that the result follows child
  // order, not selection order.
  const std::vector<Case> cases = {
      {"ABC", "AB", Direction::BringForward, "CAB"},
      {"CAB", "AB", Direction::SendBackward, "ABC"},
      {"ABCD", "AC", Direction::BringForward, "BADC"},
      {"ABCD", "BD", Direction::SendBackward, "BADC"},
      {"ABCDE", "DB", Direction::BringToFront, "ACEBD"},
      {"ABCDE", "DB", Direction::SendToBack, "BDACE"},
      {"ABC", "C", Direction::BringForward, "ABC"},
      {"ABC", "A", Direction::SendBackward, "ABC"},
  };
  std::vector<NodeId> pool;
  for (int i = 0; i < 5; ++i) pool.push_back(NodeId::fresh());
  const auto ids_of = [&](const std::string& names) {
    std::vector<NodeId> out;
    for (char c : names) out.push_back(pool[static_cast<std::size_t>(c - 'A')]);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children + " with " + c.selected);
    EXPECT_EQ(reordered(ids_of(c.children), ids_of(c.selected), c.direction), ids_of(c.expected));
  }
}

TEST(Reorder, BringForwardOfTwoAdjacentIsOneUndoStep) {
  Layers layers;
  const NodeId root = layers.fixture.scene.root();
  const std::vector<NodeId> selected = {layers.id('A'), layers.id('B')};
  // [A, B, C, D]: the pair passes C only, one step.
  std::vector<domain::command::Command> moves =
      reorder_moves(*layers.document.scene(layers.scene), selected, Direction::BringForward);
  ASSERT_FALSE(moves.empty());
  domain::command::History history(200);
  // Kept whole so that the undo is compared against the entire document, not just the child order.
  const domain::Document before = layers.document;
  // The pair takes two moves, B to 2 and then A to 1; the batch makes them a single history entry.
  ASSERT_TRUE(history.apply(layers.document, batch_of(std::move(moves))));
  EXPECT_EQ(layers.order(root), "CABD");
  EXPECT_EQ(history.undo_entries().size(), 1U);
  ASSERT_EQ(history.undo(layers.document), true);
  EXPECT_EQ(layers.document, before);
}

TEST(Reorder, AppliedMovesGiveTheReorderedChildrenUnderEveryParent) {
  const std::vector<std::pair<Direction, std::pair<std::string, std::string>>> cases = {
      {Direction::BringForward, {"BACD", "FE"}},
      {Direction::SendBackward, {"ABCD", "EF"}},
      {Direction::BringToFront, {"BCDA", "FE"}},
      {Direction::SendToBack, {"ABCD", "EF"}},
  };
  for (const auto& [direction, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(direction));
    Layers layers;
    // E comes before A, so D's children are handled before the root's; the fresh id names no node
    // in the scene and has to be skipped.
    const std::vector<NodeId> selected = {layers.id('E'), layers.id('A'), NodeId::fresh()};
    std::vector<domain::command::Command> moves =
        reorder_moves(*layers.document.scene(layers.scene), selected, direction);
    // Both backward directions land here, as A and E are already lowest under their parents.
    if (moves.empty()) {
      EXPECT_EQ(layers.order(layers.fixture.scene.root()), expected.first);
      EXPECT_EQ(layers.order(layers.inner), expected.second);
      continue;
    }
    domain::command::History history(200);
    ASSERT_TRUE(history.apply(layers.document, batch_of(std::move(moves))));
    EXPECT_EQ(layers.order(layers.fixture.scene.root()), expected.first);
    EXPECT_EQ(layers.order(layers.inner), expected.second);
  }
}

TEST(Reorder, NothingMovesWhenAlreadyInPlace) {
  Layers layers;
  const domain::Scene& page = *layers.document.scene(layers.scene);
  EXPECT_TRUE(reorder_moves(page, std::vector<NodeId>{layers.id('D')}, Direction::BringForward).empty());
  // A and B already fill places 0 and 1, so neither target differs from its current place.
  EXPECT_TRUE(reorder_moves(page, std::vector<NodeId>{layers.id('A'), layers.id('B')}, Direction::SendToBack).empty());
  // The root has no parent and is skipped.
  EXPECT_TRUE(reorder_moves(page, std::vector<NodeId>{page.root()}, Direction::BringToFront).empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::reorder
