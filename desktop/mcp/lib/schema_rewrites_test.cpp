/*
 * Checks the two schema rewrites by parsing a JSON text, applying one rewrite and comparing the
 * serialised result with an expected text. The comparison is exact, so the expected texts are
 * compact and list their keys in alphabetical order. Inputs that break the preconditions are
 * tested apart, as they throw instead of giving a result.
 */
#include "mcp/lib/schema_rewrites.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

struct Case {
  const char* schema;
  const char* rewritten;
};

TEST(AnyOfToOneOf, MovesTheAlternativesAndReplacesAnEarlierOneOf) {
  const Case cases[] = {
      {R"({"anyOf": [{"type": "string"}, {"type": "null"}]})", R"({"oneOf":[{"type":"string"},{"type":"null"}]})"},
      {R"({"type": "string"})", R"({"type":"string"})"},
      {R"({"anyOf": [{"const": "a"}], "oneOf": [{"const": "c"}]})", R"({"oneOf":[{"const":"a"}]})"},
      {R"({"anyOf": 5, "description": "d"})", R"({"description":"d","oneOf":5})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    json::Value schema = json_of(c.schema);
    any_of_to_one_of(schema);
    EXPECT_EQ(text_of(schema), c.rewritten);
  }
}

TEST(EnumToConst, KeepsTheFirstValueOfAnEnumeration) {
  // The second case loses "b", as only the first element survives, and the last one shows an
  // existing "const" being replaced by the new value.
  const Case cases[] = {
      {R"({"enum": ["scene"], "type": "string"})", R"({"const":"scene","type":"string"})"},
      {R"({"enum": ["a", "b"]})", R"({"const":"a"})"},
      {R"({"enum": "x", "type": "string"})", R"({"type":"string"})"},
      {R"({"type": "string"})", R"({"type":"string"})"},
      {R"({"const": "old", "enum": ["new"]})", R"({"const":"new"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    json::Value schema = json_of(c.schema);
    enum_to_const(schema);
    EXPECT_EQ(text_of(schema), c.rewritten);
  }
}

TEST(SchemaRewrites, BrokenPreconditionsAreProgrammingFaults) {
  // A bare true is a valid JSON Schema, but it is not an object, so both rewrites must throw.
  json::Value boolean = json::Value::boolean(true);
  EXPECT_THROW(any_of_to_one_of(boolean), std::logic_error);
  EXPECT_THROW(enum_to_const(boolean), std::logic_error);
  // This value passes the object check, so the throw comes from the empty array.
  json::Value empty = json_of(R"({"enum": []})");
  EXPECT_THROW(enum_to_const(empty), std::logic_error);
}

}  // namespace
}  // namespace florn::mcp
