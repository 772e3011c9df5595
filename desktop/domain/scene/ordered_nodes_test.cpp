/*
 * Exercises the ordered node container with a small record whose ids sort by number, so that chunk
 * cuts, shard choices and walk orders can be worked out by hand. Helpers build ids, records and
 * whole containers; the tests read the shape through the container's order and shards, and compare
 * addresses to see which pieces two copies still share. The last test runs random operations
 * against a plain map and holds earlier copies to their saved state. The expected chunk sizes rest
 * on a chunk splitting at its 513th entry and on small neighbours merging, so a change to either
 * rule alters numbers throughout.
 */
#include "domain/scene/ordered_nodes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// A small record standing in for the scene's node: a name to edit, and the
// two facts the container indexes.
struct TestNode {
  // Must equal the id the record is stored under; `insert` takes the caller's word for it.
  NodeId id;
  std::string name;
  bool styled = false;
  // Empty for a node that instances no scene, which the tally then leaves out.
  std::optional<SceneId> instance_of;

  // The container demands a comparable record, and its own equality compares records through this
  // operator.
  bool operator==(const TestNode&) const = default;
};

// Reads the indexed facts straight from the record's fields. The mask answer is constant, so
// `mask_count` stays 0 in these tests.
struct TestNodeFacts {
  static bool references_style(const TestNode& node) { return node.styled; }
  static std::optional<SceneId> instanced_scene(const TestNode& node) { return node.instance_of; }
  static bool is_mask(const TestNode&) { return false; }
};

using TestNodes = BasicOrderedNodes<TestNode, TestNodeFacts>;

// Ids whose order is that of `n`; the last byte varies too, so they spread
// over the shards.
NodeId id_at(std::uint32_t n) {
  NodeId::Bytes bytes{};
  // Most significant byte first, so that comparing bytes from the front compares the numbers: 1000
  // is 0x3E8 and gives 0, 0, 3, 232.
  for (int i = 0; i < 4; ++i) bytes[3 - i] = static_cast<std::uint8_t>(n >> (8 * i));
  // This byte picks the shard. 37 is odd, so 256 consecutive numbers give 256 different values
  // modulo 256. It never decides the order, because different numbers already differ in the first
  // four bytes.
  bytes[15] = static_cast<std::uint8_t>(n * 37);
  return NodeId::from_bytes(bytes);
}

TestNode node_at(std::uint32_t n, std::string name = "") {
  TestNode node;
  node.id = id_at(n);
  node.name = std::move(name);
  return node;
}

TestNode styled_at(std::uint32_t n) {
  TestNode node = node_at(n);
  node.styled = true;
  return node;
}

TestNode instance_at(std::uint32_t n, const SceneId& scene) {
  TestNode node = node_at(n);
  node.instance_of = scene;
  return node;
}

// Ascending ids land at the end of the last chunk, which leaves 256 behind each time it splits. So
// 600 gives 256 + 344, 700 gives 256 + 444, 769 gives 256 + 256 + 257, and 2000 gives six chunks
// of 256 and one of 464.
TestNodes ascending(std::uint32_t count) {
  TestNodes nodes;
  for (std::uint32_t n = 0; n < count; ++n) nodes.insert(id_at(n), node_at(n));
  return nodes;
}

std::vector<std::size_t> chunk_sizes(const TestNodes& nodes) {
  std::vector<std::size_t> sizes;
  for (std::size_t c = 0; c < nodes.order().chunk_count(); ++c)
    sizes.push_back(nodes.order().chunk(c).size());
  return sizes;
}

std::vector<NodeId> ids_in_order(const TestNodes& nodes) {
  std::vector<NodeId> ids;
  for (const auto& [id, node] : nodes) ids.push_back(id);
  return ids;
}

// Chunks that both containers still share yield no pair when the orders are cut alike, so the
// count tells how much of the two a comparison has to look at.
std::size_t count_pairs(const TestNodes& mine, const TestNodes& other) {
  std::size_t pairs = 0;
  for (const auto& pair : mine.nodes_beside(other)) {
    (void)pair;
    ++pairs;
  }
  return pairs;
}

// For stored ids only: the change answers nothing, so `edit` answers true once it has run and an
// empty optional for an absent id. A failed assertion leaves this helper, not the calling test.
void rename(TestNodes& nodes, const NodeId& id, const std::string& name) {
  ASSERT_TRUE(nodes.edit(id, [&](TestNode& node) { node.name = name; }));
}

// ---------------------------------------------------------------------------
// Lookup, insertion and order

