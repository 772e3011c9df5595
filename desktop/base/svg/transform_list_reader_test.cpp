/*
 * Checks the items a transform list yields and the messages for malformed ones, positions
 * included.
 */
#include "base/svg/transform_list_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base::svg {
namespace FLORN_UNIT {

using Kind = TransformItem::Kind;

TEST(ReadTransformList, ItemsInOrderWithDefaults) {
  // Separators between items vary on purpose: a comma, nothing at all, and spaces. Five transforms
  // give seven items, because the rotation about (5, 6) expands to three.
  const auto items = read_transform_list(" translate(10) ,scale(2)rotate(30 5 6) skewX(1) matrix(1,2,3,4,5,6)");
  ASSERT_TRUE(items.has_value()) << items.error().message();
  const std::vector<TransformItem> expected = {
      {Kind::Translate, {10, 0}}, {Kind::Scale, {2, 2}},   {Kind::Translate, {5, 6}},
      {Kind::Rotate, {30}},       {Kind::Translate, {-5, -6}}, {Kind::SkewX, {1}},
      {Kind::Matrix, {1, 2, 3, 4, 5, 6}},
  };
  EXPECT_EQ(*items, expected);
  EXPECT_EQ(read_transform_list("").value(), std::vector<TransformItem>{});
}

TEST(ReadTransformList, Refusals) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Too many values are reported at the first surplus one, the "3" at position 15; too few at the
  // closing bracket, position 13 in the matrix row.
  const std::vector<Case> cases = {
      {"spin(3)", "invalid transform at position 1"},
      {"translate(1 2 3)", "unexpected data at position 15"},
      {"matrix(1 2 3)", "unexpected data at position 13"},
      {"scale(2", "unexpected end of data"},
      {"rotate 5", "unexpected data at position 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto items = read_transform_list(c.text);
    ASSERT_FALSE(items.has_value());
    EXPECT_EQ(items.error().message(), c.message);
  }
}

}  // namespace
}  // namespace florn::base::svg
