/*
 * Feeds JSON text through the whole import and checks the refusal, the warnings or the resulting
 * scene. Two tests also build `Object` values by hand, to reach the depth checks of the mapper and
 * the conversion of unknown objects directly. Most refusals and warnings are compared as exact
 * strings, so a change of wording in the import shows up here. The limits on nesting, variable
 * chains and instance expansion are exercised with generated input that goes well past them or
 * just over them.
 */
#include "infrastructure/zqv/import_zqv.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/zqv/map/map.hpp"
#include "infrastructure/zqv/mapper.hpp"
#include "infrastructure/zqv/testing/import_run.hpp"

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

using testing::document_text;
using testing::node_from;
using testing::run_import;
using testing::TestAssets;

TEST(ZqvImport, UnreadableDocumentsAreRefusedWithTheReadersMessage) {
  struct Case {
    std::string text;
    std::string refusal;
  };
  // The version cases fail at different points. "3.0" has too high a first number, while "2.21.0"
  // and "2" have three pieces and one instead of two. "2.x", "2.21." and "2.4294967296" fail while
  // a piece is being parsed, the last because it is 2^32, one more than 32 bits can hold; their
  // message quotes the version.
  const std::vector<Case> cases{
      {"", "Tovrek import refused: JSON: EOF while parsing a value at line 1 column 0"},
      {"[]", "Tovrek import refused: JSON: invalid type: sequence, expected struct ZqvDocument at line 1 column 1"},
      {R"({"version": "3.0", "children": []})", "Tovrek import refused: unsupported version 3.0 (supported 2.21)"},
      {R"({"version": "2.21.0", "children": []})",
       "Tovrek import refused: unsupported version 2.21.0 (supported 2.21)"},
      {R"({"version": "2", "children": []})", "Tovrek import refused: unsupported version 2 (supported 2.21)"},
      {R"({"version": "2.x", "children": []})", "Tovrek import refused: version \"2.x\""},
      {R"({"version": "2.21.", "children": []})", "Tovrek import refused: version \"2.21.\""},
      {R"({"version": "2.4294967296", "children": []})", "Tovrek import refused: version \"2.4294967296\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestAssets assets;
    EXPECT_EQ(run_import(c.text, assets).refusal, c.refusal);
  }
}

TEST(ZqvImport, RecordRulesRefuseMalformedMembers) {
  struct Case {
    std::string text;
    std::string contains;
  };
  // Only part of each message is compared, since the reader's messages can go on with further
  // detail and a position in the text. A null is not taken as a missing member: both `themes` and
  // an object's `children` are refused when null.
  const std::vector<Case> cases{
      {R"({"version": "2.21", "children": [], "children": []})", "JSON: duplicate field `children`"},
      {R"({"version": "2.21", "children": [], "themes": null})", "JSON: invalid type: "},
      {R"({"version": "2.21", "children": [], "variables": {"a": {"type": "color"}}})", "JSON: missing field `value`"},
      {R"({"version": "2.21"})", "JSON: missing field `children`"},
      {R"({"version": 2.21, "children": []})", "JSON: invalid type: "},
      {R"({"version": "2.21", "children": [{"id": 5, "type": "frame"}]})", "JSON: invalid type: "},
      {R"({"version": "2.21", "children": [{"id": "a", "type": "frame", "children": null}]})", "JSON: invalid type: "},
      {R"({"version": "2.21", "children": []} x)", "JSON: trailing characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestAssets assets;
    const auto outcome = run_import(c.text, assets);
    EXPECT_FALSE(outcome.imported);
    EXPECT_NE(outcome.refusal.find(c.contains), std::string::npos) << outcome.refusal;
  }
}

TEST(ZqvImport, AnEmptyDocumentGivesOnePageWithOnlyItsRoot) {
  TestAssets assets;
  // The text ends in a newline, which must not count as trailing characters.
  const auto outcome = run_import(R"({"version": "2.21", "children": []})" "\n", assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  const auto& scenes = outcome.imported->document.scenes();
  ASSERT_EQ(scenes.size(), 1U);
  EXPECT_EQ(scenes[0].name(), "Imported Tovrek");
  // The subtree includes the node it starts from, so a page without objects has size 1.
  EXPECT_EQ(scenes[0].subtree(scenes[0].root()).size(), 1U);
  EXPECT_EQ(scenes[0].node(scenes[0].root())->name, "Root");
  EXPECT_TRUE(outcome.imported->warnings.empty());
}

TEST(ZqvImport, OtherVersionsAndDocumentMembersWarn) {
  TestAssets assets;
  // The pieces parse to 2 and 5, which is accepted but differs from 2.21 and so warns.
  auto outcome = run_import(R"({"version": "2.5", "children": []})", assets);
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{"version: version 2.5 is read using the 2.21 schema"});
  // Pieces are compared as numbers: "02" is 2 and "021" is 21, so no warning is due.
  outcome = run_import(R"({"version": "02.021", "children": []})", assets);
  ASSERT_TRUE(outcome.imported);
  EXPECT_TRUE(outcome.warnings().empty());
  outcome = run_import(R"({"version": "2.21", "name": "x", "author": "y", "children": []})", assets);
  // The text gives `name` before `author`, but the warnings come out in key order.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{"author: document property is not imported",
                                                           "name: document property is not imported"}));
  outcome = run_import(document_text("", R"("themes": {"mode": ["dark", "light"]})"), assets);
  ASSERT_TRUE(outcome.imported);
}

