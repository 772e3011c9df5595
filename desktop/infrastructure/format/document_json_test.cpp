/*
 * Checks the document's JSON form by exact text, by exact error messages and by round trips. The
 * usual path runs from a document to a value, to compact text, back to a parsed value and into a
 * second document, which is compared with the first and written again. Readers and writers for
 * scenes, cameras, devices and backgrounds are also called directly, so their messages and text
 * can be checked without a whole document around them. Changing a member name, a default or the
 * wording of a message makes these tests fail.
 */
#include "infrastructure/format/document_json.hpp"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "infrastructure/format/testing/document_maker.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Document;
using domain::Scene;
using domain::SceneCamera;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;
using testing::value_of;

SceneCamera orthographic(float x, float y, float zoom) {
  return SceneCamera{SceneCamera::Orthographic{{x, y}, zoom}};
}

// Scenes compare by content: node by node under each id, whatever the
// history of their containers.
void expect_same_document(const Document& read, const Document& original) {
  EXPECT_EQ(read.id(), original.id());
  EXPECT_EQ(read.name(), original.name());
  EXPECT_EQ(read.schema_version(), original.schema_version());
  EXPECT_EQ(read.pixel_grid(), original.pixel_grid());
  EXPECT_EQ(read.snap_to_pixel(), original.snap_to_pixel());
  EXPECT_EQ(read.active_theme_name(), original.active_theme_name());
  EXPECT_EQ(read.styles(), original.styles());
  EXPECT_EQ(read.themes(), original.themes());
  EXPECT_EQ(read.libraries(), original.libraries());
  // A failed ASSERT leaves only this helper, and the calling test carries on. Equal sizes are what
  // make the index below valid for both documents.
  ASSERT_EQ(read.scenes().size(), original.scenes().size());
  for (std::size_t i = 0; i < read.scenes().size(); ++i) {
    const Scene& a = read.scenes()[i];
    const Scene& b = original.scenes()[i];
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.kind(), b.kind());
    EXPECT_EQ(a.camera(), b.camera());
    EXPECT_EQ(a.prototype_device(), b.prototype_device());
    EXPECT_EQ(a.root(), b.root());
    ASSERT_EQ(a.nodes().size(), b.nodes().size());
    // Walks the original's nodes and looks each one up by id, so the order inside the containers
    // does not matter. Together with the equal counts, this rules out extra nodes on either side.
    for (const auto& entry : b.nodes()) {
      const domain::Node* node = a.node(entry.id);
      ASSERT_NE(node, nullptr) << entry.id.to_string();
      EXPECT_EQ(*node, *entry.node) << entry.id.to_string();
    }
  }
}

std::string written_text(const Document& document) {
  auto value = document_to_json_value(document);
  EXPECT_TRUE(value) << value.error().message();
  // An empty string stands for a failed write, which the EXPECT above has already reported.
  return value ? compact(*value) : std::string();
}

TEST(DocumentJson, ANewDocumentWritesExactlyItsMembers) {
  Document document = Document::untitled();
  document.add_scene(Scene::new_with_root("Scene 1", orthographic(0.0F, 0.0F, 1.0F)));
  const Scene& scene = document.scenes()[0];
  // Members are expected in alphabetical order, not in the order the writer pushes them:
  // "schemaVersion" is pushed third but stands last. The snapping flag, styles, themes, active
  // theme and libraries are absent because they are off or empty. The root's id fills three
  // places: the key in "nodes", the node's own "id" and the scene's "root".
  const std::string expected = fmt::format(
      R"({{"id":"{}","name":"Untitled","pixelGrid":true,"scenes":[{{"camera":{{"center":[0.0,0.0],)"
      R"("type":"orthographic","zoom":1.0}},"id":"{}","kind":"twoD","name":"Scene 1","nodes":{{"{}":{{)"
      R"("children":[],"data":{{"type":"group"}},"id":"{}","locked":false,"name":"Root","parent":null,)"
      R"("transform":{{"rotation":[0.0,0.0,0.0,1.0],"scale":[1.0,1.0,1.0],"translation":[0.0,0.0,0.0]}},)"
      R"("visible":true}}}},"root":"{}"}}],"schemaVersion":8}})",
      document.id(), scene.id(), scene.root(), scene.root(), scene.root());
  const std::string first = written_text(document);
  EXPECT_EQ(first, expected);
  // A second write of the same document must not differ, so writing leaves nothing behind that
  // changes the output.
  EXPECT_EQ(written_text(document), first);

  auto read = document_from_json_value(value_of(first));
  ASSERT_TRUE(read) << read.error().message();
  expect_same_document(*read, document);
}

