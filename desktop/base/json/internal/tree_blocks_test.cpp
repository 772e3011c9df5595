#include "base/json/internal/tree_blocks.hpp"

#include <string>
#include <thread>
#include <utility>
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

// A tree read whole from a large text holds blocks of its own, and its
// containers too large for a block, the earlier values of repeated names
// among them. Unchanged, it is dropped at once wherever it went: moved
// into another tree, to another thread, or replaced; a copy of it is its
// own. Changed, it gives its parts back one by one like any tree, and
// the parts taken out outlive it.
TEST(TreeBlocks, ATreeReadWholeGivesEveryBlockBackUnchangedOrChanged) {
  std::string text = "{\"records\":" + records_text(1500) + ",\"wide\":[";
  for (int n = 0; n < 3000; ++n) text += (n > 0 ? "," : "") + std::to_string(n);
  const std::string long_text(20000, 'w');
  std::string many_ones;
  for (int n = 0; n < 400; ++n) many_ones += "1,";
  text += "],\"long\":\"" + long_text + "\",\"again\":[" + many_ones + "{\"x\":[1,2]}],\"again\":\"" +
          long_text + "\",\"again\":[true]}";
  const std::string written = to_text(parsed(text));
  const Value expected = parsed(written);
  const std::size_t before = internal::tree_blocks_alive();
  enum class Fate { Dropped, MovedIntoATree, DroppedOnAnotherThread, Replaced, Copied, Changed, PartTaken };
  for (const Fate fate : {Fate::Dropped, Fate::MovedIntoATree, Fate::DroppedOnAnotherThread, Fate::Replaced,
                          Fate::Copied, Fate::Changed, Fate::PartTaken}) {
    SCOPED_TRACE(static_cast<int>(fate));
    {
      Value tree = parsed(text);
      EXPECT_EQ(tree, expected);
      EXPECT_EQ(tree.find("again")->as_array().size(), 1u);
      EXPECT_EQ(tree.find("wide")->as_array()[2999], Value::unsigned_integer(2999));
      EXPECT_GT(internal::tree_blocks_alive(), before + 2);
      Value kept;
      switch (fate) {
        case Fate::Dropped: break;
        case Fate::MovedIntoATree: {
          Value outer = Value::array({Value::string(long_text)});
          outer.as_array().push_back(std::move(tree));
          Value moved = std::move(outer);
          EXPECT_EQ(moved.as_array()[1], expected);
          break;
        }
        case Fate::DroppedOnAnotherThread:
          std::thread([taken = std::move(tree)]() mutable { taken = Value(); }).join();
          break;
        case Fate::Replaced: tree = parsed(R"({"small":[1]})"); break;
        case Fate::Copied: {
          kept = tree;
          tree = Value();
          break;
        }
        case Fate::Changed:
          tree.as_object()[0].value.as_array().push_back(Value::string(long_text));
          tree.set("added", Value::string(long_text));
          EXPECT_EQ(tree.find("added")->as_string(), long_text);
          break;
        case Fate::PartTaken: {
          Value::Array& records = tree.as_object()[2].value.as_array();
          kept = Value::array({std::move(records[700]), tree.remove("wide"), tree.remove("long")});
          break;
        }
      }
      tree = Value();
      if (fate == Fate::Copied) {
        EXPECT_EQ(kept, expected);
      }
      if (fate == Fate::PartTaken) {
        EXPECT_EQ(kept.as_array()[0].find("id")->as_unsigned(), 700u);
        EXPECT_EQ(kept.as_array()[1].as_array().size(), 3000u);
        EXPECT_EQ(kept.as_array()[2].as_string(), long_text);
      }
    }
    EXPECT_LE(internal::tree_blocks_alive(), before + 1);
  }
  // The same text as buffered content, repeated names kept.
  {
    auto content = parse_buffered(text);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(std::as_const(*content).root().as_object().size(), 6u);
    EXPECT_EQ(content->to_value(), expected);
  }
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

// A tree read whole from a large text and changed below its top through
// a member found to change: the changed containers' new storage lies in
// the thread's shared blocks, and dropping the tree frees it too. Had the
// change kept the tree's own blocks, they would go at once with the
// change inside them, and the shared blocks would keep the count of what
// it was given, a block more every few rounds.
TEST(TreeBlocks, ATreeReadWholeAndChangedThroughAFoundMemberGivesEveryBlockBack) {
  std::string text = "{\"a\":[";
  for (int n = 0; n < 100; ++n) text += std::string(n > 0 ? "," : "") + "{\"id\":" + std::to_string(n) + "}";
  text += "],\"n\":12,\"name\":\"" + std::string(70000, 'x') + "\"}";
  ASSERT_GE(text.size(), internal::OwnBlocks::kFromBytes);
  const std::string given = "a value longer than a string held inline";
  enum class Change { SetOnEachElement, GrowTheArray, ReplaceAScalar, TakeFromAnElement };
  for (const Change change :
       {Change::SetOnEachElement, Change::GrowTheArray, Change::ReplaceAScalar, Change::TakeFromAnElement}) {
    SCOPED_TRACE(static_cast<int>(change));
    const std::size_t before = internal::tree_blocks_alive();
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(round);
      Value tree = parsed(text);
      Value* elements = tree.find_mutable("a");
      ASSERT_NE(elements, nullptr);
      switch (change) {
        case Change::SetOnEachElement:
          for (Value& element : elements->as_array()) element.set("q", Value::string(given));
          EXPECT_EQ(tree.find("a")->as_array()[99].find("q")->as_string(), given);
          break;
        case Change::GrowTheArray:
          for (int n = 0; n < 400; ++n) elements->as_array().push_back(Value::string(given));
          EXPECT_EQ(tree.find("a")->as_array().size(), 500u);
          break;
        case Change::ReplaceAScalar:
          *tree.find_mutable("n") = Value::array({Value::string(given), Value::string(given)});
          EXPECT_EQ(tree.find("n")->as_array().size(), 2u);
          break;
        case Change::TakeFromAnElement: {
          const Value taken = elements->as_array()[7].remove("id");
          EXPECT_EQ(taken, Value::unsigned_integer(7));
          EXPECT_EQ(tree.find("a")->as_array()[7], Value::object({}));
          break;
        }
      }
      EXPECT_EQ(tree.find("name")->as_string().size(), 70000u);
      tree = Value();
      EXPECT_LE(internal::tree_blocks_alive(), before + 1);
    }
  }
  // A member found to change that is absent changes nothing.
  Value tree = parsed(text);
  EXPECT_EQ(tree.find_mutable("absent"), nullptr);
  EXPECT_EQ(Value::array({}).find_mutable("a"), nullptr);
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
