/*
 * Checks that annotating an import changes the root's warnings and nothing else, for hand-made
 * scenes, random ones and whole documents. Scenes are rebuilt by with_child, annotated, and
 * compared node by node by expect_annotated. The last test looks at the intermediate JSON value
 * itself, whose float and default handling the round trip depends on.
 */
#include "protocol/json/import_annotation.hpp"

#include <gtest/gtest.h>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "infrastructure/format/testing/document_maker.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::Document;
using domain::Node;
using domain::Scene;
using infrastructure::format::testing::DocumentMaker;
using infrastructure::format::testing::orthographic_camera;

// Any text would do as a note for these functions; this one has the shape import_note gives.
constexpr std::string_view kNote = R"(Tovrek document notes: [{"path":"p","message":"m"}])";

// `scene` rebuilt with one more child of the root.
Scene with_child(const Scene& scene, Node child) {
  // Works on copies, since the scene comes in const. Parent and child must name each other, so the
  // child's parent is set and the root's child list extended before both go into the nodes.
  domain::OrderedNodes nodes = scene.nodes();
  Node root = *scene.node(scene.root());
  child.parent = root.id;
  root.children.push_back(child.id);
  nodes.insert(child.id, std::move(child));
  // The root's id is already among the nodes, so this insert puts the changed root in place of the
  // old one.
  nodes.insert(root.id, std::move(root));
  return Scene(scene.id(), scene.name(), scene.kind(), scene.camera(), scene.prototype_device(), scene.root(),
               std::move(nodes));
}

// Equal node by node, except that the root's warnings are the note alone.
void expect_annotated(const Scene& read, const Scene& original) {
  EXPECT_EQ(read.id(), original.id());
  EXPECT_EQ(read.name(), original.name());
  EXPECT_EQ(read.kind(), original.kind());
  EXPECT_EQ(read.camera(), original.camera());
  EXPECT_EQ(read.prototype_device(), original.prototype_device());
  EXPECT_EQ(read.root(), original.root());
  // With equal sizes, finding every original node in the result also rules out extra ones.
  ASSERT_EQ(read.nodes().size(), original.nodes().size());
  for (const auto& entry : original.nodes()) {
    const Node* node = read.node(entry.id);
    ASSERT_NE(node, nullptr) << entry.id.to_string();
    Node expected = *entry.node;
    // The expected root is the original with its whole warning list replaced, so a note added
    // behind older warnings would fail.
    if (entry.id == original.root()) expected.import_warnings = {std::string(kNote)};
    EXPECT_EQ(*node, expected) << entry.id.to_string();
  }
}

// The root starts with two warnings that must vanish, while the child's own warning must survive:
// the change is confined to the root.
TEST(ImportAnnotation, TheRootEndsWithTheOneNote) {
  const Scene plain = Scene::new_with_root("Imported", orthographic_camera(0, 0, 1));
  Node child;
  child.id = domain::NodeId::fresh();
  child.import_warnings = {"kept"};
  Scene scene = with_child(plain, child);
  Node root = *scene.node(scene.root());
  root.import_warnings = {"lost a blur", "lost a font"};
  domain::OrderedNodes nodes = scene.nodes();
  nodes.insert(root.id, root);
  scene = Scene(scene.id(), scene.name(), scene.kind(), scene.camera(), {}, scene.root(), nodes);

  auto read = scene_with_import_note(scene, std::string(kNote));
  ASSERT_TRUE(read) << read.error().message();
  expect_annotated(*read, scene);
  EXPECT_EQ(read->node(child.id)->import_warnings, std::vector<std::string>{"kept"});
}

TEST(ImportAnnotation, ScenesOfEveryKindComeBackWithOnlyTheNoteAdded) {
  // Forty random documents cover every payload kind, node member and
  // device setting many times over.
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Names the seed in a failure, which is enough to rebuild the same scene.
    SCOPED_TRACE(seed);
    DocumentMaker maker(seed);
    const Scene scene = maker.scene(0);
    auto read = scene_with_import_note(scene, std::string(kNote));
    ASSERT_TRUE(read) << read.error().message();
    expect_annotated(*read, scene);
  }
}

