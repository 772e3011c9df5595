/*
 * Checks the variant test with pairs of schema and value, both written as JSON text and parsed for
 * each case. The groups follow the order in which the function decides: alternatives that say
 * nothing, then constants, then the type. Many cases fix how loose the test is, so making it
 * stricter breaks them.
 */
#include "mcp/session/schema_variant_matches.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session {
namespace FLORN_UNIT {

using testing::json_of;

// A constant on the alternative itself is not read, so {"const": 2, "type": "number"} fits 7.5.
// "integer" takes 2.5 as well, because only the kind of number is asked for.
TEST(SchemaVariantMatches, ConstantMembersKindsAndTheRest) {
  struct Case {
    const char* alternative;
    const char* value;
    bool fits;
  };
  const Case cases[] = {
      // Not an object, or empty: fits everything.
      {"true", "5", true},
      {"{}", "null", true},
      // Constant members decide for objects; the type plays no part.
      {R"({"properties": {"type": {"const": "solid"}}, "type": "object"})", R"({"type": "solid", "x": 1})", true},
      {R"({"properties": {"type": {"const": "solid"}}})", R"({"type": "image"})", false},
      {R"({"properties": {"type": {"const": "solid"}}})", R"({})", false},
      {R"({"properties": {"type": {"const": "solid"}}})", R"(["solid"])", false},
      {R"({"properties": {"n": {"const": 1}}})", R"({"n": 1.0})", false},
      {R"({"properties": {"n": {"const": 1}}})", R"({"n": 1})", true},
      {R"({"properties": {"x": {"type": "number"}}, "type": "string"})", R"({})", true},
      // Without properties the type decides.
      {R"({"type": "null"})", "null", true},
      {R"({"type": "null"})", "0", false},
      {R"({"type": "boolean"})", "false", true},
      {R"({"type": "string"})", "5", false},
      {R"({"type": "array"})", "[]", true},
      {R"({"const": 2, "type": "number"})", "7.5", true},
      {R"({"type": "integer"})", "2.5", true},
      {R"({"type": "integer"})", R"("2")", false},
      {R"({"type": "object"})", "[]", true},
      {R"({"type": ["string", "null"]})", "5", true},
      {R"({"pattern": "x"})", "5", true},
      {R"({"oneOf": [{"properties": {"kind": {"const": "rect"}}}]})", "null", true},
  };
  for (const Case& c : cases) {
    // Both texts are in the trace because the same alternative is tried with several values.
    SCOPED_TRACE(std::string(c.alternative) + " / " + c.value);
    EXPECT_EQ(schema_variant_matches(json_of(c.alternative), json_of(c.value)), c.fits);
  }
}

}  // namespace
}  // namespace florn::mcp::session
