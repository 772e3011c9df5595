/*
 * Runs random inserts and erases on the shard map and on a std::map that serves as the model,
 * comparing their answers at each step. Two smaller tests check that a copy and its source change
 * separately, and that a map with no slots yet answers absent. The random engines start from fixed
 * numbers, so the ids and operations repeat from run to run.
 */
#include "domain/scene/internal/node_shard_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace florn::domain::internal {
namespace FLORN_UNIT {

NodeId random_id(std::mt19937_64& random) {
  NodeId::Bytes bytes{};
  const std::uint64_t high = random();
  const std::uint64_t low = random();
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(high >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
  }
  return NodeId::from_bytes(bytes);
}

// Looks each reference id up through the slot index, then compares the dense entry list itself.
// The emplace drops a repeated id, so a duplicate entry would leave the listed map shorter than
// the reference.
bool matches(const NodeShardMap<int>& map, const std::map<NodeId, int>& reference) {
  if (map.size() != reference.size()) return false;
  for (const auto& [id, value] : reference) {
    const int* found = map.find(id);
    if (found == nullptr || *found != value) return false;
  }
  std::map<NodeId, int> listed;
  for (const auto& entry : map.entries()) listed.emplace(entry.id, entry.value);
  return listed == reference;
}

// Heavy churn through growth, long probe runs and wrap-around at the end of
// the slot index, where deleting without tombstones is easiest to get wrong.
TEST(NodeShardMap, ChurnMatchesAReferenceMap) {
  struct Case {
    const char* what;
    std::size_t id_space;
    int steps;
  };
  // With 12 ids the index starts at 8 slots, doubles to 16 at the fifth live entry and to 32 at
  // the ninth, so probe runs stay close to the wrap-around.
  const Case cases[] = {
      {"a few ids in a small index", 12, 3000},
      {"hundreds of ids", 600, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937_64 random(99);
    std::vector<NodeId> ids;
    for (std::size_t i = 0; i < c.id_space; ++i) ids.push_back(random_id(random));

    NodeShardMap<int> map(ShardSeed{0x0123456789abcdef, 0xfedcba9876543210});
    std::map<NodeId, int> reference;
    for (int step = 0; step < c.steps; ++step) {
      const NodeId& id = ids[random() % ids.size()];
      // Even odds keep roughly half the ids present, so replacing, fresh inserting, erasing and
      // missing all occur.
      if (random() % 2 == 0) {
        const std::optional<int> replaced = map.insert_or_assign(id, step);
        // The old value is compared before the reference is overwritten. Each step stores its own
        // number, so a stale value cannot pass as the current one.
        const auto old = reference.find(id);
        ASSERT_EQ(replaced.has_value(), old != reference.end());
        if (replaced) {
          ASSERT_EQ(*replaced, old->second);
        }
        reference.insert_or_assign(id, step);
      } else {
        const std::optional<int> erased = map.erase(id);
        const auto old = reference.find(id);
        ASSERT_EQ(erased.has_value(), old != reference.end());
        if (erased) {
          ASSERT_EQ(*erased, old->second);
          reference.erase(old);
        }
      }
      const auto expected = reference.find(id);
      const int* found = map.find(id);
      ASSERT_EQ(found != nullptr, expected != reference.end()) << "step " << step;
      // A full comparison walks the whole table, so it runs on every 64th step and once more after
      // the loop.
      if (step % 64 == 0) {
        ASSERT_TRUE(matches(map, reference)) << "step " << step;
      }
    }
    EXPECT_TRUE(matches(map, reference));
  }
}

TEST(NodeShardMap, CopiesAreIndependent) {
  std::mt19937_64 random(5);
  NodeShardMap<int> map(ShardSeed::fresh());
  std::vector<NodeId> ids;
  for (int i = 0; i < 100; ++i) {
    ids.push_back(random_id(random));
    map.insert_or_assign(ids.back(), i);
  }
  NodeShardMap<int> copy = map;
  // The copied slots keep hashes made with this seed, so the copy must hash ids the same way.
  EXPECT_EQ(copy.seed(), map.seed());
  for (int i = 0; i < 50; ++i) copy.erase(ids[i]);
  *copy.find_mut(ids[60]) = -1;

  EXPECT_EQ(map.size(), 100U);
  EXPECT_EQ(copy.size(), 50U);
  EXPECT_EQ(*map.find(ids[10]), 10);
  EXPECT_EQ(copy.find(ids[10]), nullptr);
  EXPECT_EQ(*map.find(ids[60]), 60);
  EXPECT_EQ(*copy.find(ids[60]), -1);
}

TEST(NodeShardMap, EmptyMapFindsNothing) {
  NodeShardMap<int> map(ShardSeed::fresh());
  const NodeId id = NodeId::fresh();
  // Without slots there is no valid mask, so these lookups rely on the early return for an empty
  // index.
  EXPECT_EQ(map.find(id), nullptr);
  EXPECT_EQ(map.find_mut(id), nullptr);
  EXPECT_FALSE(map.erase(id));
  EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace florn::domain::internal
