#include "base/json/internal/tree_blocks.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"
#include "base/json/writer.hpp"

namespace florn::json {
namespace FLORN_UNIT {

// A tree of small objects and arrays, strings long and short, over many
// blocks: each record `{"id":n,"name":"…","tags":[…],"box":{…}}`.
std::string records_text(int count) {
  std::string text = "[";
  for (int n = 0; n < count; ++n) {
    if (n > 0) text += ',';
    text += "{\"id\":" + std::to_string(n) + ",\"name\":\"record number " + std::to_string(n) +
            " of the list\",\"tags\":[\"a\",\"b\"," + std::to_string(n % 7) + "],\"box\":{\"w\":" +
            std::to_string(n % 100) + ".5,\"h\":-" + std::to_string(n + 1) + "}}";
  }
  return text + "]";
}

Value parsed(const std::string& text) {
  auto value = parse(text);
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

// Blocks are counted across threads; the tests below each start and end
// with nothing of theirs alive, so the count comes back to where it was.
TEST(TreeBlocks, TreesMadeOnThreadsThatEndAreFreedWhereverTheyAreDroppedAndEveryBlockGoesBack) {
  const std::string text = records_text(3000);
  const std::string written = to_text(parsed(text));
  const std::size_t before = internal::tree_blocks_alive();
  std::vector<Value> made(4);
  {
    // Four threads make a tree each and end; the trees outlive them.
    std::vector<std::thread> makers;
    for (Value& tree : made) makers.emplace_back([&] { tree = parsed(text); });
    for (std::thread& maker : makers) maker.join();
  }
  EXPECT_GT(internal::tree_blocks_alive(), before + 4);
  // Two are dropped on other threads, while this thread makes and drops
  // trees of its own; two are read here and dropped here.
  std::thread first([tree = std::move(made[0])]() mutable { tree = Value(); });
  std::thread second([tree = std::move(made[1])]() mutable {
    EXPECT_EQ(to_text(tree), to_text(parsed(to_text(tree))));
  });
  for (int round = 0; round < 5; ++round) EXPECT_EQ(to_text(parsed(text)), written);
  first.join();
  second.join();
  EXPECT_EQ(to_text(made[2]), written);
  EXPECT_EQ(to_text(made[3]), written);
  made.clear();
  // This thread keeps the block it fills, at most one.
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

TEST(TreeBlocks, APartKeptFromATreeOutlivesTheRestAndItsNeighbours) {
  const std::size_t before = internal::tree_blocks_alive();
  std::vector<Value> kept;
  Value large = Value::array({});
  {
    Value tree = parsed(records_text(2000));
    Value::Array& records = tree.as_array();
    // Records spread over the tree's blocks, taken out; the rest dropped.
    for (std::size_t i = 0; i < records.size(); i += 397) kept.push_back(std::move(records[i]));
    // An array too large for a block, grown a value at a time.
    for (int n = 0; n < 5000; ++n) large.as_array().push_back(Value::integer(n));
  }
  // Other trees fill new blocks, and a part moved into one of them.
  Value other = parsed(records_text(500));
  other.as_array().push_back(std::move(kept.back()));
  kept.pop_back();
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const Value& record = kept[k];
    const std::uint64_t id = record.find("id")->as_unsigned();
    EXPECT_EQ(id, 397 * k);
    EXPECT_EQ(record.find("name")->as_string(), "record number " + std::to_string(id) + " of the list");
    EXPECT_EQ(record.find("tags")->as_array().size(), 3u);
    EXPECT_EQ(record.find("box")->find("h")->as_negative(), -static_cast<std::int64_t>(id + 1));
  }
  EXPECT_EQ(other.as_array().back().find("id")->as_unsigned(), 397u * 5);
  ASSERT_EQ(large.as_array().size(), 5000u);
  EXPECT_EQ(large.as_array()[4321], Value::integer(4321));
  kept.clear();
  other = Value();
  large = Value();
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

// What the reader makes and then does not keep goes back too: the earlier
// values of a repeated name, and what was read before a fault.
TEST(TreeBlocks, ValuesTheReaderDropsGiveBackTheirBlocks) {
  const std::size_t before = internal::tree_blocks_alive();
  std::string repeated = "[";
  for (int n = 0; n < 2000; ++n) {
    if (n > 0) repeated += ',';
    repeated += "{\"tags\":[\"first of the tags of record " + std::to_string(n) + "\",{\"w\":1}],\"id\":" +
                std::to_string(n) + ",\"tags\":\"kept\"}";
  }
  repeated += "]";
  {
    const Value tree = parsed(repeated);
    ASSERT_EQ(tree.as_array().size(), 2000u);
    EXPECT_EQ(tree.as_array()[1234], Value::object({{"id", Value::unsigned_integer(1234)}, {"tags", Value::string("kept")}}));
  }
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
  const std::string whole = records_text(3000);
  for (const std::size_t cut : {std::size_t{1}, whole.size() / 2}) {
    EXPECT_FALSE(parse(std::string_view(whole).substr(0, whole.size() - cut)));
    EXPECT_LE(internal::tree_blocks_alive(), before + 1) << cut;
  }
}

// Containers that were changed after they were read, or copied or moved
// and then changed, have their new elements freed with the rest when the
// tree is dropped in one batch of frees.
TEST(TreeBlocks, ContainersChangedAfterReadingFreeWhatTheyWereGiven) {
  const std::size_t before = internal::tree_blocks_alive();
  const std::string longer(100, 'x');
  {
    std::vector<Value> trees;
    for (int n = 0; n < 300; ++n) trees.push_back(parsed(R"({"a":[1,2,3],"b":{"c":true,"d":"short"},"e":[]})"));
    for (std::size_t n = 0; n < trees.size(); ++n) {
      Value& tree = trees[n];
      switch (n % 5) {
        case 0: tree.as_object()[0].value.as_array().push_back(Value::string(longer)); break;
        case 1: tree.as_object()[1].value.set("z", Value::array({Value::string(longer)})); break;
        case 2: tree.as_object()[2].value.as_array().push_back(parsed(records_text(3))); break;
        case 3: {
          // A copy and a move of a container read as having nothing
          // inside, each then given something.
          Value copied = tree.as_object()[0].value;
          copied.as_array().push_back(Value::string(longer));
          Value moved = std::move(copied);
          moved.as_array().push_back(Value::string(longer));
          tree.set("f", std::move(moved));
          break;
        }
        default: tree.as_object()[1].value.as_object()[1].value = Value::string(longer); break;
      }
    }
    EXPECT_EQ(trees[0].find("a")->as_array().back().as_string(), longer);
    EXPECT_EQ(trees[3].find("f")->as_array().size(), 5u);
    EXPECT_EQ(trees[4].find("b")->find("d")->as_string(), longer);
  }
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

#if defined(__SANITIZE_ADDRESS__)
// Storage in a block that is freed, or past a container's end, is poisoned
// as the heap's would be: the sanitizer still reports reading it.
TEST(TreeBlocksDeathTest, ReadingAFreedContainerInALiveBlockIsReported) {
  EXPECT_DEATH(
      {
        Value keep = Value::array({Value::integer(1)});
        const Value* freed = nullptr;
        {
          const Value gone = Value::array({Value::integer(2), Value::integer(3)});
          freed = gone.as_array().data();
        }
        volatile auto kind = freed->kind();
        (void)kind;
      },
      "use-after-poison");
}
#endif

}  // namespace FLORN_UNIT
}  // namespace florn::json