// A document without scenes succeeds and stays empty. With two scenes the note goes to the first,
// and the second keeps an empty list.
TEST(ImportAnnotation, OnlyTheFirstSceneOfADocumentChanges) {
  Document empty = Document::untitled();
  ASSERT_TRUE(annotate_import(empty, std::string(kNote)));
  EXPECT_TRUE(empty.scenes().empty());

  Document document = Document::untitled();
  document.add_scene(Scene::new_with_root("First", orthographic_camera(0, 0, 1)));
  document.add_scene(Scene::new_with_root("Second", orthographic_camera(0, 0, 1)));
  // A copy, taken before the call, so its root id does not depend on what annotating does to the
  // document.
  const Scene second = document.scenes()[1];
  ASSERT_TRUE(annotate_import(document, std::string(kNote)));
  const Scene& first = document.scenes()[0];
  EXPECT_EQ(first.node(first.root())->import_warnings, std::vector<std::string>{std::string(kNote)});
  EXPECT_EQ(document.scenes()[1].node(second.root())->import_warnings, std::vector<std::string>{});
}

// Covers both halves of the detour: first the writer refuses, then the writer succeeds and the
// reader refuses.
TEST(ImportAnnotation, AWriterOrReaderRefusalFailsTheRoad) {
  Node odd;
  odd.id = domain::NodeId::fresh();
  // An unknown node's payload must be an object to be written; this array makes
  // scene_to_json_value fail.
  odd.data.kind = domain::UnknownNode{"widget", json::Value::array({json::Value::integer(1)})};
  const Scene scene = with_child(Scene::new_with_root("S", orthographic_camera(0, 0, 1)), odd);
  Document document = Document::untitled();
  document.add_scene(scene);
  auto annotated = annotate_import(document, std::string(kNote));
  ASSERT_FALSE(annotated);
  EXPECT_EQ(annotated.error().message(), "unknown node payload must be an object");
  // The failed call left the root's warnings empty in the document.
  EXPECT_EQ(document.scenes()[0].node(scene.root())->import_warnings, std::vector<std::string>{});

  // A float the writer turned into null does not read back.
  Node camera_bound;
  camera_bound.id = domain::NodeId::fresh();
  // The infinite opacity is written as null without complaint, so the refusal comes from the
  // reader, as an f32 that is null.
  camera_bound.opacity = std::numeric_limits<float>::infinity();
  auto refused = scene_with_import_note(with_child(Scene::new_with_root("S", orthographic_camera(0, 0, 1)), camera_bound),
                                        std::string(kNote));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid type: unit value, expected f32");
}

TEST(SceneValue, FloatsWidenExactlyAndDefaultsAreLeftOut) {
  Node child;
  child.id = domain::NodeId::fresh();
  child.opacity = 0.1F;
  const Scene scene = with_child(Scene::new_with_root("S", orthographic_camera(0, 0, 1)), child);
  auto value = infrastructure::format::scene_to_json_value(scene);
  ASSERT_TRUE(value) << value.error().message();
  // The scene has no device set, and the member is left out instead of being written as null.
  EXPECT_EQ(value->find("prototypeDevice"), nullptr);
  const json::Value* nodes = value->find("nodes");
  ASSERT_NE(nodes, nullptr);
  // 0.1F is not exactly 0.1. Widened to double it prints as 0.10000000149011612, and narrowing
  // that gives the same float back, which the node comparisons above need.
  EXPECT_EQ(json::to_text(*nodes->find(child.id.to_string())->find("opacity")), "0.10000000149011612");

  // A plain node writes exactly its eight members.
  const json::Value& root = *nodes->find(scene.root().to_string());
  // Collected in the object's own order, which is sorted by name, so the expected list is
  // alphabetical.
  std::vector<std::string> names;
  for (const json::Value::Member& member : root.as_object()) names.emplace_back(member.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"children", "data", "id", "locked", "name", "parent", "transform", "visible"}));
  // The parent is written even when there is none: the root carries an explicit null.
  EXPECT_TRUE(root.find("parent")->is_null());
}

}  // namespace
}  // namespace florn::protocol
