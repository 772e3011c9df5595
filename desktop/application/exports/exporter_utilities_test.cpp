/*
 * Checks both helpers by value: whole nodes are compared, so a member that strays from its default
 * fails the test too.
 */
#include "application/exports/exporter_utilities.hpp"

#include <gtest/gtest.h>

namespace florn::application::exports {
namespace FLORN_UNIT {

TEST(NewNodeNamed, TwoNodesDifferOnlyInId) {
  domain::Node a = new_node_named("SVG affine", domain::NodeData{domain::Text{}});
  domain::Node b = new_node_named("SVG affine", domain::NodeData{domain::Text{}});
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.id.uuid().version(), 7);
  // With the ids made equal, whole-node equality shows that no other member differs.
  b.id = a.id;
  EXPECT_EQ(a, b);
  domain::Node expected;
  expected.id = a.id;
  expected.name = "SVG affine";
  expected.data = domain::NodeData{domain::Text{}};
  EXPECT_EQ(a, expected);
  EXPECT_EQ(new_node_named("", {}).name, "");
}

TEST(NumbersToStrings, DecimalTextsInOrder) {
  // 4294967295 is the largest 32-bit value; a conversion through a signed int would give "-1".
  const std::uint32_t numbers[] = {0, 4, 4294967295U};
  EXPECT_EQ(numbers_to_strings(numbers), (std::vector<std::string>{"0", "4", "4294967295"}));
  EXPECT_TRUE(numbers_to_strings({}).empty());
}

}  // namespace
}  // namespace florn::application::exports