TEST(ZqvImport, IdsMustBeUniqueWithoutSlashesAndAnyFailureLeavesNoDocument) {
  TestAssets assets;
  // The second "a" is a child of the first, so uniqueness has to hold between levels and not just
  // among siblings.
  EXPECT_EQ(run_import(document_text(R"({"id": "a", "type": "frame", "children": [{"id": "a", "type": "text"}]})"),
                       assets)
                .refusal,
            "Tovrek import refused: duplicate or invalid id \"a\"");
  // A slash separates the segments of a descendant override path, so an id that contains one could
  // not be addressed.
  EXPECT_EQ(run_import(document_text(R"({"id": "a/b", "type": "frame"})"), assets).refusal,
            "Tovrek import refused: duplicate or invalid id \"a/b\"");
  // The first object is valid and the second is not; the refusal must still leave no document
  // behind.
  const auto outcome = run_import(
      document_text(R"({"id": "ok", "type": "frame"}, {"id": "p", "type": "polygon", "polygonCount": 2})"), assets);
  EXPECT_FALSE(outcome.imported);
  EXPECT_EQ(outcome.refusal, "Tovrek import refused: polygon#p/polygonCount: invalid count 2");
}

TEST(ZqvImport, NestingIsBoundedInTheTextAndInTheObjectTree) {
  TestAssets assets;
  // These 200 nested arrays stop the JSON reader before any object is mapped.
  const std::string arrays = std::string(200, '[') + std::string(200, ']');
  const auto nested = run_import(document_text("", fmt::format(R"("deep": {})", arrays)), assets);
  EXPECT_NE(nested.refusal.find("recursion limit exceeded"), std::string::npos) << nested.refusal;

  // Object trees that deep cannot come from text within its own limit;
  // the passes still bound them.
  Object tree{"n0", "group", {}, json::Value::object({}), false};
  // Each round wraps the tree in one more group. With "n101" at depth 0, the innermost "n0" lies
  // at depth 101, one past the limit of 100.
  for (int level = 1; level <= 101; ++level) {
    tree = Object{fmt::format("n{}", level), "group", {std::move(tree)}, json::Value::object({}), false};
  }
  Mapper mapper(domain::Document::untitled(), assets);
  std::set<std::string, std::less<>> seen;
  // The tree goes to the mapper directly, and each pass is checked by itself because each counts
  // depth on its own and has its own message.
  EXPECT_EQ(mapper.register_components(tree, seen, 0).error(), "object depth exceeds 100");
  domain::Scene scene = domain::Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  EXPECT_EQ(mapper.map_node(tree, scene, scene.root(), {}, false, false, 0).error(),
            "component/object depth exceeds 100");
}

TEST(ZqvImport, LongVariableChainsEndWithAWarning) {
  TestAssets assets;
  // 200 000 colour variables, each naming the next.
  std::string variables = R"("v0": {"type": "color", "value": "#ffffff"})";
  variables.reserve(200000 * 48);
  for (int index = 1; index < 200000; ++index) {
    variables += fmt::format(R"(, "v{}": {{"type": "color", "value": "$v{}"}})", index, index - 1);
  }
  // The fill names the last variable, so resolving it to a colour would take 199999 further steps.
  // The import must give up after 64 levels with a warning and still succeed.
  const auto chained = run_import(
      document_text(R"({"id": "f", "type": "frame", "fill": "$v199999"})", fmt::format(R"("variables": {{{}}})", variables)),
      assets);
  ASSERT_TRUE(chained.imported) << chained.refusal;
  bool warned = false;
  // Other warnings may be present as well, so the list is searched for this one and not compared
  // as a whole.
  for (const auto& warning : chained.warnings()) {
    warned = warned || warning == "frame#f/fill: variable chain at $v199999 exceeds 64 levels";
  }
  EXPECT_TRUE(warned);
}

