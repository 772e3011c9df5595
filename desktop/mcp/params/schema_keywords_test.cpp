/*
 * Checks the keyword helpers by comparing the JSON text of a form after a call with the text
 * expected. One table covers forms that gain a keyword and forms that must stay as they are, and a
 * second test follows boolean schemas through one or more descriptions.
 */
#include "mcp/params/schema_keywords.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

TEST(AddKeywordForType, WritesOnlyWhereTheTypeAppliesAndNumberReachesInteger) {
  struct Case {
    const char* schema;
    const char* type;
    const char* keyword;
    std::uint64_t value;
    const char* result;
  };
  // The first two cases show an existing minimum of 0 replaced by 16, and a new maximum added
  // beside the old minimum. A "type" nested in oneOf does not count, so that form stays unchanged,
  // and a bound meant for "integer" does not reach "number".
  const Case cases[] = {
      {R"({"format": "uint32", "minimum": 0, "type": "integer"})", "number", "minimum", 16,
       R"({"format":"uint32","minimum":16,"type":"integer"})"},
      {R"({"format": "uint32", "minimum": 0, "type": "integer"})", "number", "maximum", 8192,
       R"({"format":"uint32","maximum":8192,"minimum":0,"type":"integer"})"},
      {R"({"type": ["integer", "null"]})", "number", "minimum", 1, R"({"minimum":1,"type":["integer","null"]})"},
      {R"({"oneOf": [{"type": "number"}]})", "number", "minimum", 1, R"({"oneOf":[{"type":"number"}]})"},
      {R"({})", "number", "minimum", 1, R"({})"},
      {R"({"type": "number"})", "integer", "minimum", 1, R"({"type":"number"})"},
      {R"({"items": {}, "type": "array"})", "string", "minLength", 1, R"({"items":{},"type":"array"})"},
      {R"({"items": {}, "type": "array"})", "array", "minItems", 1, R"({"items":{},"minItems":1,"type":"array"})"},
      {R"({"type": "string"})", "string", "maxLength", 1024, R"({"maxLength":1024,"type":"string"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.schema) + " " + c.keyword);
    json::Value schema = json_of(c.schema);
    add_keyword_for_type(schema, c.type, c.keyword, json::Value::unsigned_integer(c.value));
    EXPECT_EQ(text_of(schema), c.result);
  }
}

TEST(SetDescription, MakesTheSchemaAnObjectAndReplacesAnEarlierText) {
  json::Value accepting = json::Value::boolean(true);
  set_description(accepting, "first");
  EXPECT_EQ(text_of(accepting), R"({"description":"first"})");
  // The "not" member has to survive both calls: without it the schema would accept every value
  // once it had a description.
  json::Value refusing = json::Value::boolean(false);
  set_description(refusing, "first");
  EXPECT_EQ(text_of(refusing), R"({"description":"first","not":{}})");
  set_description(refusing, "second");
  EXPECT_EQ(text_of(refusing), R"({"description":"second","not":{}})");
}

}  // namespace
}  // namespace florn::mcp::params
