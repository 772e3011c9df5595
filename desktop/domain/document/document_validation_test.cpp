/*
 * Builds small documents with chosen faults and compares the complete list of problems, paths and
 * messages included, so a missing, extra or reordered problem fails a test. The helpers make
 * styles, themes, libraries and nodes that are sound by default, and `Parts` gathers them and
 * hands them to the `Document` constructor unchecked. Scenes are copied into `Parts`, so each test
 * finishes editing them first. Identifiers are fresh on each run, and expected texts are therefore
 * formatted from the identifiers the helpers return.
 */
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/scene_validation.hpp"

namespace florn::domain {

// Failures print problems as (path, message).
static void PrintTo(const ValidationProblem& problem, std::ostream* out) {
  *out << "(" << problem.path << ", " << problem.message << ")";
}

namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::instance_node;
using internal::make_node;
using internal::two_d_scene;

using Problems = std::vector<ValidationProblem>;

constexpr Rgba kRed{1, 0, 0, 1};
// Every theme fault gives this one text, so an expected problem shows that the themes were refused
// but not for which reason.
constexpr std::string_view kInvalidTheme =
    "invalid theme: check version, names, unique style names, kinds, values and limits";

constexpr std::string_view kBadLibraryName =
    "invalid library: name must be nonempty, at most 256 characters, and not this file";

// `Paint::one` gives a list holding a single paint, which is the form a colour style stores.
StyleValue color_value() { return StyleValue{StyleValue::Color{Paint::one(kRed)}}; }

StyleValue text_value() {
  TextStyle style;
  style.family = "Inter";
  style.size = 16;
  return StyleValue{StyleValue::Text{style}};
}

StyleValue effect_value() { return StyleValue{StyleValue::Effect{{Effect{Effect::LayerBlur{4.0F, true}}}}}; }

// A colour value with an image paint and no image named. Put in a theme, it is enough to make that
// theme invalid.
StyleValue image_value() {
  return StyleValue{StyleValue::Color{{Paint{Paint::Image{std::nullopt, ImageFit::Fill, 1.0F, false}}}}};
}

// A 3D scene with a camera that can project.
Scene three_d_scene(std::string name) {
  // The 2D scene serves as a source of an identifier, a root and nodes. The scene is then built
  // anew, because its kind and camera are set through the constructor.
  const Scene made = two_d_scene(std::move(name));
  const SceneCamera camera{SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 1.0F, 0.1F, 1000.0F}};
  return Scene(made.id(), made.name(), SceneKind::ThreeD, camera, made.prototype_device(), made.root(), made.nodes());
}

// Each call draws a new identifier, so styles with equal names remain separate entries in the
// document.
Style style_of(std::string name, StyleValue value) {
  return Style{StyleId::fresh(), std::move(name), std::move(value)};
}

// The theme holds one style at the current version. With the default value it is valid as long as
// its name is, so a test can break exactly one thing.
Theme theme_named(std::string name, StyleValue value = color_value()) {
  return Theme{std::move(name), Theme::current_version, {ThemeStyle{"Primary", std::move(value)}}};
}

LibraryRef file_library(std::string name, std::string path) {
  return LibraryRef{std::move(name), LibrarySource{LibrarySource::File{std::move(path)}}};
}

// With `std::nullopt` the span names no style and the node adds no style reference. With an
// identifier, the reference is checked as `TextColor`.
Node text_node(std::optional<StyleId> span_style) {
  TextSpan span;
  span.text = "Hello";
  span.style.family = "Inter";
  span.style.size = 16;
  span.color_style = span_style;
  return make_node("Label", NodeData{Text::styled(span)});
}

// An empty `TextureSource` makes a mesh that refers to no scene, which suits tests that are about
// something else.
Node mesh_node(TextureSource texture) {
  Mesh mesh;
  mesh.material.base_color_texture = std::move(texture);
  return make_node("Object", NodeData{std::move(mesh)});
}