TEST(OrderedNodes, NewContainerIsEmptyAndAgrees) {
  const TestNodes nodes;
  EXPECT_EQ(nodes.size(), 0U);
  // No chunk exists before the first insert, so the lookups and the walk below have to cope
  // without one.
  EXPECT_EQ(nodes.order().chunk_count(), 0U);
  EXPECT_TRUE(nodes.indexes_agree());
  EXPECT_EQ(nodes.get(id_at(1)), nullptr);
  EXPECT_FALSE(nodes.contains_key(id_at(1)));
  EXPECT_EQ(nodes.begin(), nodes.end());
  EXPECT_NE(nodes.stamp(), 0U);
  // A second empty container draws its own stamp, so equal contents do not mean equal stamps.
  EXPECT_NE(TestNodes().stamp(), nodes.stamp());
  // Every slot refers to the one empty map.
  for (std::size_t k = 1; k < 256; ++k) {
    EXPECT_TRUE(same_object(nodes.shards().shared_shard(0), nodes.shards().shared_shard(k)));
  }
}

TEST(OrderedNodes, WalksInIdOrderWhateverTheInsertionOrder) {
  std::vector<std::uint32_t> numbers(2000);
  for (std::uint32_t n = 0; n < numbers.size(); ++n) numbers[n] = n;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));

  TestNodes nodes;
  // Each id is new, so `insert` has no replaced record to answer.
  for (const std::uint32_t n : numbers) EXPECT_FALSE(nodes.insert(id_at(n), node_at(n)));

  std::vector<NodeId> expected;
  for (std::uint32_t n = 0; n < numbers.size(); ++n) expected.push_back(id_at(n));
  EXPECT_EQ(ids_in_order(nodes), expected);
  EXPECT_EQ(nodes.size(), 2000U);
  EXPECT_TRUE(nodes.indexes_agree());
  for (const std::uint32_t n : numbers) {
    const TestNode* found = nodes.get(id_at(n));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, id_at(n));
  }
  // A full chunk splits and an emptied one is dropped, which keeps each size between 1 and 512.
  for (const std::size_t size : chunk_sizes(nodes)) {
    EXPECT_GT(size, 0U);
    EXPECT_LE(size, 512U);
  }
}

TEST(OrderedNodes, SplitsAFullChunkInto256And257) {
  // 512 entries still fit in one chunk; it takes the next insert to split it.
  TestNodes nodes = ascending(512);
  EXPECT_EQ(chunk_sizes(nodes), std::vector<std::size_t>{512});

  nodes.insert(id_at(512), node_at(512));
  EXPECT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{256, 257}));

  // The next ascending id lands in the second chunk.
  nodes.insert(id_at(513), node_at(513));
  EXPECT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{256, 258}));
  EXPECT_TRUE(nodes.indexes_agree());
}

TEST(OrderedNodes, SplitKeepsTheFirst256WhereverTheNewIdFalls) {
  // Ids 0, 2, 4, ...: the 513th entry goes into the middle of the chunk.
  TestNodes nodes;
  for (std::uint32_t n = 0; n < 512; ++n) nodes.insert(id_at(2 * n), node_at(2 * n));
  nodes.insert(id_at(101), node_at(101));
  EXPECT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{256, 257}));
  // The split counts the new entry: the first 256 are 101 and the 255 even ids from 0 to 508, so
  // the second chunk opens with 510.
  EXPECT_EQ(nodes.order().chunk(1).front().id, id_at(2 * 255));
  EXPECT_TRUE(nodes.indexes_agree());
}

TEST(OrderedNodes, LocatesFoundIdsAndInsertionPoints) {
  TestNodes nodes;
  // The first chunk holds the odd numbers 1 to 511 and the second 513 to 1025, which leaves an
  // even number free between neighbours to probe for insertion points.
  for (std::uint32_t n = 1; n <= 1026; n += 2) nodes.insert(id_at(n), node_at(n));  // 513 odd ids
  ASSERT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{256, 257}));

  struct Case {
    std::uint32_t n;
    std::size_t chunk;
    std::size_t position;
    bool found;
  };
  const Case cases[] = {
      {0, 0, 0, false},       // before every id
      {1, 0, 0, true},        // the smallest
      {2, 0, 1, false},       // between the first two
      {511, 0, 255, true},    // the first chunk's last
      {512, 1, 0, false},     // between the chunks: the second chunk's front
      {513, 1, 0, true},      // the second chunk's first
      {1025, 1, 256, true},   // the largest
      {2000, 1, 257, false},  // past every id: the end of the last chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto where = nodes.locate(id_at(c.n));
    EXPECT_EQ(where.chunk, c.chunk);
    EXPECT_EQ(where.position, c.position);
    EXPECT_EQ(where.found, c.found);
  }
  // With no chunk to point into, only `found` is checked.
  EXPECT_FALSE(TestNodes().locate(id_at(5)).found);
}

TEST(OrderedNodes, SmallestIdGoesFirst) {
  TestNodes nodes;
  for (std::uint32_t n = 10; n < 600; ++n) nodes.insert(id_at(n), node_at(n));
  // 3 lies below every stored id, so it must go to the front of the first chunk, while the inserts
  // before it went to the end of the last.
  nodes.insert(id_at(3), node_at(3));
  EXPECT_EQ(nodes.order().chunk(0).front().id, id_at(3));
  EXPECT_TRUE(nodes.indexes_agree());
}

