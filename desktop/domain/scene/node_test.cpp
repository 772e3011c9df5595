/*
 * Checks `Node` as a plain value: what a default one holds, that changing a copy leaves its source
 * alone, and how equality treats floats and payloads. The tests after the first start from
 * `sample()`, which fills the lists, the map and the payload so that a copy has something to get
 * wrong.
 */
#include "domain/scene/node.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

Node sample() {
  Node node;
  node.id = NodeId::fresh();
  node.name = "Card";
  node.children = {NodeId::fresh()};
  node.data = NodeData{Frame::with_size(100, 50)};
  node.source = {{"ref", "main"}};
  node.effects = {Effect{Effect::LayerBlur{4.0F, true}}};
  node.import_warnings = {"font substituted"};
  return node;
}

TEST(Node, DefaultsAreNeutral) {
  const Node node;
  EXPECT_EQ(node.data.node_kind(), NodeKind::Group);
  EXPECT_EQ(node.transform, Transform3::identity());
  EXPECT_TRUE(node.visible);
  EXPECT_FALSE(node.locked);
  EXPECT_FALSE(node.mask);
  EXPECT_EQ(node.opacity, 1.0F);
  EXPECT_EQ(node.blend_mode, BlendMode::Normal);
  EXPECT_FALSE(node.parent.has_value());
  EXPECT_TRUE(node.children.empty());
  EXPECT_TRUE(std::holds_alternative<ScrollPosition::ScrollWithParent>(node.scroll_position.kind));
  EXPECT_EQ(node.layout_position, LayoutPosition::Auto);
  EXPECT_EQ(node.constraints, Constraints{});
  EXPECT_EQ(node.sizing, Sizing{});
}

TEST(Node, CopiesAreIndependent) {
  const Node original = sample();
  Node copy = original;
  ASSERT_EQ(copy, original);
  copy.children.push_back(NodeId::fresh());
  // The pointer leads into the copy's own payload; one shared between the two would cost the
  // original its single fill as well.
  copy.data.get_if<Frame>()->fill.clear();
  // `sample()` has only the key "ref", so this gives the copy a second entry.
  copy.source["main"] = "x";
  EXPECT_EQ(original.children.size(), 1U);
  EXPECT_EQ(original.data.get_if<Frame>()->fill.size(), 1U);
  EXPECT_EQ(original.source.size(), 1U);
  EXPECT_NE(copy, original);
}

TEST(Node, EqualityComparesFloatsAsNumbers) {
  Node nan = sample();
  nan.opacity = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal to itself, and so is a node that holds one; a same-address shortcut in the
  // comparison would break this.
  EXPECT_NE(nan, nan);

  Node zero = sample();
  zero.opacity = 0.0F;
  Node negative_zero = zero;
  negative_zero.opacity = -0.0F;
  // The two zeros differ in the sign bit, so a bytewise comparison would fail here.
  EXPECT_EQ(zero, negative_zero);
}

TEST(Node, EqualityTellsPayloadsApart) {
  struct Case {
    std::string name;
    NodeData a;
    NodeData b;
    bool equal;
  };
  const auto unknown = [](json::Value size) {
    return NodeData{UnknownNode{"widget", json::Value::object({{"size", std::move(size)}})}};
  };
  const std::vector<Case> cases = {
      {"same frame", {Frame::with_size(1, 2)}, {Frame::with_size(1, 2)}, true},
      {"frame sizes differ", {Frame::with_size(1, 2)}, {Frame::with_size(1, 3)}, false},
      {"kinds differ", {Group{}}, {UnknownNode{}}, false},
      {"integer against float", unknown(json::Value::integer(1)), unknown(json::Value::floating(1.0)), false},
      {"same unknown", unknown(json::Value::integer(1)), unknown(json::Value::integer(1)), true},
      {"unknown type names differ", {UnknownNode{"a", {}}}, {UnknownNode{"b", {}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node a = sample();
    // Copied rather than built by a second `sample()`, so the ids agree and the payload alone
    // decides.
    Node b = a;
    a.data = c.a;
    b.data = c.b;
    EXPECT_EQ(a == b, c.equal);
  }
}

}  // namespace
}  // namespace florn::domain
