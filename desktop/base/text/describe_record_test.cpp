/*
 * Describes small records built with the macros and compares the whole text, so that a missing,
 * renamed or reordered member fails as surely as a wrong value. The types are built up from the
 * inside: each payload or member record gets its `describe` before the type that contains it.
 */
#include "base/text/describe_record.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// An identity that names itself, as the scene's ids do.
struct Tag {
  int n = 0;
  // `Tag` has no `describe`, so this method alone selects the overload that splits the text at its
  // brackets.
  std::string debug() const { return "Tag(" + std::to_string(n) + ")"; }
};

struct Inner {
  float x = 0.0F;
  std::optional<std::uint32_t> count;
};
// Stands before `Outer`, whose items need it.
FLORN_DESCRIBE_RECORD(Inner, x, count)

struct Outer {
  std::string label;
  Tag tag;
  std::vector<Inner> items;
  std::pair<std::uint32_t, std::uint32_t> size;
  bool on = false;
  std::int64_t offset = 0;
};
FLORN_DESCRIBE_RECORD(Outer, label, tag, items, size, on, offset)

Outer sample() {
  // Picks values with a spelling worth checking: a quote to escape, an empty and a filled
  // optional, a float that needs an exponent and a negative integer.
  return Outer{"a\"b", Tag{7}, {Inner{1.0F, std::nullopt}, Inner{1e-5F, 3}}, {640, 480}, true, -2};
}

TEST(DescribeRecord, NamesEveryMemberOnceInDeclaredOrder) {
  EXPECT_EQ(description_of(sample()),
            R"(Outer { label: "a\"b", tag: Tag(7), items: [Inner { x: 1.0, count: None }, )"
            R"(Inner { x: 1e-5, count: Some(3) }], size: (640, 480), on: true, offset: -2 })");
  EXPECT_EQ(description_of(Outer{}), R"(Outer { label: "", tag: Tag(0), items: [], size: (0, 0), on: false, offset: 0 })");
}

// The eight spaces are four for the list and four for the record. Negative zero must keep its
// sign.
TEST(DescribeRecord, ARecordInAListIsIndentedEightSpacesWhenExpanded) {
  EXPECT_EQ(description_of(std::vector<Inner>{Inner{-0.0F, 1}}, DescriptionLayout::Expanded),
            "[\n"
            "    Inner {\n"
            "        x: -0.0,\n"
            "        count: Some(\n"
            "            1,\n"
            "        ),\n"
            "    },\n"
            "]");
}

enum class Side : std::uint8_t { Top, Bottom };
// Names are matched by position, so they must follow the order of the enumerators.
FLORN_DESCRIBE_ENUM(Side, "Top", "Bottom")

struct Blank {};
FLORN_DESCRIBE_EMPTY(Blank, "Blank")

// A tagged record whose C++ form holds its variant in a member.
struct Shape {
  struct Dot {};
  struct Box {
    std::array<float, 2> size{};
    Side side = Side::Top;
  };
  // A default `Shape` holds its first alternative, `Dot`.
  std::variant<Dot, Box> kind;
};
FLORN_DESCRIBE_EMPTY(Shape::Dot, "Dot")
FLORN_DESCRIBE_RECORD_AS(Shape::Box, "Box", size, side)
FLORN_DESCRIBE_VARIANT(Shape, kind)

// More members than a short macro chain takes.
struct Wide {
  int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, j = 10;
  Shared<Blank> blank;
  std::map<std::string, Shape> shapes;
  std::shared_ptr<const Inner> missing;
};
// Thirteen members, so the chain starts at link 13.
FLORN_DESCRIBE_RECORD(Wide, a, b, c, d, e, f, g, h, i, j, blank, shapes, missing)

TEST(DescribeRecord, VariantsEnumerationsMapsAndSharedValuesTakeTheDerivedForm) {
  Wide wide;
  // "b" is given first, yet the expected text has "a" first, in key order.
  wide.shapes = {{"b", Shape{Shape::Box{{1.0F, 2.5F}, Side::Bottom}}}, {"a", Shape{}}};
  EXPECT_EQ(description_of(wide),
            R"(Wide { a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9, j: 10, blank: Blank, )"
            R"(shapes: [("a", Dot), ("b", Box { size: [1.0, 2.5], side: Bottom })], missing: None })");
  // Two names exist, so 7 is out of range.
  EXPECT_EQ(description_of(static_cast<Side>(7)), "?");
  EXPECT_EQ(description_of(Shape{Shape::Box{}}, DescriptionLayout::Expanded),
            "Box {\n    size: [\n        0.0,\n        0.0,\n    ],\n    side: Top,\n}");
}

TEST(DescribeRecord, AnIdIsAPositionalFormInBothLayouts) {
  EXPECT_EQ(description_of(Tag{7}), "Tag(7)");
  // The id is indented within the tag, just as the tag is within "Some".
  EXPECT_EQ(description_of(std::optional<Tag>(Tag{7}), DescriptionLayout::Expanded),
            "Some(\n    Tag(\n        7,\n    ),\n)");
}

}  // namespace FLORN_UNIT
}  // namespace florn::base
