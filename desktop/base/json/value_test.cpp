#include "base/json/value.hpp"

#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/json/internal/tree_blocks.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"

namespace florn::json {
namespace FLORN_UNIT {

TEST(Value, NumberKindsAreDistinct) {
  EXPECT_NE(Value::unsigned_integer(1), Value::floating(1.0));
  EXPECT_NE(Value::integer(-1), Value::floating(-1.0));
  EXPECT_EQ(Value::integer(5).kind(), Value::Kind::Unsigned);
  EXPECT_EQ(Value::integer(-5).kind(), Value::Kind::Negative);
  EXPECT_EQ(Value::from_f32(0.1f), Value::floating(static_cast<double>(0.1f)));
  EXPECT_TRUE(Value::from_f32(std::numeric_limits<float>::quiet_NaN()).is_null());
  EXPECT_TRUE(Value::from_f32(-std::numeric_limits<float>::infinity()).is_null());
}

TEST(Value, ObjectsKeepMembersInByteOrderOneANameLastWins) {
  Value object = Value::object({{"type", Value::integer(1)},
                                {"target", Value::integer(2)},
                                {"Zed", Value::integer(3)},
                                {"_x", Value::integer(4)},
                                {"type", Value::integer(5)},
                                {"\xC3\xA9", Value::integer(6)}});
  std::vector<std::string> names;
  for (const Value::Member& member : object.as_object()) names.emplace_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "_x", "target", "type", "\xC3\xA9"}));
  EXPECT_EQ(*object.find("type"), Value::integer(5));
  object.set("a", Value::string("first"));
  object.set("type", Value::null());
  EXPECT_EQ(object.as_object().front().name, "Zed");
  EXPECT_EQ(object.as_object()[2].name, "a");
  EXPECT_TRUE(object.find("type")->is_null());
  EXPECT_EQ(object.remove("target"), Value::integer(2));
  EXPECT_EQ(object.find("target"), nullptr);
  EXPECT_EQ(object.remove("missing"), Value::null());
}

TEST(Value, TakesOrCopiesAPartOfItselfWhole) {
  // A value replaced by one of its own elements or members, moved or copied:
  // the part must be read before the whole goes.
  const Value inner = Value::array({Value::string(std::string(40, 'x')), Value::integer(-3)});
  const Value outer = Value::object({{"inner", inner}, {"name", Value::string(std::string(32, 'n'))}});
  Value moved = Value::array({outer, Value::boolean(true)});
  moved = std::move(moved.as_array()[0]);
  EXPECT_EQ(moved, outer);
  moved = std::move(moved.as_object()[0].value);
  EXPECT_EQ(moved, inner);
  Value copied = outer;
  copied = copied.as_object()[0].value;
  EXPECT_EQ(copied, inner);
  Value& same = copied;
  copied = same;
  EXPECT_EQ(copied, inner);
  copied = std::move(same);
  EXPECT_EQ(copied, inner);
}

TEST(Value, StringsOfEverySizeAroundWhereTheyLeaveTheValueSurviveCopiesMovesAndTrees) {
  // Inline up to the limit, then in a tree block, then (past a block's
  // share) from the heap.
  const std::size_t limit = Value::kInlineString;
  const std::size_t before = internal::tree_blocks_alive();
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, limit - 1, limit, limit + 1, std::size_t{200},
                                 std::size_t{8192}, std::size_t{8193}, std::size_t{70000}}) {
    SCOPED_TRACE(size);
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    const Value original = Value::string(text);
    EXPECT_EQ(original.as_string(), text);

    Value copy = original;
    EXPECT_EQ(copy, original);
    Value moved = std::move(copy);
    EXPECT_EQ(moved.as_string(), text);
    // The moved-from value is still a string, now empty.
    EXPECT_EQ(copy.kind(), Value::Kind::String);
    EXPECT_EQ(copy.as_string(), "");

    // Replaced by a string of another size, and back.
    moved = Value::string(std::string(limit + 7, 'z'));
    moved = original;
    EXPECT_EQ(moved.as_string(), text);

    // Read from text as a value and as a name, escaped and not, and written back.
    const std::string quoted = to_text(original);
    const std::string tree_text = "[" + quoted + ",{" + quoted + ":" + quoted + "},\"\\u00e9" + text + "\"]";
    auto tree = parse(tree_text);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->as_array()[0].as_string(), text);
    EXPECT_EQ(tree->as_array()[1].as_object()[0].name, text);
    EXPECT_EQ(tree->as_array()[1].as_object()[0].value.as_string(), text);
    EXPECT_EQ(tree->as_array()[2].as_string(), "\xC3\xA9" + text);
    EXPECT_EQ(parse(to_text(*tree)), tree);

    // Taken out of a tree that is dropped before it.
    Value kept = std::move(tree->as_array()[0]);
    tree->as_array().push_back(Value::string(text));
    tree = Value();
    EXPECT_EQ(kept.as_string(), text);
    EXPECT_NE(kept, Value::string(text + "!"));
  }
  // Every block of these strings went back, this thread's current one aside.
  EXPECT_LE(internal::tree_blocks_alive(), before + 1);
}

}  // namespace
}  // namespace florn::json