Interaction navigate_to(InteractionTarget target) {
  Interaction interaction;
  interaction.action = Action{Action::Navigate{std::move(target)}};
  return interaction;
}

// The parts of a document, assembled as a reader would hand them over:
// nothing is checked on the way in.
struct Parts {
  // The defaults describe an empty document with no problems, so whatever a test finds comes from
  // the parts it filled in.
  std::uint32_t schema = Document::current_schema_version;
  std::vector<Scene> scenes;
  Styles styles;
  std::vector<Theme> themes;
  std::optional<std::string> active_theme;
  std::vector<LibraryRef> libraries;

  [[nodiscard]] Document document() const {
    // Each call copies the parts into a new document with a new identifier. A test can therefore
    // change `Parts` between calls, as the table-driven tests do with `scenes`.
    return Document(DocumentId::fresh(), schema, "Doc", scenes, styles, true, false, themes, active_theme, libraries);
  }
  [[nodiscard]] Problems problems() const { return document().validation_problems(); }
  StyleId add_style(Style style) {
    // The identifier is copied first because the next line moves the style away.
    const StyleId id = style.id;
    styles.insert(std::move(style));
    return id;
  }
};

// `scene` is the position in `Parts::scenes`, not an identifier, so it must follow the order in
// which the test lists its scenes.
std::string node_path(std::size_t scene, const NodeId& node) {
  return fmt::format("scenes[{}].nodes.{}.data", scene, node.to_string());
}

TEST(DocumentValidation, SoundDocumentHasNoProblems) {
  Parts parts;
  Scene component = two_d_scene("Button");
  Scene page = two_d_scene("Page");
  const StyleId fill = parts.add_style(style_of("Primary", color_value()));
  Node card = frame_node("Card", 100, 50);
  card.styles.set(StyleKind::Color, fill);
  // The card goes in before the button because the interaction needs its identifier. Placed
  // directly under the root, it is a top-level frame and so a legal target.
  const NodeId card_id = add_node(page, page.root(), std::move(card));
  Node button = instance_node("Button", component.id());
  button.interactions.push_back(navigate_to(InteractionTarget{InteractionTarget::Artboard{card_id}}));
  add_node(page, page.root(), std::move(button));
  // `component` has to be listed as well, or the instance on the page would point to a scene that
  // does not exist.
  parts.scenes = {component, page};
  parts.themes = {theme_named("Dark")};
  parts.active_theme = "Dark";
  parts.libraries = {file_library("Icons", "icons.florn")};

  EXPECT_EQ(parts.problems(), Problems{});
}

TEST(DocumentValidation, DocumentWidePartsInCheckOrder) {
  Parts parts;
  parts.schema = 7;
  parts.themes = {theme_named("Dark"), theme_named("Dark")};
  parts.active_theme = "Light";
  // The second library repeats only the source of the first. The fourth repeats only the name of
  // the third, and as that name is blank it gets two problems: its own fault, then the repeat.
  parts.libraries = {file_library("Icons", "icons.florn"), file_library("Other", "icons.florn"),
                     file_library(" ", "blank.florn"), file_library(" ", "again.florn")};
  // One character past the limit. The 256-character name added below is exactly at it and must
  // bring no problem.
  Style long_name = style_of(std::string(257, 'x'), color_value());
  const StyleId long_id = long_name.id;
  parts.add_style(std::move(long_name));
  parts.add_style(style_of(std::string(256, 'y'), color_value()));

  const Problems expected{
      {"schemaVersion", "schema 7 is not the current schema 8"},
      {"themes", std::string(kInvalidTheme)},
      {"libraries/1", "duplicate library attachment"},
      {"libraries/2", std::string(kBadLibraryName)},
      {"libraries/3", std::string(kBadLibraryName)},
      {"libraries/3", "duplicate library attachment"},
      {"activeTheme", "theme \"Light\" is not in this document"},
      {fmt::format("styles.{}", long_id.to_string()),
       fmt::format("style \"{}\" holds a value a document may not", std::string(257, 'x'))},
  };
  EXPECT_EQ(parts.problems(), expected);
}