TEST(DocumentJson, ScenesWriteTheirCameraAndAnyDeviceThatIsNotTheDefault) {
  Scene scene = Scene::new_with_root("S", SceneCamera{SceneCamera::Perspective{{0.0F, 0.0F, 5.0F}, {}, 0.8F, 0.1F, 100.0F}});
  auto value = scene_to_json_value(scene);
  ASSERT_TRUE(value);
  // Floats are printed with the digits of the wider double, so 0.8F appears as 0.800000011920929.
  // The view camera spells its angle "field_of_view_y", while the camera payload uses
  // "fieldOfViewY"; the two forms cannot be swapped.
  EXPECT_EQ(compact(*value->find("camera")),
            R"({"far":100.0,"field_of_view_y":0.800000011920929,"near":0.10000000149011612,)"
            R"("position":[0.0,0.0,5.0],"target":[0.0,0.0,0.0],"type":"perspective"})");
  // The scene still has its default device, so the member is left out altogether.
  EXPECT_EQ(value->find("prototypeDevice"), nullptr);

  // JSON has no way to write NaN, so such a number becomes null, both inside the "center" array
  // and as a plain member.
  EXPECT_EQ(compact(scene_camera_to_json_value(orthographic(0.1F, std::nanf(""), std::nanf("")))),
            R"({"center":[0.10000000149011612,null],"type":"orthographic","zoom":null})");

  // Only the finish differs from the default, yet every member is written. The missing model and
  // background appear as null instead of being left out.
  domain::PrototypeDevice black;
  black.finish = "Black";
  EXPECT_EQ(compact(prototype_device_to_json_value(black)),
            R"({"background":null,"finish":"Black","model":null,"orientation":"portrait","show":"screenOnly",)"
            R"("statusBar":"hidden"})");
  // Sets the two members that were null above, so their filled forms are read back as well.
  domain::PrototypeDevice coloured;
  coloured.model = "phone";
  coloured.background = domain::Background{domain::Background::Color{{1.0F, 1.0F, 1.0F, 1.0F}}};
  auto read = read_from(compact(prototype_device_to_json_value(coloured)), prototype_device_reader(), Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, coloured);
}

