// A whole document holding every payload kind, a style table, themes and
// libraries, written and read back through the document's JSON value.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using namespace domain;
using testing::compact;
using testing::value_of;

// Tenths such as 0.1 have no exact binary form, so a round trip also shows that each channel comes
// back as the very same float.
const Rgba kInk{0.1F, 0.2F, 0.3F, 1.0F};

// Shared by the text payload, the "Body" style and the "Dark" theme, so the same style passes
// through three different holders.
TextStyle body_style() {
  return TextStyle{"Inter", 14.0F, FontWeight::SemiBold, FontStyle::Italic, kInk, 0.25F};
}

// `main` is the id of the scene that will hold these payloads, so the scene instance below points
// at its own holder. The reader has to accept that reference as plain data.
std::vector<NodeData> every_kind(const SceneId& main) {
  // The id is derived from three bytes, so no real image is needed. The image, the mesh texture
  // and the environment all refer to it.
  const AssetId asset = AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  Path path;
  path.subpaths.push_back(Subpath{{0.0F, 0.0F}, {Segment{Segment::Line{{10.0F, 5.0F}}}}, true});
  path.fill.push_back(Paint{Paint::Solid{kInk, true}});
  Note note;
  note.text = "Check this";
  note.thread.push_back(CommentMessage{"ann", "today", "looks good", {"edited"}, std::nullopt});
  note.number = 3;
  Image image{asset, {64.0F, 32.0F}, std::nullopt, {}, {}};
  Mesh mesh;
  mesh.source.kind = MeshSource::Box{{1.0F, 2.0F, 3.0F}};
  mesh.material = Material{{1, 1, 1, 1}, {TextureSource::Image{asset}}, 0.1F, 0.5F, {0, 0, 0, 1}, 1.0F};
  SceneInstance instance;
  instance.scene = main;
  instance.size = {100.0F, 80.0F};
  instance.background.kind = Background::Color{kInk};
  // The override is keyed by a freshly made id that belongs to no node of the scene, and it must
  // still survive the round trip.
  instance.overrides.set({NodeId::fresh()}, OverrideValue{OverrideValue::Visible{false}});
  // The unknown payload at the end holds an integer beside a fraction and a nested "type" member,
  // all of which must come back unchanged.
  return {
      NodeData{Group{}},
      NodeData{Frame::with_size(200.0F, 100.0F)},
      NodeData{path},
      NodeData{Text::styled(TextSpan{"Hello", body_style(), std::nullopt})},
      NodeData{note},
      NodeData{image},
      NodeData{mesh},
      NodeData{Camera{0.8F, 0.1F, 1000.0F}},
      NodeData{Light{{LightKind::Point{5.0F}}, {1, 1, 1, 1}, 2.0F, true}},
      NodeData{Environment{asset, 1.0F, 0.5F, {Background::Hdri{}}}},
      NodeData{instance},
      NodeData{UnknownNode{"widget", value_of(R"({"size": [1, 2.5], "deep": {"type": "x"}})")}},
  };
}

// Keeps the id, name, camera and root id of `base` but builds a new node container, with one child
// of the root per payload. The root is a copy, so `base` itself stays as it was.
Scene scene_with(const Scene& base, const std::vector<NodeData>& payloads) {
  OrderedNodes nodes;
  Node root = *base.node(base.root());
  for (const NodeData& payload : payloads) {
    Node node;
    node.id = NodeId::fresh();
    node.name = "node";
    node.parent = base.root();
    node.data = payload;
    // The id has to be recorded before the next statement moves the node away.
    root.children.push_back(node.id);
    nodes.insert(node.id, std::move(node));
  }
  // The root goes in last, once its child list names every payload node.
  nodes.insert(root.id, root);
  return Scene(base.id(), base.name(), SceneKind::ThreeD, base.camera(), {}, base.root(), nodes);
}

