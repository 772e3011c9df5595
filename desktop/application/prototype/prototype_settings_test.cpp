/*
 * Reads settings from a scene with only its root, then from one with a frame and a text nested in
 * it, and finally edits the scene to show that earlier results stay unchanged.
 */
#include "application/prototype/prototype_settings.hpp"

#include <gtest/gtest.h>

#include "application/exports/exporter_utilities.hpp"

namespace florn::application::prototype {
namespace FLORN_UNIT {

using domain::Node;
using domain::NodeData;

TEST(PrototypeSettings, ListsEveryNodeInSceneOrderWithFrameBehaviour) {
  domain::Scene scene = domain::Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const PrototypeSettings root_only = PrototypeSettings::read(scene);
  ASSERT_EQ(root_only.nodes.size(), 1U);
  EXPECT_EQ(root_only.nodes[0].node, scene.root());
  // The root's kind is looked up rather than assumed, so the check holds whether or not a new
  // scene's root is a frame.
  const bool root_is_frame = scene.nodes().get(scene.root())->data.get_if<domain::Frame>() != nullptr;
  EXPECT_EQ(root_only.nodes[0].scroll_behaviour.has_value(), root_is_frame);

  domain::Frame frame = domain::Frame::with_size(10, 10);
  frame.snap = domain::ScrollSnap::Children;
  frame.bounce = false;
  Node framed = exports::new_node_named("frame", NodeData{frame});
  Node text = exports::new_node_named("text", NodeData{domain::Text{}});
  text.scroll_position = domain::ScrollPosition{domain::ScrollPosition::Fixed{}};
  // The ids are taken now because the nodes are moved into the scene below.
  const domain::NodeId framed_id = framed.id;
  const domain::NodeId text_id = text.id;
  ASSERT_TRUE(scene.insert(scene.root(), std::move(framed), 0));
  // The text goes under the frame, not the root, so the expected order is parent before child:
  // root, frame, text.
  ASSERT_TRUE(scene.insert(framed_id, std::move(text), 0));

  const PrototypeSettings settings = PrototypeSettings::read(scene);
  EXPECT_EQ(settings.scene, scene.id());
  EXPECT_EQ(settings.prototype_device, scene.prototype_device());
  std::vector<domain::NodeId> order;
  for (const auto& entry : scene.nodes()) order.push_back(entry.id);
  // Asserted, not merely expected, because the indexing below relies on three entries.
  ASSERT_EQ(settings.nodes.size(), 3U);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(settings.nodes[i].node, order[i]);
  EXPECT_EQ((std::vector<domain::NodeId>{scene.root(), framed_id, text_id}), order);

  const PrototypeNodeSettings& frame_entry = settings.nodes[1];
  ASSERT_TRUE(frame_entry.scroll_behaviour);
  EXPECT_EQ(frame_entry.scroll_behaviour->snap, domain::ScrollSnap::Children);
  EXPECT_FALSE(frame_entry.scroll_behaviour->bounce);
  const PrototypeNodeSettings& text_entry = settings.nodes[2];
  EXPECT_FALSE(text_entry.scroll_behaviour);
  EXPECT_EQ(text_entry.scroll_position, domain::ScrollPosition{domain::ScrollPosition::Fixed{}});

  // Later edits leave the copy as it was.
  const PrototypeSettings before = PrototypeSettings::read(scene);
  // Index 0 puts the new node ahead of the frame. A fresh read then counts four, while both
  // earlier copies still agree.
  ASSERT_TRUE(scene.insert(scene.root(), exports::new_node_named("late", NodeData{}), 0));
  EXPECT_EQ(before, settings);
  EXPECT_EQ(PrototypeSettings::read(scene).nodes.size(), 4U);
}

}  // namespace
}  // namespace florn::application::prototype
