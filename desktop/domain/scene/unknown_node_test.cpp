/*
 * Checks which stored sizes are read as they are and which fall back to 0 by 0.
 */
#include "domain/scene/unknown_node.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

using json::Value;

// Builds a payload object with a single member, so a case can vary the member's name as well as
// its value.
UnknownNode with_member(std::string name, Value value) {
  return UnknownNode{"widget", Value::object({{std::move(name), std::move(value)}})};
}

TEST(UnknownNode, StoredSizeReadsTwoUsableNumbers) {
  // Mixes an integer with a floating number; 20.5 is exact as a float, so comparing for equality
  // is sound.
  const UnknownNode sized = with_member("size", Value::array({Value::integer(10), Value::floating(20.5)}));
  EXPECT_EQ(sized.stored_size(), (base::Vec2{10.0F, 20.5F}));
  // Negative zero is not below zero and compares equal to 0.
  const UnknownNode zero = with_member("size", Value::array({Value::floating(-0.0), Value::unsigned_integer(0)}));
  EXPECT_EQ(zero.stored_size(), (base::Vec2{0.0F, 0.0F}));
}

TEST(UnknownNode, StoredSizeIsZeroForAnyOtherSize) {
  struct Case {
    std::string name;
    UnknownNode node;
  };
  // The cases fail at different steps: the lookup of the member, its kind, its length, the kind of
  // an element, or the range after conversion to float. "absent" holds two good numbers under
  // another name.
  const std::vector<Case> cases = {
      {"negative", with_member("size", Value::array({Value::integer(10), Value::integer(-1)}))},
      {"one element", with_member("size", Value::array({Value::integer(10)}))},
      {"three elements",
       with_member("size", Value::array({Value::integer(10), Value::integer(20), Value::integer(30)}))},
      {"a string", with_member("size", Value::string("big"))},
      {"a string element", with_member("size", Value::array({Value::integer(10), Value::string("20")}))},
      {"beyond f32", with_member("size", Value::array({Value::floating(1e300), Value::integer(1)}))},
      {"absent", with_member("width", Value::array({Value::integer(10), Value::integer(20)}))},
      {"payload not an object", UnknownNode{"widget", Value::array({Value::integer(10), Value::integer(20)})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node.stored_size(), (base::Vec2{0.0F, 0.0F}));
  }
}

}  // namespace
}  // namespace florn::domain
