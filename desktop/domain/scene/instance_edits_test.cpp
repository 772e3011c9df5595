/*
 * Exercises the edits of an instance node: setting an override, clearing one and swapping the
 * scene it shows. Each test builds its own `SetterScene`, applies edits to it and reads the result
 * back from the answer or from the node's payload. For a refusal it copies the scene first, then
 * hands that copy, the scene, the answer and the exact message to `expect_refused`. Several calls
 * carry more than one fault at once, so the message also pins which check comes first.
 */
#include "domain/scene/instance_edits.hpp"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/internal/setter_test_scene.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::add;
using internal::testing::expect_refused;
using internal::testing::node_with;
using internal::testing::SetterScene;

// Wraps the number without checking it, so tests can pass NaN or an infinity on to the edit.
OverrideValue opacity(float value) { return OverrideValue{OverrideValue::Opacity{value}}; }

TEST(InstanceEdits, OverrideValueAndPathAreCheckedBeforeTheNode) {
  SetterScene s;
  const NodeId missing = NodeId::fresh();
  const NodeId a = NodeId::fresh();
  const Scene before = s.scene;
  // Three faults at once: a NaN value, an empty path and a missing node. The message names the
  // value, so that check comes first.
  expect_refused(before, s.scene, set_override(s.scene, missing, {}, opacity(std::numeric_limits<float>::quiet_NaN())),
                 "an override value is not a number a document may hold");
  // With a valid value the path is judged next: three ids are refused here, and so is the empty
  // path below.
  expect_refused(before, s.scene, set_override(s.scene, missing, {a, a, a}, opacity(1)),
                 "an override path is not a number a document may hold");
  expect_refused(before, s.scene, set_override(s.scene, missing, {}, opacity(1)),
                 "an override path is not a number a document may hold");
  // Two ids are a valid path, even the same id twice, so only now is the missing node reported.
  expect_refused(before, s.scene, set_override(s.scene, missing, {a, a}, opacity(1)),
                 fmt::format("node {} is not in this scene", missing.debug()));
}

// Every road that sets an override (the control port, MCP, the agent's
// tools) ends here, so a value the document could not store and read back
// never reaches it.
TEST(InstanceEdits, OverrideValuesADocumentCannotStoreAreRefused) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The infinities sit in the second and fourth colour components and in the second corner, so a
  // check that looked at the first number alone would not pass.
  const std::vector<OverrideValue> values{
      opacity(inf),
      opacity(-inf),
      OverrideValue{OverrideValue::Fill{Paint::one(Rgba{0, inf, 0, 1})}},
      OverrideValue{OverrideValue::Fill{Paint::one(Rgba{0, 0, 0, -inf})}},
      OverrideValue{OverrideValue::CornerRadius{{0, inf, 0, 0}}},
  };
  SetterScene s;
  // One copy serves every round, because no refused value may change the scene.
  const Scene before = s.scene;
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    expect_refused(before, s.scene, set_override(s.scene, s.instance, {NodeId::fresh()}, values[i]),
                   "an override value is not a number a document may hold");
  }
}

TEST(InstanceEdits, OverridesAreSetAndClearedOnInstancesOnly) {
  SetterScene s;
  const NodeId a = NodeId::fresh();
  // Setting answers the value it replaces: none the first time, then 0.5 when 0.25 takes its
  // place.
  EXPECT_EQ(set_override(s.scene, s.instance, {a}, opacity(0.5F)), std::nullopt);
  EXPECT_EQ(set_override(s.scene, s.instance, {a}, opacity(0.25F)), opacity(0.5F));
  EXPECT_EQ(*s.payload<SceneInstance>(s.instance).overrides.get(std::vector<NodeId>{a}, OverrideKey::Opacity),
            opacity(0.25F));
  const std::vector<NodeId> path{a};
  EXPECT_EQ(clear_override(s.scene, s.instance, path, OverrideKey::Opacity), opacity(0.25F));
  // An absent pair answers none, and still counts as an edit.
  const std::uint64_t stamp = s.scene.stamp();
  EXPECT_EQ(clear_override(s.scene, s.instance, path, OverrideKey::Opacity), std::nullopt);
  EXPECT_NE(s.scene.stamp(), stamp);

  // Copied after the edits above, which were accepted and moved the stamp.
  const Scene before = s.scene;
  const std::string refusal = "a frame node does not store an instanced scene";
  expect_refused(before, s.scene, set_override(s.scene, s.frame, {a}, opacity(1)), refusal);
  expect_refused(before, s.scene, clear_override(s.scene, s.frame, path, OverrideKey::Opacity), refusal);
  expect_refused(before, s.scene, swap_instance(s.scene, s.frame, SceneId::fresh()), refusal);
}

TEST(InstanceEdits, AFullTableTakesNoNewPair) {
  SetterScene s;
  SceneInstance full;
  std::vector<NodeId> paths;
  // Filled through the table itself, not through `set_override`. Each path is a fresh id, so each
  // round adds one pair and the table ends exactly at the limit.
  for (std::size_t i = 0; i < max_instance_overrides; ++i) {
    paths.push_back(NodeId::fresh());
    full.overrides.set({paths.back()}, opacity(1));
  }
  const NodeId id = add(s.scene, node_with(NodeData{full}));
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_override(s.scene, id, {NodeId::fresh()}, opacity(1)),
                 "an override count is not a number a document may hold");
  // Another key on a path already present is a new pair too.
  expect_refused(before, s.scene,
                 set_override(s.scene, id, {paths[0]}, OverrideValue{OverrideValue::Visible{false}}),
                 "an override count is not a number a document may hold");
  // Replacing the value of a pair already present leaves the count alone, so a full table still
  // takes it.
  EXPECT_EQ(set_override(s.scene, id, {paths[7]}, opacity(0)), opacity(1));
  EXPECT_EQ(s.payload<SceneInstance>(id).overrides.size(), max_instance_overrides);
}

TEST(InstanceEdits, SwapKeepsTheOverridesAndRecountsInstances) {
  SetterScene s;
  const SceneId old_main = s.payload<SceneInstance>(s.instance).scene;
  // No scene is made for this id: the swap stores it without needing the scene to exist.
  const SceneId main = SceneId::fresh();
  const NodeId gone = NodeId::fresh();
  // `has_value` says here that the edit was accepted; the previous value inside the answer is
  // still none.
  ASSERT_TRUE(set_override(s.scene, s.instance, {gone}, opacity(0.5F)).has_value());
  const Overrides overrides = s.payload<SceneInstance>(s.instance).overrides;

  EXPECT_EQ(swap_instance(s.scene, s.instance, main), old_main);
  EXPECT_EQ(s.payload<SceneInstance>(s.instance).scene, main);
  EXPECT_EQ(s.payload<SceneInstance>(s.instance).overrides, overrides);
  // The whole map is compared, so the old scene must lose its entry and not stay behind with a
  // count of 0.
  EXPECT_EQ(s.scene.nodes().instances(), (std::map<SceneId, std::uint64_t>{{main, 1}}));
}

}  // namespace
}  // namespace florn::domain
