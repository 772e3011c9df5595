// The scene lookups over a small real scene: a frame with a child, a note
// placeholder, styled nodes.

#include <ranges>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/documents/scene_queries.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

namespace fixture = scene_draw::testing;

// The root holds `frame`, `loose` and `note` in that order, and `child`, a text node, lies inside
// `frame`. `loose` is the node outside the frame that lookups have to pass over.
struct SceneFixture {
  domain::Scene scene = domain::Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::NodeId frame, child, loose, note;
  SceneFixture() {
    domain::Node f = fixture::frame(10, 10);
    frame = f.id;
    EXPECT_TRUE(scene.push_root(std::move(f)));
    domain::Node c = fixture::text("t", 12);
    c.name = "Child";
    child = c.id;
    // The frame has to be in the scene already, since the child is inserted under its id.
    EXPECT_TRUE(scene.insert(frame, std::move(c), 0));
    domain::Node l = fixture::frame(5, 5);
    loose = l.id;
    EXPECT_TRUE(scene.push_root(std::move(l)));
    domain::Node n = fixture::group();
    // Replacing the group's data with an unknown kind named "note" is what makes it a placeholder;
    // the node's own name plays no part.
    n.data = domain::NodeData{domain::UnknownNode{"note", {}}};
    note = n.id;
    EXPECT_TRUE(scene.push_root(std::move(n)));
  }
  // Copies the nodes in the order of the ids, so a test can choose an iteration order that differs
  // from the tree's. Each id must exist in the scene, as the lookup is dereferenced.
  std::vector<domain::Node> in_order(const std::vector<domain::NodeId>& ids) const {
    std::vector<domain::Node> out;
    for (const auto& id : ids) out.push_back(*scene.node(id));
    return out;
  }
};

TEST(SceneQueries, FirstNodeWithinATargetAndNotePlaceholders) {
  SceneFixture s;
  const auto nodes = s.in_order({s.loose, s.child, s.frame, s.note});
  // `loose` is passed over, then `child` matches through its parent. It wins over the frame, the
  // target itself, because it comes earlier in the list.
  EXPECT_EQ(first_node_within(nodes, s.frame, s.scene), std::optional(std::pair{s.child, std::string("Child")}));
  // The scene root holds everything: the first node of the iteration.
  EXPECT_EQ(first_node_within(nodes, s.scene.root(), s.scene)->first, s.loose);
  EXPECT_EQ(first_node_within(s.in_order({s.loose, s.note}), s.frame, s.scene), std::nullopt);

  const auto all = s.in_order({s.note, s.frame, s.note});
  // The iterator is passed by reference and keeps its place: the first call stops past index 0,
  // the second skips the frame and matches index 2, and the third starts at the end and finds
  // nothing.
  auto at = all.begin();
  EXPECT_EQ(next_note_placeholder(at, all.end()), std::optional(s.note));
  EXPECT_EQ(next_note_placeholder(at, all.end()), std::optional(s.note));
  EXPECT_EQ(next_note_placeholder(at, all.end()), std::nullopt);
}

// Asks for the plain colour kind on a mixed selection, where the text node keeps its style in
// another slot than the frame does.
TEST(SceneQueries, StyleDetachCommandsTakeTheTextColourSlotOnText) {
  SceneFixture s;
  const domain::StyleId colour = domain::StyleId::fresh();
  ASSERT_TRUE(s.scene.edit_node(s.frame, [&](domain::Node& n) { n.styles.set(domain::StyleKind::Color, colour); }));
  ASSERT_TRUE(s.scene.edit_node(s.child, [&](domain::Node& n) { n.styles.set(domain::StyleKind::TextColor, colour); }));
  const domain::SceneId scene_id = s.scene.id();
  // Four ids give two commands: `loose` has no style in the slot and the fresh id names no node in
  // the scene. The other two keep their selection order, child before frame.
  const auto commands = style_detach_commands({s.loose, s.child, s.frame, domain::NodeId::fresh()},
                                              domain::StyleKind::Color, scene_id, s.scene);
  ASSERT_EQ(commands.size(), 2U);
  EXPECT_TRUE(commands[0] == domain::command::Command(domain::command::DetachStyle{scene_id, s.child, domain::StyleKind::TextColor}));
  EXPECT_TRUE(commands[1] == domain::command::Command(domain::command::DetachStyle{scene_id, s.frame, domain::StyleKind::Color}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
