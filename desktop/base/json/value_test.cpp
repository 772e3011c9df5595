#include "base/json/value.hpp"

#include <limits>

#include <gtest/gtest.h>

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
  for (const Value::Member& member : object.as_object()) names.push_back(member.name);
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

}  // namespace
}  // namespace florn::json