TEST(OrderedNodes, ReplacingHandsBackTheOldNodeAndKeepsTheShape) {
  TestNodes nodes = ascending(600);
  const auto shape = chunk_sizes(nodes);
  const std::uint64_t stamp = nodes.stamp();

  // 300 sits in the second chunk. Its entry is overwritten where it is, so no chunk grows or
  // splits, yet the stamp is renewed.
  const std::optional<TestNode> replaced = nodes.insert(id_at(300), node_at(300, "new"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, node_at(300));
  EXPECT_EQ(nodes.get(id_at(300))->name, "new");
  EXPECT_EQ(nodes.size(), 600U);
  EXPECT_EQ(chunk_sizes(nodes), shape);
  EXPECT_GT(nodes.stamp(), stamp);
  EXPECT_TRUE(nodes.indexes_agree());
}

TEST(OrderedNodes, ReplacedNodeIsACopyWhileACopyOfTheContainerHoldsIt) {
  TestNodes nodes = ascending(10);
  const TestNodes copy = nodes;
  // Kept as an address, to tell below that the copy holds the very same object and not just an
  // equal one.
  const TestNode* in_copy = copy.get(id_at(4));

  // `copy` still holds the old record, so it cannot be moved out to the caller; that would take
  // its contents away from `copy`.
  const std::optional<TestNode> replaced = nodes.insert(id_at(4), node_at(4, "new"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, node_at(4));
  // The copy still holds the old record itself, untouched.
  EXPECT_EQ(copy.get(id_at(4)), in_copy);
  EXPECT_EQ(in_copy->name, "");
}

// ---------------------------------------------------------------------------
// Removal

TEST(OrderedNodes, RemovingHandsBackTheNodeAndForgetsIt) {
  TestNodes nodes = ascending(20);
  const std::uint64_t stamp = nodes.stamp();
  const std::optional<TestNode> removed = nodes.remove(id_at(7));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, node_at(7));
  EXPECT_FALSE(nodes.contains_key(id_at(7)));
  EXPECT_EQ(nodes.size(), 19U);
  EXPECT_GT(nodes.stamp(), stamp);
  EXPECT_TRUE(nodes.indexes_agree());

  // An absent id changes nothing, the stamp included.
  const std::uint64_t after = nodes.stamp();
  // One id that was already removed, then one that was never stored.
  EXPECT_FALSE(nodes.remove(id_at(7)));
  EXPECT_FALSE(nodes.remove(id_at(99)));
  EXPECT_EQ(nodes.stamp(), after);
  EXPECT_EQ(nodes.size(), 19U);
}

TEST(OrderedNodes, EmptiedChunkIsDropped) {
  TestNodes nodes;
  nodes.insert(id_at(1), node_at(1));
  // The chunk must go with its only entry: pairing reads an entry at the start of each chunk it
  // enters, so an empty one must not stay.
  nodes.remove(id_at(1));
  EXPECT_EQ(nodes.order().chunk_count(), 0U);
  EXPECT_TRUE(nodes.indexes_agree());
  EXPECT_EQ(nodes.begin(), nodes.end());
}

// Builds chunks of 128 + 128 out of 513 ascending inserts (256 + 257) by
// removing from the top of each chunk; no merge happens on the way, since
// every removal leaves a chunk that held more than 128 before it.
TestNodes two_chunks_of_128() {
  TestNodes nodes = ascending(513);
  // Ids 0 to 127 stay in the first chunk and 256 to 383 in the second, which leaves the numbers
  // between them free for tests that insert there.
  for (std::uint32_t n = 128; n < 256; ++n) nodes.remove(id_at(n));
  for (std::uint32_t n = 256 + 128; n < 513; ++n) nodes.remove(id_at(n));
  return nodes;
}

TEST(OrderedNodes, MergesASmallChunkWithItsNeighbour) {
  struct Case {
    const char* what;
    std::uint32_t removed;
  };
  // From either chunk: with the next one first, failing that the previous.
  const Case cases[] = {{"from the first chunk", 5}, {"from the second chunk", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestNodes nodes = two_chunks_of_128();
    ASSERT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{128, 128}));
    // The chunk drops from 128 to 127, which sets off the merge: 127 + 128 = 255.
    nodes.remove(id_at(c.removed));
    EXPECT_EQ(chunk_sizes(nodes), std::vector<std::size_t>{255});
    EXPECT_TRUE(nodes.indexes_agree());
  }
}