// Text that is not UTF-8 could be written but never read back, so a
// document holding it must not pass as fit to save, and renaming refuses it.
TEST(DocumentValidation, TextThatIsNotUtf8IsReportedAndRefused) {
  // The byte 0xFF occurs nowhere in valid UTF-8. The space after it also ends the hex escape,
  // which would otherwise take in any hex digits that followed.
  const std::string bad = "bad \xff name";
  Parts parts;
  parts.scenes = {two_d_scene(bad)};
  parts.themes = {theme_named(bad)};
  const StyleId style = parts.add_style(style_of(bad, color_value()));
  // The same bad name is reported in three ways: the themes give only their general message, the
  // style gets a problem at its own name, and the scene's comes from the scene's own validation
  // with the index put in front.
  const Problems expected{
      {"themes", std::string(kInvalidTheme)},
      {fmt::format("styles.{}.name", style.to_string()), "text is not valid UTF-8"},
      {"scenes[0].name", "text is not valid UTF-8"},
  };
  EXPECT_EQ(parts.problems(), expected);

  // The second half starts from a sound document and tries to bring the bad text in through edits.
  // Each edit must fail with the same message.
  Parts sound;
  sound.scenes = {two_d_scene("Page")};
  const StyleId kept = sound.add_style(style_of("Primary", color_value()));
  Document document = sound.document();
  const auto renamed = document.rename_scene(document.scenes()[0].id(), bad);
  ASSERT_FALSE(renamed.has_value());
  EXPECT_EQ(renamed.error().message(), "name: text is not valid UTF-8");
  const auto restyled = document.rename_style(kept, bad);
  ASSERT_FALSE(restyled.has_value());
  EXPECT_EQ(restyled.error().message(), "name: text is not valid UTF-8");
  const auto inserted = document.insert_style(style_of(bad, color_value()));
  ASSERT_FALSE(inserted.has_value());
  EXPECT_EQ(inserted.error().message(), "name: text is not valid UTF-8");
  // A refused edit must leave the old names in place, not a partly applied change.
  EXPECT_EQ(document.scenes()[0].name(), "Page");
  EXPECT_EQ(document.style(kept)->name, "Primary");
}

TEST(DocumentValidation, SchemaSevenIsNotCurrent) {
  Parts parts;
  parts.schema = 7;
  EXPECT_EQ(parts.problems(), (Problems{{"schemaVersion", "schema 7 is not the current schema 8"}}));
}

