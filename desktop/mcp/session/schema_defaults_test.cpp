/*
 * Runs the defaults walk on small schemas and compares the whole resulting text, so a member added
 * by mistake fails a case as surely as a missing one. The table covers gaps, nesting,
 * alternatives, arrays and references. A second test pins the generated schema of the click count,
 * which is built from alternatives.
 */
#include "mcp/session/schema_defaults.hpp"

#include <gtest/gtest.h>

#include "mcp/interaction/click_count.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

TEST(SchemaDefaults, FillsOnlyWhatTheSchemaDescribesAndTheArgumentsLack) {
  const std::string gap = R"({"properties":{"gap":{"default":0}}})";
  // The outer default says wrap is true and the inner one says false. Since the outer default is
  // put in first, the inner one finds wrap present, and only gap is added.
  const std::string nested =
      R"({"properties":{"layout":{"default":{"wrap":true},"properties":{"gap":{"default":4},"wrap":{"default":false}}}}})";
  // Each variant has a different default, so the member that appears shows which variant was
  // chosen.
  const std::string one_of =
      R"({"properties":{"paint":{"oneOf":[)"
      R"({"properties":{"type":{"const":"solid"},"alpha":{"default":1}}},)"
      R"({"properties":{"type":{"const":"image"},"fit":{"default":"fill"}}}]}}})";
  const std::string const_one = R"({"anyOf":[{"properties":{"n":{"const":1},"a":{"default":"x"}}}]})";
  // Elements 0 and 1 take the two prefix schemas; elements 2 and 3 fall through to "items".
  const std::string items = R"({"prefixItems":[{"properties":{"a":{"default":1}}},{"properties":{"b":{"default":2}}}],)"
                            R"("items":{"properties":{"c":{"default":3}}}})";
  const std::string ref = R"({"properties":{"fill":{"$ref":"#/$defs/Fill"}},"$defs":{"Fill":{"properties":{"a":{"default":1}}}}})";
  struct Case {
    std::string name, schema, value, expected;
  };
  const Case cases[] = {
      {"absent gap filled", gap, "{}", R"({"gap":0})"},
      {"given gap kept", gap, R"({"gap":8})", R"({"gap":8})"},
      {"nested default completed", nested, "{}", R"({"layout":{"gap":4,"wrap":true}})"},
      {"null stays null", nested, R"({"layout":null})", R"({"layout":null})"},
      {"second variant by its constant", one_of, R"({"paint":{"type":"image"}})",
       R"({"paint":{"fit":"fill","type":"image"}})"},
      {"no variant matches", one_of, R"({"paint":{"type":"mesh"}})", R"({"paint":{"type":"mesh"}})"},
      {"constant 1 is not 1.0", const_one, R"({"n":1.0})", R"({"n":1.0})"},
      {"constant 1 matches 1", const_one, R"({"n":1})", R"({"a":"x","n":1})"},
      {"prefix items then items", items, "[{},{},{},{}]", R"([{"a":1},{"b":2},{"c":3},{"c":3}])"},
      {"references are not followed", ref, R"({"fill":{}})", R"({"fill":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::Value value = json_of(c.value);
    defaults(json_of(c.schema), value);
    EXPECT_EQ(text_of(value), c.expected);
  }
}

// Here "const" stands on the alternative itself and not under "properties", so
// schema_variant_matches would judge these by "type" alone and any number would fit the first.
TEST(SchemaDefaults, ClickCountSchemaIsThreeIntegerConstants) {
  params::SchemaGenerator generator;
  EXPECT_EQ(text_of(interaction::ClickCount::json_schema(generator)),
            R"({"anyOf":[{"const":1,"type":"number"},{"const":2,"type":"number"},{"const":3,"type":"number"}]})");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session