TEST(OrderedNodes, MergeWaitsForChunksThatFit) {
  // 128 + 129: removing from the 129 leaves 128 + 128 (it held more than
  // 128); removing from a 128 beside a chunk too large to fit merges nothing.
  TestNodes nodes = two_chunks_of_128();
  // 200 lies between 127 and 256, and an id between two chunks goes to the front of the second.
  nodes.insert(id_at(200), node_at(200));  // past the first chunk's last id
  ASSERT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{128, 129}));
  nodes.remove(id_at(200));
  EXPECT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{128, 128}));

  TestNodes big = ascending(513);  // 256 + 257
  for (std::uint32_t n = 256 + 128; n < 513; ++n) big.remove(id_at(n));
  ASSERT_EQ(chunk_sizes(big), (std::vector<std::size_t>{256, 128}));
  // 127 + 256 = 383 would stay under the 512 a chunk can hold, yet it is too much for a merge.
  big.remove(id_at(300));
  EXPECT_EQ(chunk_sizes(big), (std::vector<std::size_t>{256, 127}));
  EXPECT_TRUE(big.indexes_agree());
}

TEST(OrderedNodes, MergesWithTheNextChunkBeforeThePrevious) {
  // Three chunks; the middle one shrinks to 128 and then merges forward.
  TestNodes nodes = ascending(769);
  ASSERT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{256, 256, 257}));
  // Each loop stops at 128, the smallest size these chunks reach without merging: the last removal
  // starts from 129.
  for (std::uint32_t n = 256 + 128; n < 512; ++n) nodes.remove(id_at(n));
  for (std::uint32_t n = 512 + 128; n < 769; ++n) nodes.remove(id_at(n));
  for (std::uint32_t n = 128; n < 256; ++n) nodes.remove(id_at(n));
  ASSERT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{128, 128, 128}));
  // The middle chunk drops to 127 with 128 on either side, so both neighbours would fit and the
  // order of preference decides.
  nodes.remove(id_at(300));
  EXPECT_EQ(chunk_sizes(nodes), (std::vector<std::size_t>{128, 255}));
  // A merge with the previous chunk would have given 255 and 128, with 512 at the front of the
  // second chunk.
  EXPECT_EQ(nodes.order().chunk(1).front().id, id_at(256));
  EXPECT_TRUE(nodes.indexes_agree());
}

// ---------------------------------------------------------------------------
// Editing

TEST(OrderedNodes, EditChangesTheStoredNodeAndAnswersTheChange) {
  TestNodes nodes = ascending(10);
  const std::uint64_t stamp = nodes.stamp();
  // The lambda's own answer comes back inside the optional: `exchange` writes the new name and
  // hands out the old one, here the empty string.
  const std::optional<std::string> before =
      nodes.edit(id_at(3), [](TestNode& node) { return std::exchange(node.name, "three"); });
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, "");
  EXPECT_EQ(nodes.get(id_at(3))->name, "three");
  EXPECT_GT(nodes.stamp(), stamp);
  EXPECT_TRUE(nodes.indexes_agree());

  // Writing the value already held is still an edit.
  const std::uint64_t after = nodes.stamp();
  rename(nodes, id_at(3), "three");
  EXPECT_GT(nodes.stamp(), after);
}