TEST(DocumentJson, TheEnvelopeReadsAVersionAndAnOptionalId) {
  struct Case {
    std::string text;
    // The same field holds the error message when the case is meant to fail.
    std::string expected;  // "8" or "8 <id>" on success
  };
  // Ids are accepted in upper case, in braces or with the "urn:uuid:" prefix, and come out in the
  // plain lower-case form. "scenes": 3 passes because the envelope ignores other members. The
  // version must be an integer that fits 32 bits: 8.0 is refused although it is whole, and
  // 4294967296 is one more than the largest u32. As an array, [8] is enough, but a third element
  // is refused.
  const std::vector<Case> cases = {
      {R"({"schemaVersion": 8})", "8"},
      {R"({"id": null, "schemaVersion": 8, "scenes": 3})", "8"},
      {"[8]", "8"},
      {R"([8, "{0190A000-0000-7000-8000-00000000000B}"])", "8 0190a000-0000-7000-8000-00000000000b"},
      {R"({"schemaVersion": 8, "id": "urn:uuid:0190a000-0000-7000-8000-00000000000b"})",
       "8 0190a000-0000-7000-8000-00000000000b"},
      {R"({"schemaVersion": 8.0})", "invalid type: floating point `8.0`, expected u32"},
      {R"({"schemaVersion": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"schemaVersion": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"id": null})", "missing field `schemaVersion`"},
      {R"({"schemaVersion": 8, "id": 5})", "invalid type: integer `5`, expected a formatted UUID string"},
      {"[]", "invalid length 0, expected struct SchemaEnvelope with 2 elements"},
      {"[8, null, 1]", "invalid length 3, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct SchemaEnvelope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto envelope = schema_envelope_from_value(value_of(c.text));
    if (!envelope) {
      EXPECT_EQ(envelope.error().message(), c.expected);
      // A failed read has no envelope to look at, so the success check below must be skipped.
      continue;
    }
    std::string got = std::to_string(envelope->schema_version);
    if (envelope->id) got += " " + envelope->id->to_string();
    EXPECT_EQ(got, c.expected);
  }
}

TEST(DocumentJson, SceneRecordsRefuseWithTheirMessages) {
  const std::string camera = R"({"type": "orthographic", "center": [0, 0], "zoom": 1})";
  const std::string ids = R"("id": "0190a000-0000-7000-8000-000000000001", "root": "0190a000-0000-7000-8000-000000000002")";
  struct Case {
    std::string text;
    std::string expected;
  };
  // A scene ignores the unknown member "x", while a device refuses "colour". A kind may also be
  // given as an object with a single key and a null value, but an empty object is refused. Where
  // both "kind" and "root" are missing, the message names "kind". Where the name and the camera
  // tag are both wrong, the camera's fault is reported, although the name comes first in the text.
  const std::vector<Case> cases = {
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera + R"(, "nodes": {}, "x": 1})", "ok"},
      {"{" + ids + R"(, "name": "s", "kind": {"threeD": null}, "camera": )" + camera + R"(, "nodes": {}})", "ok"},
      {"{" + ids + R"(, "name": "s", "kind": "TwoD", "camera": )" + camera + R"(, "nodes": {}})",
       "unknown variant `TwoD`, expected `twoD` or `threeD`"},
      {"{" + ids + R"(, "name": "s", "kind": {}, "camera": )" + camera + R"(, "nodes": {}})",
       "invalid value: map, expected map with a single key"},
      {R"({"id": "0190a000-0000-7000-8000-000000000001", "name": "s", "camera": )" + camera + R"(, "nodes": {}})",
       "missing field `kind`"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera + R"(, "nodes": {}, "prototypeDevice": null})",
       "invalid type: unit value, expected struct PrototypeDevice"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera +
           R"(, "nodes": {}, "prototypeDevice": {"colour": 1}})",
       "unknown field `colour`, expected one of `model`, `finish`, `orientation`, `show`, `statusBar`, `background`"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera +
           R"(, "nodes": {}, "prototypeDevice": {"orientation": {"portrait": {}}}})",
       "invalid type: map, expected unit"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera +
           R"(, "nodes": {}, "prototypeDevice": {"background": {"type": "hdri"}}})",
       "ok"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera +
           R"(, "nodes": {}, "prototypeDevice": {"background": {"type": "color", "color": [1, 1, 1, 1], "extra": 1}}})",
       "ok"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "camera": )" + camera +
           R"(, "nodes": {}, "prototypeDevice": {"background": {"type": 1}}})",
       "invalid type: integer `1`, expected variant identifier"},
      {"{" + ids + R"(, "name": 5, "kind": "twoD", "camera": {"type": 1}, "nodes": {}})",
       "invalid type: integer `1`, expected variant identifier"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "nodes": {}, "camera": {"type": "perspective",)"
                   R"( "position": [0, 0, 5], "target": [0, 0, 0], "fieldOfViewY": 0.8, "near": 0.1, "far": 100}})",
       "missing field `field_of_view_y`"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "nodes": {}, "camera": {"type": "orthographic",)"
                   R"( "center": [0, 0, 0], "zoom": 1}})",
       "invalid length 3, expected 2 elements in sequence"},
      {"{" + ids + R"(, "name": "s", "kind": "twoD", "nodes": {}, "camera": []})", "missing field `type`"},
      {R"(["0190a000-0000-7000-8000-000000000001", "s", "twoD", )" + camera + "]",
       "invalid length 5, expected struct Scene with 7 elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // `outcome` gives "ok" or the error message, so accepted and refused scenes share one
    // comparison.
    EXPECT_EQ(outcome(c.text, &read_scene, Context::Tree), c.expected);
  }
  // Calls the background reader on its own. In the array form the tag is not counted: ["color"]
  // has length 0 after it, and [1, [1, 1, 1, 1], 2] has length 2 where one element is expected.
  EXPECT_EQ(outcome(R"({"type": "color", "colour": 1})",
                    [](json::Source& in) { return read_background(in, true); }, Context::Buffered),
            "missing field `color`");
  EXPECT_EQ(outcome(R"(["color"])", [](json::Source& in) { return read_background(in, true); }, Context::Buffered),
            "invalid length 0, expected struct variant Background::Color with 1 element");
  EXPECT_EQ(outcome(R"([1, [1, 1, 1, 1], 2])", [](json::Source& in) { return read_background(in, true); },
                    Context::Buffered),
            "invalid length 2, expected 1 element in sequence");
}