TEST(DocumentValidation, ThemeCatalogueGivesAtMostOneProblem) {
  // 129 themes with distinct names, each valid by itself, so their number is the only fault.
  const auto many = [] {
    std::vector<Theme> themes;
    for (int i = 0; i < 129; ++i) themes.push_back(theme_named(fmt::format("Theme {}", i)));
    return themes;
  };
  const auto broken = [] {
    // Three kinds of fault at once: an image paint, a blank name and a repeated name. Still one
    // problem is expected, because the check stops at the first.
    return std::vector<Theme>{theme_named("Raster", image_value()), theme_named(""), theme_named("A"),
                              theme_named("A")};
  };
  struct Case {
    const char* name;
    std::vector<Theme> themes;
    bool fits;
  };
  const std::vector<Case> cases{
      {"128 themes",
       [&] {
         // Dropping one of the 129 leaves exactly the 128 that are allowed, which pins the limit
         // from both sides.
         std::vector<Theme> themes = many();
         themes.pop_back();
         return themes;
       }(),
       true},
      {"129 valid themes", many(), false},
      {"image paint, blank name and a repeated name", broken(), false},
      {"only an image paint", {theme_named("Raster", image_value())}, false},
      {"a repeated name", {theme_named("A"), theme_named("A")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts parts;
    parts.themes = c.themes;
    const Problems expected = c.fits ? Problems{} : Problems{{"themes", std::string(kInvalidTheme)}};
    EXPECT_EQ(parts.problems(), expected);
  }
}

TEST(DocumentValidation, TooManyStylesStillChecksEachStyle) {
  Parts parts;
  // These fill the document to its limit of 4096, so the single style added below makes 4097.
  for (int i = 0; i < 4096; ++i) parts.add_style(style_of(fmt::format("Style {}", i), color_value()));
  std::vector<Paint> too_many;
  // 65 paints are more than a style value may hold, which makes this style faulty in its own
  // right. Its problem must appear even though the count has already been reported.
  for (int i = 0; i < 65; ++i) too_many.push_back(Paint::one(kRed).front());
  const StyleId bad = parts.add_style(style_of("Busy", StyleValue{StyleValue::Color{too_many}}));

  const Problems expected{
      {"styles", "4097 styles is past the 4096 this build holds"},
      {fmt::format("styles.{}", bad.to_string()), "style \"Busy\" holds a value a document may not"},
  };
  EXPECT_EQ(parts.problems(), expected);
}

TEST(DocumentValidation, ScenesAreCheckedAndRerooted) {
  Parts parts;
  Scene first = two_d_scene("First");
  Scene broken = two_d_scene("Broken");
  const NodeId frame = add_node(broken, broken.root(), frame_node("Card", 10, 10));
  // The edit itself accepts an opacity of 2, and the fault shows up only when the scene is
  // validated.
  ASSERT_TRUE(broken.edit_node(frame, [](Node& node) { node.opacity = 2.0F; }).has_value());
  // Same id as `first`, under another name.
  Scene twin(first.id(), "Twin", SceneKind::TwoD, first.camera(), first.prototype_device(), first.root(),
             first.nodes());
  Scene page = two_d_scene("Page");
  // The identifier is shared by `first` and `twin`, yet the instance is no problem: it resolves to
  // the earlier scene.
  add_node(page, page.root(), instance_node("Uses the id", first.id()));
  parts.scenes = {first, broken, twin, page};

  Problems expected;
  // The expected problems are taken from the scene's own validation, so this test fixes the prefix
  // and the order but not the wording of scene problems.
  for (const ValidationProblem& problem : validation_problems(broken)) {
    expected.push_back({"scenes[1]." + problem.path, problem.message});
  }
  // Without this, a scene validation that found nothing would let the test pass without showing
  // that problems get the prefix.
  ASSERT_FALSE(expected.empty());
  expected.push_back({"scenes[2].id", fmt::format("scene id SceneId({}) duplicates an earlier scene named \"First\"",
                                                  first.id().to_string())});
  EXPECT_EQ(parts.problems(), expected);
}

TEST(DocumentValidation, NodeReferencesToScenes) {
  Parts parts;
  Scene flat = two_d_scene("Flat");
  const NodeId screen = add_node(flat, flat.root(), frame_node("Screen", 10, 10));
  const NodeId nested = add_node(flat, screen, frame_node("Nested", 5, 5));
  Scene solid = three_d_scene("Solid");
  // Neither this scene nor `stranger` is added to anything, so references to them are sure to
  // dangle.
  const SceneId missing = SceneId::fresh();
  const NodeId stranger = NodeId::fresh();

  struct Case {
    const char* name;
    Node node;
    std::vector<std::string> messages;
  };
  // Leaving the artboard out makes a texture of the whole scene.
  const auto texture = [](SceneId scene, std::optional<NodeId> artboard = std::nullopt) {
    return TextureSource{TextureSource::Scene{scene, artboard}};
  };
  // The cases show where the check stops. A missing scene gives one message although its artboard
  // is unknown too, while a 3D scene is still searched for the artboard and gives two.
  const std::vector<Case> cases{
      {"instance of a missing scene",
       instance_node("Ghost", missing),
       {fmt::format("instanced scene SceneId({}) does not exist", missing.to_string())}},
      {"texture from a missing scene",
       mesh_node(texture(missing, stranger)),
       {fmt::format("texture scene SceneId({}) does not exist", missing.to_string())}},
      {"texture from a 3D scene with a missing artboard",
       mesh_node(texture(solid.id(), stranger)),
       {fmt::format("texture scene SceneId({}) must be 2D", solid.id().to_string()),
        fmt::format("texture artboard {} is not in scene SceneId({})", stranger.to_string(), solid.id().to_string())}},
      {"texture artboard nested in a frame",
       mesh_node(texture(flat.id(), nested)),
       {fmt::format("texture artboard {} must be a top-level frame", nested.to_string())}},
      {"texture artboard that is the root",
       mesh_node(texture(flat.id(), flat.root())),
       {fmt::format("texture artboard {} must be a top-level frame", flat.root().to_string())}},
      {"texture of a whole scene", mesh_node(texture(flat.id())), {}},
      {"texture of a top-level frame", mesh_node(texture(flat.id(), screen)), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mesh nodes are placed in a 3D holder and the other nodes in a 2D one.
    Scene holder = c.node.data.get_if<Mesh>() != nullptr ? three_d_scene("Holder") : two_d_scene("Holder");
    const NodeId id = add_node(holder, holder.root(), c.node);
    // The holder comes third, which is why the expected paths use index 2. Replacing the list
    // drops the holder of the previous case.
    parts.scenes = {flat, solid, holder};
    Problems expected;
    for (const std::string& message : c.messages) expected.push_back({node_path(2, id), message});
    EXPECT_EQ(parts.problems(), expected);
  }
}

TEST(DocumentValidation, NodeStyleReferences) {
  Parts parts;
  const StyleId color = parts.add_style(style_of("Primary", color_value()));
  const StyleId text = parts.add_style(style_of("Body", text_value()));
  const StyleId effect = parts.add_style(style_of("Blur", effect_value()));
  const StyleId deleted = StyleId::fresh();

  // The node is taken by value, so each case dresses its own copy.
  const auto wearing = [](Node node, StyleKind slot, const StyleId& id) {
    node.styles.set(slot, id);
    return node;
  };
  struct Case {
    const char* name;
    Node node;
    bool three_d;
    std::vector<std::string> messages;
  };
  // The stroke colour cases name a colour style and pass the value check, so the text node fails
  // only on what it may wear. The mesh with a fill gets two messages because the 3D problem does
  // not end the check, whereas the mesh with an effect gets one, as a mesh may wear effects.
  const std::vector<Case> cases{
      {"group wearing a colour style",
       wearing(make_node("Group", NodeData{Group{}}), StyleKind::Color, color),
       false,
       {"a group node cannot wear a color style"}},
      {"text wearing a stroke colour",
       wearing(text_node(std::nullopt), StyleKind::StrokeColor, color),
       false,
       {"a text node cannot wear a color style"}},
      {"frame wearing a text style",
       wearing(frame_node("Card", 1, 1), StyleKind::Text, text),
       false,
       {"a frame node cannot wear a text style"}},
      {"frame fill naming a text style",
       wearing(frame_node("Card", 1, 1), StyleKind::Color, text),
       false,
       {fmt::format("style {} is named for Color but holds Text", text.to_string())}},
      {"span naming a deleted colour style",
       text_node(deleted),
       false,
       {fmt::format("style {} named for TextColor is not in this document", deleted.to_string())}},
      {"span naming an effect style",
       text_node(effect),
       false,
       {fmt::format("style {} is named for TextColor but holds Effect", effect.to_string())}},
      {"instance wearing a stroke colour",
       wearing(instance_node("Button", SceneId::fresh()), StyleKind::StrokeColor, color),
       false,
       {}},
      {"mesh in a 3D scene wearing an effect",
       wearing(mesh_node(TextureSource{}), StyleKind::Effect, effect),
       true,
       {fmt::format("style {} is named on a node in a 3D scene, which draws no an effect style", effect.to_string())}},
      {"mesh in a 3D scene wearing a fill",
       wearing(mesh_node(TextureSource{}), StyleKind::Color, color),
       true,
       {fmt::format("style {} is named on a node in a 3D scene, which draws no a color style", color.to_string()),
        "a mesh node cannot wear a color style"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene holder = c.three_d ? three_d_scene("Holder") : two_d_scene("Holder");
    const NodeId id = add_node(holder, holder.root(), c.node);
    parts.scenes = {holder};
    Problems expected;
    // Messages are listed per case without a path, since the node's identifier is known only once
    // it has been added to its holder.
    for (const std::string& message : c.messages) expected.push_back({node_path(0, id), message});
    Problems found = parts.problems();
    // An instance of an unknown scene is reported too; only styles matter here.
    std::erase_if(found, [](const ValidationProblem& p) { return p.message.starts_with("instanced scene"); });
    EXPECT_EQ(found, expected);
  }
}

TEST(DocumentValidation, Interactions) {
  Parts parts;
  Scene page = two_d_scene("Page");
  const NodeId screen = add_node(page, page.root(), frame_node("Screen", 10, 10));
  // The order of these additions matters: the nodes are visited by ascending identifier, and the
  // expected list relies on the root coming before the button.
  const NodeId nested = add_node(page, screen, frame_node("Nested", 5, 5));
  const NodeId label = add_node(page, page.root(), text_node(std::nullopt));
  const NodeId button = add_node(page, screen, frame_node("Button", 2, 2));
  Scene solid = three_d_scene("Solid");
  const NodeId outside = NodeId::fresh();

  const auto to_node = [](const NodeId& id) { return navigate_to(InteractionTarget{InteractionTarget::Artboard{id}}); };
  Interaction scroll;
  // The target is in no scene at all, so it cannot be found in the one the button is in.
  scroll.action = Action{Action::ScrollTo{outside}};
  Interaction overlay;
  // `nested` lies inside `screen`, so the overlay must be refused with the same text as navigating
  // to it.
  overlay.action = Action{Action::OpenOverlay{nested}};
  Interaction close;
  close.action = Action{Action::CloseOverlay{}};

  ASSERT_TRUE(page.edit_node(button,
                             [&](Node& node) {
                               // Eight interactions give six problems, in this order. The one to
                               // `screen` is legal, as it is a top-level frame, and closing an
                               // overlay has no target to check.
                               node.interactions = {
                                   to_node(nested),
                                   to_node(label),
                                   to_node(page.root()),
                                   to_node(screen),
                                   scroll,
                                   overlay,
                                   close,
                                   navigate_to(InteractionTarget{InteractionTarget::Scene{solid.id()}})};
                             })
                  .has_value());
  // The target is a legal one, so the problem comes from the root carrying an interaction at all.
  ASSERT_TRUE(page.edit_node(page.root(), [&](Node& node) { node.interactions = {to_node(screen)}; }).has_value());
  const NodeId object = add_node(solid, solid.root(), make_node("Group", NodeData{Group{}}));
  // Closing an overlay is always allowed in a 2D scene, so only the scene's kind can be at fault.
  // Two of them give two equal problems, one for each interaction.
  ASSERT_TRUE(solid.edit_node(object, [&](Node& node) { node.interactions = {close, close}; }).has_value());
  // Copies are taken here, so the edits above have to come first.
  parts.scenes = {page, solid};

  const std::string on = fmt::format("an interaction on node {} cannot target", button.to_string());
  const Problems expected{
      {node_path(0, page.root()), "the scene root cannot carry interactions"},
      {node_path(0, button),
       fmt::format("{} Artboard {{ node: NodeId({}) }}: only a top-level frame is a screen", on, nested.to_string())},
      {node_path(0, button),
       fmt::format("{} Artboard {{ node: NodeId({}) }}: only a frame is a screen", on, label.to_string())},
      {node_path(0, button), fmt::format("{} Artboard {{ node: NodeId({}) }}: only a top-level frame is a screen", on,
                                         page.root().to_string())},
      {node_path(0, button), fmt::format("an interaction on node {} scrolls to {}, which is not in scene {}",
                                         button.to_string(), outside.to_string(), page.id().to_string())},
      {node_path(0, button),
       fmt::format("{} Artboard {{ node: NodeId({}) }}: only a top-level frame is a screen", on, nested.to_string())},
      {node_path(0, button), fmt::format("{} Scene {{ scene: SceneId({}) }}: a 3D scene is object design, not a page",
                                         on, solid.id().to_string())},
      {node_path(1, object), "interactions are only legal in 2D scenes"},
      {node_path(1, object), "interactions are only legal in 2D scenes"},
  };
  // Fresh ids ascend, so the root comes first in node order.
  EXPECT_EQ(parts.problems(), expected);
}

TEST(DocumentValidation, CrossSceneCycles) {
  // Scenes that instance each other as given by `edges` (host, instanced).
  const auto cycle_problems = [](std::size_t count, const std::vector<std::pair<std::size_t, std::size_t>>& edges) {
    std::vector<Scene> scenes;
    for (std::size_t i = 0; i < count; ++i) scenes.push_back(two_d_scene(fmt::format("S{}", i)));
    for (const auto& [host, instanced] : edges) {
      add_node(scenes[host], scenes[host].root(), instance_node("Instance", scenes[instanced].id()));
    }
    Parts parts;
    parts.scenes = scenes;
    std::vector<SceneId> named;
    const Problems problems = parts.problems();
    for (const ValidationProblem& problem : problems) {
      EXPECT_EQ(problem.path, "scenes");
      for (const Scene& scene : scenes) {
        // Finds which scene a message names by building the message for each scene. A problem that
        // fits none leaves `named` shorter than `problems`, and the size check below then fails.
        if (problem.message == fmt::format("cross-scene dependency cycle reaches scene {}", scene.id().debug())) {
          named.push_back(scene.id());
        }
      }
    }
    // Nothing but the cycle problems is reported.
    EXPECT_EQ(problems.size(), named.size());
    return std::pair(scenes, named);
  };

  {
    SCOPED_TRACE("two scenes instancing each other");
    const auto [scenes, named] = cycle_problems(2, {{0, 1}, {1, 0}});
    // The walk starts from the smallest identifier, so the path returns to that scene and it is
    // the one named. The second scene is already done by then and adds nothing.
    EXPECT_EQ(named, std::vector<SceneId>{std::min(scenes[0].id(), scenes[1].id())});
  }
  {
    SCOPED_TRACE("a scene instancing itself");
    const auto [scenes, named] = cycle_problems(1, {{0, 0}});
    // The scene is expanded, pushes itself and is found on its own path, which gives one problem.
    EXPECT_EQ(named, std::vector<SceneId>{scenes[0].id()});
  }
  {
    SCOPED_TRACE("a chain and a diamond without a cycle");
    // Scene 3 is reached through both 1 and 2. The second time it is done rather than on the path,
    // so sharing a dependency does not count as a cycle.
    const auto [scenes, named] = cycle_problems(4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}});
    EXPECT_TRUE(named.empty());
  }
  {
    SCOPED_TRACE("a long chain closing on its start");
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    // Runs from 0 to 1998 and gives 1999 edges; the edge added below from 1999 to 0 closes the
    // ring. Only that last edge leads back onto the path, so one problem is expected for all 2000
    // scenes.
    for (std::size_t i = 0; i + 1 < 2000; ++i) edges.emplace_back(i, i + 1);
    edges.emplace_back(1999, 0);
    const auto [scenes, named] = cycle_problems(2000, edges);
    EXPECT_EQ(named.size(), 1U);
  }
}

}  // namespace
}  // namespace florn::domain