TEST(OrderedNodes, EditOfAnAbsentNodeChangesNothing) {
  TestNodes nodes = ascending(10);
  const std::uint64_t stamp = nodes.stamp();
  // Shows that an absent id keeps the change from being called at all, not just from being stored.
  bool called = false;
  EXPECT_FALSE(nodes.edit(id_at(50), [&](TestNode&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(nodes.stamp(), stamp);
}

TEST(OrderedNodes, EditOfANodeSharedOnlyByThisContainerIsInPlace) {
  TestNodes nodes = ascending(10);
  const TestNode* before = nodes.get(id_at(3));
  // The shard and the chunk both hold the record. `edit` drops the shard's reference before it
  // writes, which leaves one holder and no need for a copy; with both in place the record would
  // move to a new address.
  rename(nodes, id_at(3), "x");
  EXPECT_EQ(nodes.get(id_at(3)), before);
}

TEST(OrderedNodes, OneEditOnACopyTouchesOneChunkOneShardAndOneNode) {
  const TestNodes original = ascending(2000);
  TestNodes copy = original;
  const NodeId edited = id_at(1000);
  rename(copy, edited, "edited");

  const auto& mine = copy.order();
  const auto& theirs = original.order();
  ASSERT_EQ(mine.chunk_count(), theirs.chunk_count());
  // Both orders have the same number of chunks, so they can be compared slot by slot. Id 1000 sits
  // in the fourth of seven chunks, the one with 768 to 1023, and only that one may be a new
  // object.
  std::size_t chunks_copied = 0;
  for (std::size_t c = 0; c < mine.chunk_count(); ++c) {
    chunks_copied += same_object(mine.shared_chunk(c), theirs.shared_chunk(c)) ? 0 : 1;
  }
  EXPECT_EQ(chunks_copied, 1U);

  std::size_t shards_copied = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    shards_copied +=
        same_object(copy.shards().shared_shard(k), original.shards().shared_shard(k)) ? 0 : 1;
  }
  EXPECT_EQ(shards_copied, 1U);
  // The last id byte is the shard's number: 1000 * 37 = 37000, and 37000 modulo 256 is 136.
  EXPECT_FALSE(same_object(copy.shards().shared_shard(id_at(1000).bytes()[15]),
                           original.shards().shared_shard(id_at(1000).bytes()[15])));

  std::size_t nodes_copied = 0;
  // Compares the addresses of the records, so a record copied without need is counted even though
  // it is equal.
  for (const auto& [id, node] : original) nodes_copied += copy.get(id) == &*node ? 0 : 1;
  EXPECT_EQ(nodes_copied, 1U);
  EXPECT_NE(copy.get(edited), original.get(edited));
  EXPECT_EQ(original.get(edited)->name, "");

  // A second edit of the same node on the copy copies nothing more.
  const TestNode* edited_once = copy.get(edited);
  // The copy now has its own chunk, shard and record for this id, so the record stays at its
  // address.
  rename(copy, edited, "again");
  EXPECT_EQ(copy.get(edited), edited_once);
  EXPECT_TRUE(copy.indexes_agree());
  EXPECT_TRUE(original.indexes_agree());
}

// Shards that sit side by side in the table are written through copies of
// one another, each copy renaming its own nodes, inserting one and removing
// one; every container still reads each shard as the one it holds, and each
// node under its own name.
TEST(OrderedNodes, CopiesEditedInNeighbouringShardsEachReadTheirOwnShards) {
  std::vector<TestNodes> generations{ascending(600)};
  for (std::uint32_t g = 1; g <= 6; ++g) {
    // Shares its pieces with the generation before, so each write below must copy what it touches
    // and leave the older containers as they were.
    TestNodes next = generations.back();
    // A step of 7 moves the last id byte by 7 * 37 = 259, which is 3 modulo 256, so successive
    // renames write to shards three apart and reach across the whole table.
    for (std::uint32_t n = g; n < 600; n += 7) {
      if (next.get(id_at(n)) != nullptr) rename(next, id_at(n), "g" + std::to_string(g));
    }
    next.insert(id_at(1000 + g), node_at(1000 + g, "new"));
    // 50 leaves 1 when divided by 7, so g * 50 is one of the nodes this generation has just
    // renamed: 100 is renamed and then removed by generation 2.
    next.remove(id_at(g * 50));
    generations.push_back(std::move(next));
  }
  for (std::size_t g = 0; g < generations.size(); ++g) {
    const TestNodes& nodes = generations[g];
    SCOPED_TRACE(g);
    EXPECT_TRUE(nodes.indexes_agree());
    for (std::size_t k = 0; k < 256; ++k) {
      // The plain and the shared view of a slot must lead to one and the same map; a view left on
      // another container's shard would show here.
      ASSERT_EQ(&nodes.shards().shard(k), &*nodes.shards().shared_shard(k));
    }
    for (std::uint32_t n = 0; n < 600; ++n) {
      std::string name;
      bool present = true;
      // Replays the generations up to g for one id, the rename before the removal as above. 51
      // leaves 2 when divided by 7, so it is "g2" from generation 2 on; 50 is gone from generation
      // 1 on; 7 keeps its empty name.
      for (std::uint32_t earlier = 1; earlier <= g; ++earlier) {
        // `n >= earlier` keeps the unsigned subtraction from wrapping round.
        if (present && n >= earlier && (n - earlier) % 7 == 0) name = "g" + std::to_string(earlier);
        if (n == earlier * 50) present = false;
      }
      const TestNode* node = nodes.get(id_at(n));
      ASSERT_EQ(node != nullptr, present) << n;
      if (node != nullptr) {
        EXPECT_EQ(node->name, name) << n;
      }
    }
    for (std::uint32_t earlier = 1; earlier <= 6; ++earlier) {
      const TestNode* added = nodes.get(id_at(1000 + earlier));
      // An added node is there from its own generation on and absent from the older ones.
      ASSERT_EQ(added != nullptr, earlier <= g) << earlier;
      if (added != nullptr) {
        EXPECT_EQ(added->name, "new");
      }
    }
  }
}

TEST(OrderedNodes, EditingACopyLeavesTheOriginalAlone) {
  TestNodes original = ascending(700);
  const SceneId scene = SceneId::fresh();
  original.edit(id_at(5), [&](TestNode& node) { node.styled = true; });
  original.edit(id_at(6), [&](TestNode& node) { node.instance_of = scene; });
  // The state is saved by value from here on; references into `original` would only compare it
  // with itself later.
  const std::uint64_t stamp = original.stamp();
  const std::vector<std::size_t> shape = chunk_sizes(original);
  const std::set<NodeId> styled = original.styled();
  const std::map<SceneId, std::uint64_t> instances = original.instances();
  const TestNode five = *original.get(id_at(5));

  TestNodes copy = original;
  EXPECT_EQ(copy.stamp(), stamp);
  rename(copy, id_at(5), "changed");
  // The only styled node and, in the next line, the only instance lose their mark, so both indexes
  // of the copy must end up empty, with no scene left at a count of zero.
  copy.edit(id_at(5), [](TestNode& node) { node.styled = false; });
  copy.edit(id_at(6), [](TestNode& node) { node.instance_of.reset(); });
  copy.insert(id_at(9000), node_at(9000));
  // The 300 removals run across the chunk boundary at 256, so both chunks change in the copy while
  // the original's keep their lengths.
  for (std::uint32_t n = 100; n < 400; ++n) copy.remove(id_at(n));

  EXPECT_EQ(original.stamp(), stamp);
  EXPECT_NE(copy.stamp(), stamp);
  EXPECT_EQ(*original.get(id_at(5)), five);
  EXPECT_EQ(original.size(), 700U);
  EXPECT_EQ(chunk_sizes(original), shape);
  EXPECT_EQ(original.styled(), styled);
  EXPECT_EQ(original.instances(), instances);
  EXPECT_TRUE(original.indexes_agree());
  EXPECT_TRUE(copy.styled().empty());
  EXPECT_TRUE(copy.instances().empty());
  EXPECT_TRUE(copy.indexes_agree());
}

// ---------------------------------------------------------------------------
// Indexes

TEST(OrderedNodes, StyledSetFollowsTheNodes) {
  TestNodes nodes = ascending(5);
  EXPECT_TRUE(nodes.styled().empty());
  // A node enters the set in two ways: an edit turns the fact on, or an insert brings a node that
  // already has it.
  nodes.edit(id_at(2), [](TestNode& node) { node.styled = true; });
  nodes.insert(id_at(10), styled_at(10));
  EXPECT_EQ(nodes.styled(), (std::set<NodeId>{id_at(2), id_at(10)}));

  // A rename of a styled node leaves the set as it is, the very same set.
  const std::set<NodeId>* before = &nodes.styled();
  rename(nodes, id_at(2), "x");
  EXPECT_EQ(&nodes.styled(), before);

  nodes.insert(id_at(2), node_at(2));  // replaced by an unstyled node
  nodes.remove(id_at(10));
  EXPECT_TRUE(nodes.styled().empty());
}

TEST(OrderedNodes, InstanceCountsFollowTheNodes) {
  const SceneId a = SceneId::fresh();
  const SceneId b = SceneId::fresh();
  TestNodes nodes;
  for (std::uint32_t n = 0; n < 3; ++n) nodes.insert(id_at(n), instance_at(n, a));
  EXPECT_EQ(nodes.instances(), (std::map<SceneId, std::uint64_t>{{a, 3}}));

  // `a` goes from 3 to 2 and `b` gets a new entry at 1.
  nodes.edit(id_at(0), [&](TestNode& node) { node.instance_of = b; });  // moves to another scene
  // Old and new scene are equal, so the count of `a` is neither lowered nor raised.
  nodes.edit(id_at(1), [&](TestNode& node) { node.instance_of = a; });  // keeps its scene
  EXPECT_EQ(nodes.instances(), (std::map<SceneId, std::uint64_t>{{a, 2}, {b, 1}}));

  // `b` falls from 1 to 0 and its entry must go; a zero left behind would make the maps differ.
  nodes.remove(id_at(0));
  nodes.insert(id_at(1), node_at(1));  // no longer an instance
  EXPECT_EQ(nodes.instances(), (std::map<SceneId, std::uint64_t>{{a, 1}}));
  nodes.remove(id_at(2));
  EXPECT_TRUE(nodes.instances().empty());
}

// ---------------------------------------------------------------------------
// Equality and pairing

TEST(OrderedNodes, EqualityComparesRecordsAndChunking) {
  // Built separately, so the two share no chunk and the records have to be compared by value.
  const TestNodes a = ascending(300);
  TestNodes b = ascending(300);
  EXPECT_EQ(a, b);  // different seeds and stamps do not matter

  rename(b, id_at(7), "other");
  EXPECT_NE(a, b);
  rename(b, id_at(7), "");
  EXPECT_EQ(a, b);

  // The same nodes cut into chunks differently are equal: 513 inserted in
  // ascending order less the 100 largest against those 413 inserted fresh.
  TestNodes cut = ascending(513);
  // The second chunk falls from 257 to 157 entries, too many to set off a merge, so the cut is 256
  // + 157 against a single chunk of 413.
  for (std::uint32_t n = 413; n < 513; ++n) cut.remove(id_at(n));
  const TestNodes whole = ascending(413);
  ASSERT_NE(chunk_sizes(cut), chunk_sizes(whole));
  EXPECT_EQ(ids_in_order(cut), ids_in_order(whole));
  EXPECT_EQ(cut, whole);
  // ... and one record differing past the first chunk boundary still tells.
  TestNodes cut_renamed = cut;
  // Id 300 is at position 44 of the second chunk here and at position 300 of the only chunk in
  // `whole`.
  rename(cut_renamed, id_at(300), "other");
  EXPECT_NE(cut_renamed, whole);
  // Tried both ways round, since the two sides reach their chunk ends at different moments of the
  // walk.
  EXPECT_NE(whole, cut_renamed);
  // A copy sharing every chunk but one is compared where it differs.
  TestNodes copy = ascending(513);
  const TestNodes original = copy;
  // 512 is in the second chunk; the first is still one object in both containers and is skipped.
  rename(copy, id_at(512), "other");
  EXPECT_NE(copy, original);
  // The second chunk remains a separate object after this, so equality has to come from its
  // records.
  rename(copy, id_at(512), "");
  EXPECT_EQ(copy, original);

  EXPECT_NE(ascending(3), ascending(4));
  EXPECT_EQ(TestNodes(), TestNodes());
}

TEST(OrderedNodes, PairingSkipsChunksStillShared) {
  const TestNodes original = ascending(513);
  ASSERT_EQ(chunk_sizes(original), (std::vector<std::size_t>{256, 257}));

  struct Case {
    const char* what;
    std::uint32_t edited;
    std::size_t pairs;
  };
  const Case cases[] = {
      {"smallest id: only the first chunk differs", 0, 256},
      {"largest id: only the second chunk differs", 512, 257},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestNodes copy = original;
    // An unedited copy shares both chunks, which leaves nothing to pair.
    EXPECT_EQ(count_pairs(copy, original), 0U);
    rename(copy, id_at(c.edited), "edited");
    EXPECT_EQ(count_pairs(copy, original), c.pairs);

    // A chunk is skipped whole or not at all, so the unchanged neighbours of the edited node are
    // paired too, and just one pair may differ.
    std::size_t differing = 0;
    for (const auto& [other, node] : copy.nodes_beside(original)) {
      EXPECT_EQ(other.id, node.id);
      differing += *other.node == *node.node ? 0 : 1;
    }
    EXPECT_EQ(differing, 1U);
  }
}

TEST(OrderedNodes, PairingOfDifferentlyCutOrdersPairsEveryPosition) {
  const TestNodes original = ascending(513);
  TestNodes grown = original;
  // The new length turns skipping off, so even the first chunk, which both still share, gives its
  // 256 pairs: 256 + 257 = 513.
  grown.insert(id_at(1000), node_at(1000));  // 256 + 258: cut differently

  std::vector<std::pair<NodeId, NodeId>> pairs;
  for (const auto& [other, node] : grown.nodes_beside(original))
    pairs.emplace_back(other.id, node.id);
  ASSERT_EQ(pairs.size(), 513U);  // until the shorter order ends
  EXPECT_EQ(pairs.front(), std::pair(id_at(0), id_at(0)));
  EXPECT_EQ(pairs.back(), std::pair(id_at(512), id_at(512)));

  // Positional, not matched by id: inserting at the front shifts everything.
  TestNodes shifted;
  for (std::uint32_t n = 1; n <= 3; ++n) shifted.insert(id_at(n), node_at(n));
  TestNodes front = shifted;
  // This sets 0, 1, 2, 3 against 1, 2, 3. The other container's id comes first in each pair below,
  // and the entry for 3 in `front` is left without a partner.
  front.insert(id_at(0), node_at(0));
  std::vector<std::pair<NodeId, NodeId>> shifted_pairs;
  for (const auto& [other, node] : front.nodes_beside(shifted))
    shifted_pairs.emplace_back(other.id, node.id);
  EXPECT_EQ(shifted_pairs, (std::vector<std::pair<NodeId, NodeId>>{
                               {id_at(1), id_at(0)}, {id_at(2), id_at(1)}, {id_at(3), id_at(2)}}));

  // With an empty side the walk is over before its first pair, whichever side it is.
  EXPECT_EQ(count_pairs(TestNodes(), original), 0U);
  EXPECT_EQ(count_pairs(original, TestNodes()), 0U);
}

TEST(OrderedNodes, PairingWithAnUnrelatedContainerCutAlikePairsEverything) {
  // Same shape but no shared chunks: every position is produced.
  EXPECT_EQ(count_pairs(ascending(700), ascending(700)), 700U);
}

// ---------------------------------------------------------------------------
// A long random run against a reference map

TEST(OrderedNodes, RandomRunMatchesAReferenceMap) {
  // The seed is fixed, so each run draws the same sequence of operations.
  std::mt19937_64 random(20240611);
  const SceneId scenes[] = {SceneId::fresh(), SceneId::fresh(), SceneId::fresh()};
  const auto random_id = [&] {
    // A small id space, so that replacements and removals of present ids
    // are frequent.
    return id_at(static_cast<std::uint32_t>(random() % 3000));
  };
  // The record carries the id it will be stored under. The edit below relies on this, as it
  // overwrites the whole record, id included.
  const auto random_node = [&](const NodeId& id) {
    TestNode node;
    node.id = id;
    node.name = std::to_string(random() % 1000);
    // About one node in four is styled and one in five is an instance, so replacements and edits
    // often turn an indexed fact on or off.
    node.styled = random() % 4 == 0;
    if (random() % 5 == 0) node.instance_of = scenes[random() % 3];
    return node;
  };

  TestNodes nodes;
  std::map<NodeId, TestNode> reference;
  // Earlier states: `nodes` goes on as an edited copy of each of them.
  struct Snapshot {
    TestNodes nodes;
    std::map<NodeId, TestNode> reference;
    std::uint64_t stamp;
    std::set<NodeId> styled;
    std::map<SceneId, std::uint64_t> instances;
    // The ids drawn after the snapshot was taken, whether or not the operation found a node; a
    // node outside this set must still be the shared record.
    std::set<NodeId> touched_since;
  };
  std::vector<Snapshot> snapshots;

  for (int step = 0; step < 10000; ++step) {
    // Gives ten snapshots, at steps 0 to 9000, the first of them empty. As they stay alive,
    // `nodes` keeps sharing pieces with them and its writes have to copy.
    if (step % 1000 == 0) {
      snapshots.push_back(
          Snapshot{nodes, reference, nodes.stamp(), nodes.styled(), nodes.instances(), {}});
    }
    const NodeId id = random_id();
    for (Snapshot& snapshot : snapshots) snapshot.touched_since.insert(id);
    switch (random() % 3) {
      case 0: {
        TestNode node = random_node(id);
        // Passes a copy, as `node` is still to be moved into the reference map.
        const std::optional<TestNode> replaced = nodes.insert(id, node);
        // Looked up before the reference map changes, while it still holds the record that
        // `insert` should have replaced.
        const auto old = reference.find(id);
        ASSERT_EQ(replaced.has_value(), old != reference.end());
        if (replaced) {
          EXPECT_EQ(*replaced, old->second);
        }
        reference.insert_or_assign(id, std::move(node));
        break;
      }
      case 1: {
        const std::optional<TestNode> removed = nodes.remove(id);
        const auto old = reference.find(id);
        ASSERT_EQ(removed.has_value(), old != reference.end());
        if (removed) {
          // Compared before the erase, after which `old` may not be used.
          EXPECT_EQ(*removed, old->second);
          reference.erase(old);
        }
        break;
      }
      default: {
        const TestNode changed = random_node(id);
        // The change answers nothing, so a value in the optional just means that the id was found.
        const bool edited = nodes.edit(id, [&](TestNode& node) { node = changed; }).has_value();
        const auto old = reference.find(id);
        ASSERT_EQ(edited, old != reference.end());
        if (edited) old->second = changed;
        break;
      }
    }
    // Run after every step, so that a mismatch between order and shards stops the test at the
    // operation that caused it. The styled set and the instance tally are compared after the loop.
    ASSERT_TRUE(nodes.indexes_agree()) << "step " << step;
  }

  // Ends the test on unequal sizes, so that `expected` cannot run past the end of the map below.
  ASSERT_EQ(nodes.size(), reference.size());
  auto expected = reference.begin();
  for (const auto& [id, node] : nodes) {
    ASSERT_EQ(id, expected->first);
    EXPECT_EQ(*node, expected->second);
    ++expected;
  }
  // Counted afresh from the reference map, to hold against the indexes that the container kept up
  // change by change.
  std::set<NodeId> styled;
  std::map<SceneId, std::uint64_t> instances;
  for (const auto& [id, node] : reference) {
    if (node.styled) styled.insert(id);
    if (node.instance_of) ++instances[*node.instance_of];
  }
  EXPECT_EQ(nodes.styled(), styled);
  EXPECT_EQ(nodes.instances(), instances);
  for (const std::size_t size : chunk_sizes(nodes)) {
    EXPECT_GT(size, 0U);
    EXPECT_LE(size, 512U);
  }

  for (std::size_t s = 0; s < snapshots.size(); ++s) {
    SCOPED_TRACE(::testing::Message() << "snapshot " << s);
    // No later step may have reached into the snapshot through a shared piece, so its stamp,
    // indexes and records must be as they were saved.
    const Snapshot& snapshot = snapshots[s];
    EXPECT_EQ(snapshot.nodes.stamp(), snapshot.stamp);
    EXPECT_EQ(snapshot.nodes.styled(), snapshot.styled);
    EXPECT_EQ(snapshot.nodes.instances(), snapshot.instances);
    ASSERT_TRUE(snapshot.nodes.indexes_agree());
    ASSERT_EQ(snapshot.nodes.size(), snapshot.reference.size());
    for (const auto& [id, node] : snapshot.reference) {
      const TestNode* stored = snapshot.nodes.get(id);
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(*stored, node);
      // Records nobody touched since are the very same objects today.
      if (!snapshot.touched_since.contains(id)) {
        EXPECT_EQ(nodes.get(id), stored);
      }
    }
  }
}

}  // namespace

// Every member must compile for the record type, as it will for the scene's
// own node record.
template class BasicOrderedNodes<FLORN_UNIT::TestNode, FLORN_UNIT::TestNodeFacts>;

}  // namespace florn::domain
