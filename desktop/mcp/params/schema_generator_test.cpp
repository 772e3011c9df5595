/*
 * Holds published input schemas to exact JSON text, from whole shared records down to single
 * member forms, and tests pruning and finishing on schemas written by hand. The expected text is
 * compact, with object members in byte order of their names, so a changed wording, bound or member
 * shows up as a difference. The sample types come from the testing headers, while Loop, declared
 * here, reaches itself during production. Each test produces its own schemas, so the tests need no
 * particular order.
 */
#include "mcp/params/schema_generator.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "mcp/params/shared_records.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/schema_samples.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// Stands first in the expected roots because '$' (0x24) sorts before the letters. It has no
// braces, so that a case can join it to the root's other members.
const std::string kMeta = R"("$schema":"https://json-schema.org/draft/2020-12/schema")";
// The full form of a handle with no further keywords. It has to equal what Handle::json_schema
// writes, so a new handle pattern must be entered here and in kHandleMembers as well.
const std::string kHandle = R"({"pattern":"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$","type":"string"})";
// The same members without braces, for a form that has more keywords: a description goes in front
// of them, since "description" sorts before "pattern".
const std::string kHandleMembers =
    R"("pattern":"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$","type":"string")";

TEST(InputSchemaFor, SharedRecordsPublishTheirFixedForms) {
  struct Case {
    const char* tool;
    std::shared_ptr<const json::Value> schema;
    std::string text;
  };
  // The case without arguments still has "properties":{} because finishing puts that member at the
  // root. "required" is missing where all members are optional, since an empty list is pruned. The
  // frame of screenshot is written out in place, with no reference to a named schema.
  const Case cases[] = {
      {"get_state", input_schema_for<Empty>(),
       "{" + kMeta + R"(,"additionalProperties":false,"properties":{},"type":"object"})"},
      {"get_nodes", input_schema_for<Nodes>(),
       "{" + kMeta + R"(,"additionalProperties":false,"properties":{"under":{"description":"List this node and its descendants instead of the scene.",)" +
           kHandleMembers + R"(}},"type":"object"})"},
      {"select_nodes", input_schema_for<Select>(),
       "{" + kMeta +
           R"(,"additionalProperties":false,"properties":{"nodes":{"description":"Handles from get_nodes, in the order they should be selected.","items":)" +
           kHandle + R"(,"maxItems":1024,"minItems":1,"type":"array"}},"required":["nodes"],"type":"object"})"},
      {"activate_scene", input_schema_for<Activate>(),
       "{" + kMeta +
           R"(,"additionalProperties":false,"properties":{"index":{"description":"Index into list_scenes, counting from zero.","maximum":9007199254740991,"minimum":0,"type":"integer"}},"required":["index"],"type":"object"})"},
      {"screenshot", input_schema_for<Screenshot>(),
       "{" + kMeta + R"(,"additionalProperties":false,"properties":{"frame":{"additionalProperties":false,"properties":{"node":)" +
           kHandle + R"(,"scene":)" + kHandle +
           R"(},"type":"object"},"maxWidth":{"description":"Viewport capture width limit; with frame, long-edge size (default 512, maximum 1024).","maximum":8192,"minimum":16,"type":"integer"}},"type":"object"})"},
      {"create_note", input_schema_for<testing::NoteSample>(),
       "{" + kMeta + R"(,"additionalProperties":false,"properties":{"kind":{"enum":["prompt","context"],"type":"string"},"parent":{"anyOf":[)" +
           kHandle +
           R"(,{"type":"null"}],"description":"Handle of the parent, or omit for the top level of the scene."},"text":{"maxLength":4096,"type":"string"},"x":{"maximum":1000000,"minimum":-1000000,"type":"number"},"y":{"maximum":1000000,"minimum":-1000000,"type":"number"}},"required":["kind","text","x","y"],"type":"object"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(text_of(*c.schema), c.text);
  }
}

TEST(InputSchemaFor, EveryKindOfValueTakesItsPublishedForm) {
  // Held for the whole test, because members below points into this value.
  const auto scalars = input_schema_for<testing::ScalarSample>();
  const json::Value& members = *scalars->find("properties");
  struct Case {
    const char* member;
    const char* form;
  };
  // In the root case the raw string holds the JSON escape \\d, which stands for a single backslash
  // in the pattern. The member called format survives pruning because its value is an object, not
  // a string. The empty case shows no "properties", since finishing adds that member at the root
  // alone.
  const Case scalar_cases[] = {
      {"ratio", R"({"default":0.382,"exclusiveMaximum":1,"exclusiveMinimum":0,"type":"number"})"},
      {"offset", R"({"default":0,"maximum":16,"minimum":-16,"type":"integer"})"},
      {"count", R"({"description":"How many copies to make.","maximum":8,"minimum":1,"type":"integer"})"},
      {"big", R"({"maximum":9007199254740991,"minimum":0,"type":"integer"})"},
      {"flag", R"({"default":false,"type":"boolean"})"},
      {"label", R"({"maxLength":64,"minLength":1,"type":"string"})"},
      {"root", R"({"description":"Opaque id from list_project_roots. Never a filesystem path.","maxLength":10,"pattern":"^[1-9]\\d*$","type":"string"})"},
      {"align", R"({"default":"left","enum":["left","center","right","justify"],"type":"string"})"},
      {"format", R"({"enum":["png","jpeg","webp","pdf"],"type":"string"})"},
      {"unit", R"({"const":"px","type":"string"})"},
      {"size", R"({"default":[1,1],"items":false,"maxItems":2,"minItems":2,"prefixItems":[{"type":"number"},{"type":"number"}],"type":"array"})"},
      {"modifiers", R"({"additionalProperties":false,"properties":{"alt":{"type":"boolean"},"shift":{"type":"boolean"}},"type":"object"})"},
      {"empty", R"({"additionalProperties":false,"type":"object"})"},
  };
  for (const Case& c : scalar_cases) {
    SCOPED_TRACE(c.member);
    // Stops the test at a missing member, since the next line dereferences the result.
    ASSERT_NE(members.find(c.member), nullptr);
    EXPECT_EQ(text_of(*members.find(c.member)), c.form);
  }
  // An array keeps its own order, so these names are not sorted as object members are. A default
  // does not by itself make a member optional: ratio has one and is listed, while offset has one
  // and is not.
  EXPECT_EQ(text_of(*scalars->find("required")), R"(["ratio","count","label","node","nodes"])");

  const auto unions = input_schema_for<testing::UnionSample>();
  const json::Value& union_members = *unions->find("properties");
  // shape is a nullable tagged union: the oneOf of its alternatives sits whole inside an anyOf,
  // beside null. In its rect alternative "required" reads kind, width, height while "properties"
  // is sorted, which shows the two orders apart.
  const Case union_cases[] = {
      {"clicks", R"({"anyOf":[{"const":1,"type":"number"},{"const":2,"type":"number"},{"const":3,"type":"number"}],"description":"How many clicks."})"},
      {"origin", R"({"anyOf":[{"const":"centre","type":"string"},{"additionalProperties":false,"properties":{"x":{"type":"number"},"y":{"type":"number"}},"required":["x","y"],"type":"object"}]})"},
      {"shape", R"({"anyOf":[{"oneOf":[{"additionalProperties":false,"properties":{"height":{"maximum":100000,"minimum":0,"type":"number"},"kind":{"const":"rect","type":"string"},"width":{"maximum":100000,"minimum":0,"type":"number"}},"required":["kind","width","height"],"type":"object"},{"additionalProperties":false,"properties":{"kind":{"const":"polygon","type":"string"},"sides":{"maximum":64,"minimum":3,"type":"integer"}},"required":["kind","sides"],"type":"object"}]},{"type":"null"}]})"},
  };
  for (const Case& c : union_cases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(text_of(*union_members.find(c.member)), c.form);
  }
  // A tagged union also keeps its oneOf as the element form of a list; the text of the
  // alternatives is not fixed here.
  EXPECT_NE(union_members.find("paints")->find("items")->find("oneOf"), nullptr);
}

// Whether a finished schema holds anything that no published form has.
void expect_clean(const json::Value& value, bool root) {
  // Arrays such as anyOf and prefixItems hold schemas too, and none of their elements is a root.
  if (value.kind() == json::Value::Kind::Array) {
    for (const json::Value& element : value.as_array()) expect_clean(element, false);
    return;
  }
  if (value.kind() != json::Value::Kind::Object) return;
  // Looks the names up in each object alike, be it a schema or a "properties" map, so a sample
  // with a parameter called title would fail here too.
  for (const char* banned : {"title", "$ref", "$defs", "definitions"}) EXPECT_EQ(value.find(banned), nullptr) << banned;
  // ScalarSample has a parameter called format whose form is an object, so a string value alone
  // counts as the keyword.
  if (const json::Value* format = value.find("format"); format != nullptr) {
    EXPECT_NE(format->kind(), json::Value::Kind::String);
  }
  if (const json::Value* required = value.find("required"); required != nullptr) {
    EXPECT_FALSE(required->as_array().empty());
  }
  // A nested "$schema" would mean that a finished schema had been put inside another one.
  if (!root) {
    EXPECT_EQ(value.find("$schema"), nullptr);
  }
  for (const json::Value::Member& member : value.as_object()) expect_clean(member.value, false);
}

TEST(InputSchemaFor, FinishedSchemasHoldNoTitleFormatReferenceOrEmptyRequired) {
  for (const auto& schema : {input_schema_for<Empty>(), input_schema_for<Nodes>(), input_schema_for<Select>(),
                             input_schema_for<Activate>(), input_schema_for<Screenshot>(),
                             input_schema_for<testing::NoteSample>(), input_schema_for<testing::ScalarSample>(),
                             input_schema_for<testing::UnionSample>()}) {
    // expect_clean does not report the path of a failing member, so the trace carries the whole
    // schema text.
    SCOPED_TRACE(text_of(*schema));
    expect_clean(*schema, true);
  }
}

TEST(InputSchemaFor, EachProductionGivesANewEqualValue) {
  // All three values stay alive to the end, so different addresses prove separate objects and not
  // a reused allocation.
  const auto first = input_schema_for<Screenshot>();
  const auto second = input_schema_for<Screenshot>();
  const auto third = input_schema_for<Screenshot>();
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(second.get(), third.get());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(*second, *third);
}

// Its description asks the generator for Loop's own form. The first request puts the id into
// pending_, json_schema makes a second request before the first has left, and enter finds the same
// id and throws.
struct Loop {
  static std::string_view schema_name() { return "Loop"; }
  static std::string_view schema_id() { return "florn::mcp::params::Loop"; }
  static json::Value json_schema(SchemaGenerator& generator) {
    return record_form({{"next", false, generator.subschema_for<Loop>()}});
  }
};

// Without that check the production would recurse without end. The generator is local to
// input_schema_for, so the id still pending at the throw goes away with it.
TEST(InputSchemaFor, ATypeReachingItselfIsAProgrammingFault) {
  EXPECT_THROW(input_schema_for<Loop>(), std::logic_error);
}

// Pruning goes by member name and does not ask what an object is for: the parameter called title
// is removed, and the literal under "default" becomes {}. For the other two names the value
// decides: "format" stays as an object or as 5, and "required" stays as 3 or as a filled list.
TEST(PruneSchema, RemovesTitlesStringFormatsAndEmptyRequiredAtEveryDepth) {
  json::Value schema = json_of(R"({
    "title": "T", "format": "double", "required": [],
    "properties": {"format": {"enum": ["png"], "type": "string"}, "title": {"type": "string"},
                   "size": {"format": "uint32", "required": ["a"], "type": "integer"}},
    "items": [{"format": 5, "title": "x"}, {"required": 3}],
    "default": {"title": "literal", "format": "kept?"}
  })");
  prune_schema(schema);
  EXPECT_EQ(text_of(schema),
            R"({"default":{},"items":[{"format":5},{"required":3}],"properties":{"format":{"enum":["png"],"type":"string"},"size":{"required":["a"],"type":"integer"}}})");
}

// A false root first becomes {"not":{}} and then gains "$schema" and "properties", so it still
// refuses every value. In the second root the old "$schema" is replaced and the title pruned.
TEST(FinishInputSchema, BooleanRootsBecomeObjects) {
  EXPECT_EQ(text_of(*finish_input_schema(json::Value::boolean(false))),
            "{" + kMeta + R"(,"not":{},"properties":{}})");
  EXPECT_EQ(text_of(*finish_input_schema(json_of(R"({"$schema": "old", "title": "X"})"))),
            "{" + kMeta + R"(,"properties":{}})");
}

}  // namespace
}  // namespace florn::mcp::params
