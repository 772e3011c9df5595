#include "base/text/describe_record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// An identity that names itself, as the scene's ids do.
struct Tag {
  int n = 0;
  std::string debug() const { return "Tag(" + std::to_string(n) + ")"; }
};

struct Inner {
  float x = 0.0F;
  std::optional<std::uint32_t> count;
};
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
  return Outer{"a\"b", Tag{7}, {Inner{1.0F, std::nullopt}, Inner{1e-5F, 3}}, {640, 480}, true, -2};
}

TEST(DescribeRecord, NamesEveryMemberOnceInDeclaredOrder) {
  EXPECT_EQ(description_of(sample()),
            R"(Outer { label: "a\"b", tag: Tag(7), items: [Inner { x: 1.0, count: None }, )"
            R"(Inner { x: 1e-5, count: Some(3) }], size: (640, 480), on: true, offset: -2 })");
  EXPECT_EQ(description_of(Outer{}), R"(Outer { label: "", tag: Tag(0), items: [], size: (0, 0), on: false, offset: 0 })");
}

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

}  // namespace FLORN_UNIT
}  // namespace florn::base
