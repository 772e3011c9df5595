#include "mcp/params/enum_options.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

const char* kSchema = R"({
  "properties": {
    "align": {"enum": ["left", "center", "right", "justify"], "type": "string"},
    "count": {"enum": [2, 4, 8]},
    "empty": {"enum": []},
    "modes": {"items": {"enum": ["a", "b"], "type": "string"}, "type": "array"},
    "pair": {"items": false, "prefixItems": [{"enum": ["x"]}, {"enum": ["y"]}], "type": "array"},
    "paint": {"oneOf": [
      {"properties": {"fit": {"enum": ["fill", "fit"]}, "type": {"const": "image"}}, "type": "object"},
      {"properties": {"blend": {"enum": ["normal"]}, "type": {"const": "solid"}}, "type": "object"}]}
  },
  "required": ["align"],
  "type": "object"
})";

struct Case {
  const char* arguments;
  Messages before;
  Messages after;
};

TEST(ListEnumOptions, RewritesTheFirstLineAtTheValuesPath) {
  const std::string kAlign = R"(  align: Invalid option: expected one of "left"|"center"|"right"|"justify")";
  const Case cases[] = {
      {R"({"align": "middle"})", {"  align: Invalid option: expected one of x"}, {kAlign}},
      // A missing required member's line is rewritten too.
      {"{}", {"  align: Invalid input: expected string, received undefined"}, {kAlign}},
      // A value inside the enumeration keeps its other lines.
      {R"({"align": "left"})", {"  align: some other problem"}, {"  align: some other problem"}},
      // No line at the path: nothing changes; only the first of two changes.
      {R"({"align": "middle"})", {"  other: x"}, {"  other: x"}},
      {R"({"align": "middle"})", {"  align: one", "  align: two"}, {kAlign, "  align: two"}},
      {R"({"align": "left", "count": 3})", {"  count: x"}, {"  count: Invalid option: expected one of 2|4|8"}},
      {R"({"align": "left", "count": 2.0})", {"  count: x"}, {"  count: Invalid option: expected one of 2|4|8"}},
      {R"({"align": "left", "empty": 1})", {"  empty: x"}, {"  empty: Invalid option: expected one of "}},
      // List elements: the element's line, never the list's.
      {R"({"align": "left", "modes": ["a", "c"]})", {"  modes: x", "  modes.1: x"},
       {"  modes: x", R"(  modes.1: Invalid option: expected one of "a"|"b")"}},
      {R"({"align": "left", "pair": ["x", "z"]})", {"  pair.1: x"}, {R"(  pair.1: Invalid option: expected one of "y")"}},
      // Through the alternative that fits; none when no alternative fits.
      {R"({"align": "left", "paint": {"type": "image", "fit": "crop"}})", {"  paint.fit: x"},
       {R"(  paint.fit: Invalid option: expected one of "fill"|"fit")"}},
      {R"({"align": "left", "paint": {"type": "video", "fit": "crop"}})", {"  paint.fit: x"}, {"  paint.fit: x"}},
      // A line whose path merely begins with the member's is not its line.
      {R"({"align": "middle"})", {"  alignment: x"}, {"  alignment: x"}},
  };
  const json::Value schema = json_of(kSchema);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Messages lines = c.before;
    const json::Value arguments = json_of(c.arguments);
    list_enum_options(schema, &arguments, "", lines);
    EXPECT_EQ(lines, c.after);
  }
}

}  // namespace
}  // namespace florn::mcp::params