Document full_document() {
  const Scene main = Scene::new_with_root("Main", SceneCamera{SceneCamera::Orthographic{{0.0F, 0.0F}, 1.0F}});
  Styles styles;
  styles.insert(Style{StyleId::fresh(), "Ink", StyleValue{StyleValue::Color{{Paint{Paint::Solid{kInk, true}}}}}});
  styles.insert(Style{StyleId::fresh(), "Body", StyleValue{StyleValue::Text{body_style()}}});
  styles.insert(
      Style{StyleId::fresh(), "Lift", StyleValue{StyleValue::Effect{{Effect{Effect::LayerBlur{2.0F, true}}}}}});
  std::vector<Theme> themes{
      Theme{"Light", 1, {{"Ink", StyleValue{StyleValue::Color{{Paint{Paint::Solid{{0, 0, 0, 1}, true}}}}}}}},
      Theme{"Dark", 1, {{"Body", StyleValue{StyleValue::Text{body_style()}}}}},
  };
  std::vector<LibraryRef> libraries{
      LibraryRef{"Icons", LibrarySource{LibrarySource::BuiltIn{"lucide"}}},
      LibraryRef{"Kit", LibrarySource{LibrarySource::File{"/projects/kit.florn"}}},
  };
  // One flag is true and the other false, so both the written and the omitted form of a flag are
  // covered. The active theme names the second entry of `themes`.
  return Document(DocumentId::fresh(), 8, "All kinds", {scene_with(main, every_kind(main.id()))}, std::move(styles),
                  true, false, std::move(themes), std::string("Dark"), std::move(libraries));
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed write
// therefore yields an empty string instead of reading a value that is not there.
std::string written_text(const Document& document) {
  auto value = document_to_json_value(document);
  EXPECT_TRUE(value) << value.error().message();
  return value ? compact(*value) : std::string();
}

TEST(DocumentJsonCollections, EveryKindAndCollectionRoundTripsToIdenticalBytes) {
  const Document original = full_document();
  const std::string text = written_text(original);
  // Reads from parsed text rather than from the value just written, so printing and parsing of
  // numbers are part of the check.
  auto read = document_from_json_value(value_of(text));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->styles(), original.styles());
  EXPECT_EQ(read->themes(), original.themes());
  EXPECT_EQ(read->libraries(), original.libraries());
  EXPECT_EQ(read->active_theme_name(), original.active_theme_name());
  ASSERT_EQ(read->scenes().size(), 1U);
  const Scene& scene = read->scenes()[0];
  ASSERT_EQ(scene.nodes().size(), original.scenes()[0].nodes().size());
  // The node counts are already known to be equal, so finding every original id also shows that
  // the read scene has no extra nodes.
  for (const auto& entry : original.scenes()[0].nodes()) {
    const Node* node = scene.node(entry.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(*node, *entry.node) << compact(node_data_to_json_value(entry.node->data).value_or(json::Value()));
  }
  EXPECT_EQ(written_text(*read), text);
}

// The document's collections, with a style table given as `styles`.
std::string document_with(std::string_view member, std::string_view value) {
  // Doubled braces become single ones in the result. `value` is pasted in as it stands, so it must
  // be JSON text: "themes" with [] ends the object in "themes": [].
  return fmt::format(R"({{"id": "0190a000-0000-7000-8000-000000000001", "name": "d", "schemaVersion": 8,)"
                     R"( "scenes": [], "{}": {}}})",
                     member, value);
}

TEST(DocumentJsonCollections, CollectionFaultsEndTheWholeRead) {
  const std::string id = "0190a000-0000-7000-8000-0000000000aa";
  const std::string entry = fmt::format(R"({{"id": "{}", "name": "Ink", "kind": "color", "colors": []}})", id);
  struct Case {
    std::string text;
    std::string message;
  };
  // The second case repeats an id and then adds an unknown kind, and the unknown kind is what gets
  // reported. The duplicate check therefore comes after every entry of the table has been read.
  const Case cases[] = {
      {document_with("styles", fmt::format("[{0}, {0}]", entry)), "two styles share one identifier"},
      {document_with("styles", fmt::format(R"([{0}, {0}, {{"id": "{1}", "name": "x", "kind": "gloss"}}])", entry, id)),
       "unknown variant `gloss`, expected one of `color`, `text`, `effect`"},
      {document_with("themes", R"([{"version": 1, "name": "n", "styles": [], "mode": "dark"}])"),
       "unknown field `mode`, expected one of `version`, `name`, `styles`"},
      {document_with("libraries", R"([{"name": "n", "source": {"type": "file", "value": "p", "extra": 1}}])"),
       R"(invalid value: string "extra", expected "type" or "value")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = document_from_json_value(value_of(c.text));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), c.message);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