// --- property: random documents of every payload kind round-trip

using testing::DocumentMaker;

TEST(DocumentJson, RandomDocumentsRoundTripThroughTheirValue) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // Adds the seed to any failure below, which tells which document to make again.
    SCOPED_TRACE(seed);
    const Document original = DocumentMaker(seed).document();
    const std::string text = written_text(original);
    // Each document has to pass two tests: equal content after reading, and equal text after a
    // second write. The second also covers differences that the comparison helper does not look
    // at.
    auto read = document_from_json_value(value_of(text));
    ASSERT_TRUE(read) << read.error().message();
    expect_same_document(*read, original);
    EXPECT_EQ(written_text(*read), text);
  }
}

TEST(DocumentJson, TheFirstFaultEndsTheWholeRead) {
  Document document = DocumentMaker(7).document();
  // Gives the document a last scene with known content, so the fault planted below comes after all
  // the random scenes.
  document.add_scene(Scene::new_with_root("Late", orthographic(0.0F, 0.0F, 1.0F)));
  auto value = document_to_json_value(document);
  ASSERT_TRUE(value);
  // Break the last scene's root record deep inside.
  json::Value& last = *value;
  // The edit works on copies from the outside in, then puts them back from the inside out: root
  // into nodes, nodes into the scene, scenes into the document. `late` refers into this copy, so
  // `scenes` may be moved away only after the last use of `late`.
  json::Value scenes = *last.find("scenes");
  json::Value& late = scenes.as_array().back();
  json::Value nodes = *late.find("nodes");
  json::Value root = *nodes.find(late.find("root")->as_string());
  // A string is refused even when its text is a number; the reader does not convert "1" to 1.
  root.set("opacity", json::Value::string("1"));
  nodes.set(std::string(late.find("root")->as_string()), std::move(root));
  late.set("nodes", std::move(nodes));
  last.set("scenes", std::move(scenes));
  auto read = document_from_json_value(*value);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "invalid type: string \"1\", expected f32");

  // "scenes" has no default, so a document without it is refused even though the other required
  // members are there.
  EXPECT_EQ(document_from_json_value(value_of(R"({"id": "0190a000-0000-7000-8000-000000000001", "name": "d",)"
                                              R"( "schemaVersion": 8})"))
                .error()
                .message(),
            "missing field `scenes`");
}

TEST(DocumentJson, BrokenContainersAndUnknownPayloadsStopTheWriter) {
  Document document = Document::untitled();
  Scene scene = Scene::new_with_root("S", orthographic(0.0F, 0.0F, 1.0F));
  domain::OrderedNodes nodes = scene.nodes();
  domain::Node odd;
  odd.id = domain::NodeId::fresh();
  // An unknown payload must keep its members as a JSON object; a bare string gives the writer no
  // members to put beside the type.
  odd.data.kind = domain::UnknownNode{"widget", json::Value::string("not an object")};
  // This node has no parent and no other node lists it as a child. The writer still meets it,
  // because it goes through the container and not through the tree.
  nodes.insert(odd.id, odd);
  // `nodes` is a separate copy, so a new scene has to be built around it for the odd node to be
  // part of the document.
  document.add_scene(Scene(scene.id(), "S", domain::SceneKind::TwoD, scene.camera(), {}, scene.root(), nodes));
  auto value = document_to_json_value(document);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message(), "unknown node payload must be an object");
}

}  // namespace
}  // namespace florn::infrastructure::format