TEST(ZqvImport, InstanceExpansionIsBudgeted) {
  TestAssets assets;
  // Ten instances per component, ten levels deep, forced private by a
  // subtree theme: far past the expansion budget.
  std::string components;
  // Component c0 holds ten rectangles, and each later one holds ten instances of the component
  // before it. A full expansion of c9 would reach 10^10 rectangles.
  for (int level = 0; level < 10; ++level) {
    std::string children;
    for (int copy = 0; copy < 10; ++copy) {
      if (level == 0) {
        children += fmt::format(R"({}{{"id": "t{}", "type": "rectangle"}})", copy ? ", " : "", copy);
      } else {
        children += fmt::format(R"({}{{"id": "c{}r{}", "type": "ref", "ref": "c{}"}})", copy ? ", " : "", level, copy,
                                level - 1);
      }
    }
    components += fmt::format(R"({{"id": "c{}", "type": "frame", "reusable": true, "children": [{}]}}, )", level, children);
  }
  // Each component string already ends in a comma and a space, so the top instance can be appended
  // as it is. Depth is no obstacle here, as ten levels stay well under 100; it is the object count
  // that must stop the expansion.
  const auto fanned = run_import(
      document_text(components + R"({"id": "top", "type": "ref", "ref": "c9", "theme": {"mode": "dark"}})"), assets);
  EXPECT_EQ(fanned.refusal, "Tovrek import refused: instance expansion exceeds 1000000 objects");
}

TEST(ZqvImport, UnknownObjectsKeepTheirDataAndRoundTripThroughTheDocumentFormat) {
  TestAssets assets;
  const auto outcome = run_import(
      document_text(R"({"id": "u1", "type": "widget", "foo": 1, "width": 100, "height": 50,)"
                    R"( "children": [{"id": "k1", "type": "group"}, {"id": "k2", "type": "group"}]})"),
      assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  // `width` and `height` draw no warning because they supply the node's box, while `foo` has no
  // meaning to the import and is reported.
  EXPECT_EQ(outcome.warnings(), (std::vector<std::string>{"widget#u1: widget object is not imported; preserved as Unknown",
                                                           "widget#u1/foo: property is not imported"}));
  const domain::Node* node = node_from(outcome.page(), "u1");
  ASSERT_NE(node, nullptr);
  const auto* unknown = node->data.get_if<domain::UnknownNode>();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->type_name, "widget");
  // The original members stay in the payload, and the box is added to them as `size`.
  EXPECT_EQ(unknown->payload,
            *json::parse(R"({"foo": 1, "height": 50, "id": "u1", "size": [100.0, 50.0], "width": 100})"));
  EXPECT_EQ(node->children.size(), 2U);

  // Writing the document and reading it back must keep the unknown node's data equal, so the
  // payload survives the document format.
  auto written = format::document_to_json_value(outcome.imported->document);
  ASSERT_TRUE(written) << written.error().message();
  auto read = format::document_from_json_value(*written);
  ASSERT_TRUE(read) << read.error().message();
  const domain::Node* again = node_from(read->scenes().front(), "u1");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->data, node->data) << json::to_text(*written);
}

TEST(ZqvImport, UnknownPayloadsHoldTheObjectWithoutTypeOrChildrenAndTheBox) {
  // The object has a `size` member of its own, which the box replaces in the payload.
  const Object object{"u1", "widget", {Object{"k1", "group", {}, json::Value::object({}), false}},
                      *json::parse(R"({"foo": 1, "size": "big"})"), false};
  const auto data = to_unknown_node(object, 100.0F, 50.0F);
  const auto& unknown = std::get<domain::UnknownNode>(data.kind);
  EXPECT_EQ(unknown.type_name, "widget");
  EXPECT_EQ(unknown.payload, *json::parse(R"({"foo": 1, "id": "u1", "size": [100.0, 50.0]})"));
  // JSON has no NaN, so a width that is not a number is expected as a default `json::Value` in the
  // array.
  const auto nan = to_unknown_node(object, std::nanf(""), 50.0F);
  EXPECT_EQ(std::get<domain::UnknownNode>(nan.kind).payload.find("size")->as_array().at(0), json::Value());
  // In contrast to the payload, this form keeps the type, the children and the object's own
  // `size`.
  EXPECT_EQ(object_to_json(object), *json::parse(R"({"children": [{"id": "k1", "type": "group"}], "foo": 1,)"
                                                 R"( "id": "u1", "size": "big", "type": "widget"})"));
}

TEST(ZqvImport, TheImporterPortForwardsToTheImport) {
  TestAssets assets;
  const TovrekImporter importer;
  EXPECT_EQ(importer.debug_description(), "TovrekImporter");
  EXPECT_TRUE(importer.import(R"({"version": "2.21", "children": []})", assets));
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::zqv
