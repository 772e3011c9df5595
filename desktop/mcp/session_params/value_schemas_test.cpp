// The published forms of the nested argument values: each type's fragment
// as a client reads it inside a tool's input schema, checked against the
// worked examples, and the batch union's shape as a whole.

#include <gtest/gtest.h>

#include <string>

#include "mcp/assets/icon_arguments.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/nodes/node_strokes.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/session_params/batch_edits.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/property_records.hpp"
#include "mcp/session_params/stroke_arguments.hpp"
#include "mcp/session_params/structure_records.hpp"
#include "mcp/session_params/text_arguments.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// T's fragment as published: pruned of titles and string formats.
template <typename T>
json::Value published() {
  // A fresh generator per call keeps one type's generation from reusing this object's state in the
  // next.
  params::SchemaGenerator generator;
  json::Value form = generator.subschema_for<T>();
  // Prunes in place. The exact comparisons below rely on it, because a leftover title or format
  // member would change the text.
  params::prune_schema(form);
  return form;
}

// Also used inside expected strings, where a larger form is spelled out of the fragment of a type
// it contains.
template <typename T>
std::string published_text() {
  return text_of(published<T>());
}

// Counts by searching again one character after each hit, so overlapping hits count too: "aa"
// occurs twice in "aaa". The quoted words searched for here cannot overlap themselves.
std::size_t occurrences(const std::string& text, std::string_view word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// Five groups of hex digits in either letter case, 36 characters with the hyphens. The anchors at
// both ends rule out text around the handle.
const std::string kHandleForm =
    R"({"pattern":"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$","type":"string"})";

// Compares whole texts, so spelling and order both count. Object members appear in alphabetical
// order, while "required" keeps an order of its own: setNodeLocked lists kind, locked, node under
// "properties" but kind, node, locked under "required".
TEST(ValueSchemas, WorkedExamples) {
  struct Case {
    std::string name;
    std::string published;
    std::string expected;
  };
  // A member with a default stays out of "required": layer blur gives enabled the default true and
  // requires just kind and radius. A fixed-length array needs three keywords together: with four
  // radii, minItems refuses three numbers, while maxItems and "items":false refuse a fifth.
  const Case cases[] = {
      {"setNodeLocked", published_text<ApplyEditsEditsItemV10>(),
       R"({"additionalProperties":false,"properties":{"kind":{"const":"setNodeLocked","type":"string"},)"
       R"("locked":{"type":"boolean"},"node":)" + kHandleForm +
           R"(},"required":["kind","node","locked"],"type":"object"})"},
      {"layer blur", published_text<CreateStyleValueV2EffectsItemV0>(),
       R"({"additionalProperties":false,"properties":{"enabled":{"default":true,"type":"boolean"},)"
       R"("kind":{"const":"layer blur","type":"string"},"radius":{"maximum":256,"minimum":0,"type":"number"}},)"
       R"("required":["kind","radius"],"type":"object"})"},
      {"multiple line height", published_text<SetTextStyleStyleLineHeightV1>(),
       R"({"additionalProperties":false,"properties":{"kind":{"const":"multiple","type":"string"},)"
       R"("value":{"maximum":100,"minimum":0,"type":"number"}},"required":["kind","value"],"type":"object"})"},
      {"four radii", published_text<ApplyEditsEditsItemV16RadiusV1>(),
       R"({"items":false,"maxItems":4,"minItems":4,"prefixItems":[)"
       R"({"maximum":1000000,"minimum":0,"type":"number"},{"maximum":1000000,"minimum":0,"type":"number"},)"
       R"({"maximum":1000000,"minimum":0,"type":"number"},{"maximum":1000000,"minimum":0,"type":"number"}],)"
       R"("type":"array"})"},
      {"radius", published_text<ApplyEditsEditsItemV16Radius>(),
       R"({"anyOf":[{"maximum":1000000,"minimum":0,"type":"number"},)" +
           published_text<ApplyEditsEditsItemV16RadiusV1>() + "]}"},
      {"parent", published_text<ApplyEditsEditsItemV0Parent>(),
       R"({"anyOf":[)" + kHandleForm +
           R"(,{"type":"null"}],"description":"Handle of the parent, or omit for the top level of the scene."})"},
      {"colour", published_text<ApplyEditsEditsItemV13ColorsItem>(),
       R"({"additionalProperties":false,"properties":{"alpha":{"default":1,"maximum":1,"minimum":0,"type":"number"},)"
       R"("blue":{"maximum":1,"minimum":0,"type":"number"},"green":{"maximum":1,"minimum":0,"type":"number"},)"
       R"("red":{"maximum":1,"minimum":0,"type":"number"}},"required":["red","green","blue"],"type":"object"})"},
      {"sizing min", published_text<SetSizingSizingWidthMin>(),
       R"({"anyOf":[{"maximum":1000000,"minimum":0,"type":"number"},{"type":"null"}],)"
       R"("description":"A floor the resolved size may not go under. Omit for none."})"},
  };
  // EXPECT lets the loop go on after a failing row, and the name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(c.published, c.expected) << c.name;
}

TEST(ValueSchemas, BatchUnionShape) {
  const json::Value form = published<ApplyEditsEditsItem>();
  // The union publishes "oneOf" and nothing beside it, so a description or default added at this
  // level fails here.
  ASSERT_EQ(form.as_object().size(), 1u);
  const json::Value* one_of = form.find("oneOf");
  ASSERT_NE(one_of, nullptr);
  // An ASSERT, because the loop and the fixed indexes below (up to 13) would otherwise read past
  // the end of a shorter list.
  ASSERT_EQ(one_of->as_array().size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    const json::Value& alternative = one_of->as_array()[i];
    EXPECT_EQ(text_of(*alternative.find("additionalProperties")), "false");
    const json::Value* kind = alternative.find("properties")->find("kind");
    // Alternative i has to carry the i-th word of kBatchKinds, so reordering the union without the
    // table, or the table without the union, fails here.
    EXPECT_EQ(text_of(*kind), R"({"const":")" + std::string(kBatchKinds[i]) + R"(","type":"string"})");
  }
  const std::string text = text_of(form);
  // Searching with the quotation marks matches whole JSON names and not the same word within a
  // description. The absence of "$ref" and "$defs" means nested types are written out in place,
  // which the counts below depend on.
  for (std::string_view absent : {"\"title\"", "\"format\"", "\"$ref\"", "\"$defs\""}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  // "anyOf" only in the five parents and the one radius.
  EXPECT_EQ(occurrences(text, "\"anyOf\""), 6u);
  EXPECT_EQ(occurrences(text, "\"oneOf\""), 2u);  // the batch and the paint union

  // The members' bounds, defaults and descriptions.
  const json::Value& create_frame = one_of->as_array()[2];
  // The default is the empty string and there is no minLength, so an unnamed frame is a valid
  // argument.
  EXPECT_EQ(text_of(*create_frame.find("properties")->find("name")),
            R"({"default":"","maxLength":256,"type":"string"})");
  // A position may be negative and both limits are themselves allowed. No default is published for
  // it.
  EXPECT_EQ(text_of(*create_frame.find("properties")->find("x")),
            R"({"maximum":1000000,"minimum":-1000000,"type":"number"})");
  // The maximum is 2^53 - 1, the end of the range in which a double represents each integer
  // exactly.
  EXPECT_EQ(text_of(*one_of->as_array()[4].find("properties")->find("index")),
            R"({"default":0,"maximum":9007199254740991,"minimum":0,"type":"integer"})");
  // Both ends are open: 179.5 fits, while 180 and -180 do not.
  EXPECT_EQ(text_of(*one_of->as_array()[7].find("properties")->find("degrees")),
            R"({"exclusiveMaximum":180,"exclusiveMinimum":-180,"type":"number"})");
  // The same member name as in alternative 2 but a different range: here 0, negative numbers and
  // 1000000 itself are all outside.
  EXPECT_EQ(text_of(*one_of->as_array()[8].find("properties")->find("x")),
            R"({"exclusiveMaximum":1000000,"exclusiveMinimum":0,"type":"number"})");
  EXPECT_EQ(text_of(*one_of->as_array()[0].find("properties")->find("noteKind")),
            R"({"enum":["prompt","context"],"type":"string"})");
  // Points into form, which stays alive to the end of the test.
  const json::Value* colors = one_of->as_array()[13].find("properties")->find("colors");
  EXPECT_EQ(text_of(*colors->find("description")), R"("Solid paints from bottom to top. An empty list draws no fill.")");
  EXPECT_EQ(text_of(*colors->find("maxItems")), "64");
}

TEST(ValueSchemas, PaintFamiliesPublishOneUnion) {
  // Two separate C++ types have to publish identical text. Once that holds, the checks below on
  // the first one cover the second as well.
  const std::string edits = published_text<ApplyEditsEditsItemV14PaintsItem>();
  EXPECT_EQ(edits, published_text<nodes::SetNodePaintsPaintsItem>());
  // Parsed back into a named value because alternatives, mesh, gradient and image are all
  // references into it.
  const json::Value paints = json_of(edits);
  const json::Value& alternatives = *paints.find("oneOf");
  ASSERT_EQ(alternatives.as_array().size(), 4u);
  const json::Value& mesh = alternatives.as_array()[0];
  // A mesh point is a pair of position and colour, such as [[0,1],{"red":1,"green":0,"blue":0}],
  // with both coordinates from 0 to 1. Between 4 and 16 such points are allowed, and the colour is
  // the same form the batch edits use.
  EXPECT_EQ(text_of(*mesh.find("properties")->find("points")),
            R"({"items":{"items":false,"maxItems":2,"minItems":2,"prefixItems":[{"items":false,"maxItems":2,)"
            R"("minItems":2,"prefixItems":[{"maximum":1,"minimum":0,"type":"number"},{"maximum":1,"minimum":0,)"
            R"("type":"number"}],"type":"array"},)" +
                published_text<ApplyEditsEditsItemV13ColorsItem>() +
                R"(],"type":"array"},"maxItems":16,"minItems":4,"type":"array"})");
  const json::Value& gradient = *alternatives.as_array()[2].find("properties")->find("gradient");
  // The two numbers carry no limits, unlike a mesh position, so a center outside the node's box
  // such as [-1,2] is allowed. Leaving it out means the middle of the box.
  EXPECT_EQ(text_of(*gradient.find("properties")->find("center")),
            R"({"default":[0.5,0.5],"description":"Normalized to the node's box; 0,0 is its top left.",)"
            R"("items":false,"maxItems":2,"minItems":2,"prefixItems":[{"type":"number"},{"type":"number"}],)"
            R"("type":"array"})");
  EXPECT_EQ(text_of(*gradient.find("properties")->find("gradientType")),
            R"({"enum":["linear","radial","angular"],"type":"string"})");
  const json::Value& image = alternatives.as_array()[3];
  // This union is tagged by "type", where the batch edits use "kind". Opacity has a default and so
  // is not required.
  EXPECT_EQ(text_of(*image.find("required")), R"(["type","fit"])");
  EXPECT_EQ(text_of(*image.find("properties")->find("opacity")),
            R"({"default":1,"maximum":1,"minimum":0,"type":"number"})");
}

TEST(ValueSchemas, StrokesTextAndLayout) {
  const json::Value stroke = published<SetNodeStrokesStrokesItem>();
  // Cap, dashes and miterLimit each publish a default, which is why they are missing from this
  // list.
  EXPECT_EQ(text_of(*stroke.find("required")), R"(["paints","width","alignment"])");
  // An empty list is both the default and a valid argument, since there is no minItems. A dash
  // length of 0 is allowed too.
  EXPECT_EQ(text_of(*stroke.find("properties")->find("dashes")),
            R"({"default":[],"items":{"maximum":1000000,"minimum":0,"type":"number"},"maxItems":16,"type":"array"})");
  EXPECT_EQ(text_of(*stroke.find("properties")->find("cap")),
            R"({"default":"butt","enum":["butt","round","square"],"type":"string"})");
  EXPECT_EQ(text_of(*stroke.find("properties")->find("miterLimit")),
            R"({"default":4,"maximum":1000,"minimum":1,"type":"number"})");
  const json::Value single = published<nodes::SetNodeStrokeStrokeV0>();
  EXPECT_EQ(text_of(*single.find("properties")->find("colors")->find("description")),
            R"("Solid paints from bottom to top. An empty list draws no fill.")");

  const json::Value line_height = published<SetTextStyleStyleLineHeight>();
  // The default is a complete tagged object, not a bare word, so it has the shape a client would
  // send.
  EXPECT_EQ(text_of(*line_height.find("default")), R"({"kind":"auto"})");
  EXPECT_EQ(line_height.find("oneOf")->as_array().size(), 3u);
  const json::Value text = published<CreateStyleValueV1Text>();
  // The family needs at least one character, in contrast to a frame's name, which may be empty.
  EXPECT_EQ(text_of(*text.find("properties")->find("family")), R"({"maxLength":256,"minLength":1,"type":"string"})");
  EXPECT_EQ(text_of(*text.find("properties")->find("weight")->find("default")), R"("regular")");

  const json::Value layout = published<SetAutoLayoutAutoLayout>();
  EXPECT_EQ(text_of(*layout.find("description")),
            R"("null takes the auto layout away and frees its children to be moved.")");
  // The record comes first in "anyOf", and the description sits beside the union instead of inside
  // the record.
  const json::Value& record = layout.find("anyOf")->as_array()[0];
  EXPECT_EQ(text_of(*record.find("properties")->find("padding")->find("default")),
            R"({"bottom":0,"left":0,"right":0,"top":0})");
  // With no required member the keyword is left out altogether, not published as an empty list, so
  // find returns null.
  EXPECT_EQ(record.find("required"), nullptr);
}

TEST(ValueSchemas, ShapesExportsOverridesAndRecords) {
  const json::Value shapes = published<nodes::CreateShapeShape>();
  // A reference into shapes, which is why the published value is kept in a variable.
  const auto& alternatives = shapes.find("oneOf")->as_array();
  ASSERT_EQ(alternatives.size(), 4u);
  // Both ends are open, so a ratio of 0 or 1 is refused by the schema.
  EXPECT_EQ(text_of(*alternatives[2].find("properties")->find("ratio")),
            R"({"default":0.382,"exclusiveMaximum":1,"exclusiveMinimum":0,"type":"number"})");
  // Open at the bottom and closed at the top: 0 is outside, while the full 360 is inside and is
  // the default.
  EXPECT_EQ(text_of(*alternatives[0].find("properties")->find("sweep")),
            R"({"default":360,"exclusiveMinimum":0,"maximum":360,"type":"number"})");
  EXPECT_EQ(text_of(*alternatives[1].find("properties")->find("sides")),
            R"({"default":3,"maximum":60,"minimum":3,"type":"integer"})");
  // A line has its tag and no other member. As additional properties are off,
  // {"kind":"line","sides":3} does not fit.
  EXPECT_EQ(text_of(alternatives[3]), R"({"additionalProperties":false,"properties":{"kind":{"const":"line",)"
                                       R"("type":"string"}},"required":["kind"],"type":"object"})");
  // The temporary lives until the end of the full expression, so the pointer from find is usable
  // within this statement but must not be stored.
  EXPECT_EQ(published<nodes::SetShapeShape>().find("anyOf")->as_array().size(), 2u);

  const json::Value exports = published<SetNodeExportsExportsItem>();
  // Scale publishes no default. It must be above 0 and may reach 16 itself.
  EXPECT_EQ(text_of(*exports.find("properties")->find("scale")),
            R"({"description":"Multiplies the node's own visual bounds. 1 is the node's size; 2 is the same )"
            R"(picture at twice the resolution.","exclusiveMinimum":0,"maximum":16,"type":"number"})");
  // The two background types differ in their default: the node export publishes a transparent one,
  // the PNG export none.
  EXPECT_EQ(text_of(*published<ExportNodeBackground>().find("default")), R"({"type":"transparent"})");
  EXPECT_EQ(published<ExportPngBackground>().find("default"), nullptr);
  EXPECT_EQ(published<ExportPngTarget>().find("oneOf")->as_array().size(), 3u);
  const json::Value overrides = published<SetOverrideValue>();
  // Stops the test before alternative 4 is read from a shorter list.
  ASSERT_EQ(overrides.find("oneOf")->as_array().size(), 5u);
  // The corner radius override takes the form with four numbers only, not the union that also
  // accepts a single number.
  EXPECT_EQ(text_of(*overrides.find("oneOf")->as_array()[4].find("properties")->find("corners")),
            published_text<ApplyEditsEditsItemV16RadiusV1>());
  EXPECT_EQ(text_of(*overrides.find("oneOf")->as_array()[4].find("properties")->find("key")),
            R"({"const":"corner radius","type":"string"})");

  // Here null is an alternative and also the published default. The parent and sizing forms above
  // accept null without publishing a default.
  EXPECT_EQ(published_text<assets::CreateIconStrokeWidth>(),
            R"({"anyOf":[{"exclusiveMaximum":1000000,"exclusiveMinimum":0,"type":"number"},{"type":"null"}],)"
            R"("default":null})");
  EXPECT_EQ(published_text<assets::CreateIconColor>(), published_text<ApplyEditsEditsItemV13ColorsItem>());

  const json::Value instance = published<CreateSceneInstance>();
  // Index is required and has no default, unlike the index of batch alternative 4, which defaults
  // to 0.
  EXPECT_EQ(text_of(*instance.find("required")), R"(["target","index","x","y","width","height"])");
  EXPECT_EQ(text_of(*instance.find("properties")->find("index")),
            R"({"maximum":9007199254740991,"minimum":0,"type":"integer"})");
  // The fallback name is told in the description alone. There is no "default" keyword, unlike the
  // frame's name.
  EXPECT_EQ(text_of(*instance.find("properties")->find("name")),
            R"({"description":"Shown in the layer tree. Defaults to 'Scene Instance'.","maxLength":256,)"
            R"("type":"string"})");
  // The standalone record and the batch edit have to offer the same choice of one radius or four.
  EXPECT_EQ(text_of(*published<SetNodeCornerRadius>().find("properties")->find("radius")),
            published_text<ApplyEditsEditsItemV16Radius>());
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session_params
