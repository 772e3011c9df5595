/*
 * Covers the parts of `Document` outside style editing: its starting values, the scene list, the
 * theme catalogue, the library list, collected assets and equality. Many tests check two things
 * about a refusal: which error wins when more than one applies, and that the document or the list
 * concerned is unchanged. Successful edits usually answer the previous value or position, and the
 * tests use that answer to show an edit can be reversed. Equality is tested last, as comparison by
 * value, and the refusal tests above depend on it.
 */
#include "domain/document/document.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/internal/test_scenes.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::instance_node;
using internal::make_node;
using internal::two_d_scene;

// Themes built here share the same single style and differ only in name, so comparing lists of
// them shows which themes are present and in what order.
Theme theme_named(std::string name) {
  return Theme{std::move(name), Theme::current_version,
               {ThemeStyle{"Primary", StyleValue{StyleValue::Color{Paint::one(Rgba{1, 0, 0, 1})}}}}};
}

// Name and path are separate arguments because attaching refuses a clash in either one.
LibraryRef file_library(std::string name, std::string path) {
  return LibraryRef{std::move(name), LibrarySource{LibrarySource::File{std::move(path)}}};
}

TEST(Document, UntitledHoldsTheStartingValues) {
  const Document first = Document::untitled();
  const Document second = Document::untitled();
  // Each untitled document gets an id of its own, so two new documents are not the same document
  // even with equal contents.
  EXPECT_NE(first.id(), second.id());
  for (const Document* document : {&first, &second}) {
    EXPECT_EQ(document->name(), "Untitled");
    EXPECT_EQ(document->schema_version(), 8U);
    EXPECT_TRUE(document->scenes().empty());
    EXPECT_TRUE(document->styles().empty());
    EXPECT_TRUE(document->pixel_grid());
    EXPECT_FALSE(document->snap_to_pixel());
    EXPECT_TRUE(document->themes().empty());
    EXPECT_EQ(document->active_theme_name(), std::nullopt);
    EXPECT_TRUE(document->libraries().empty());
  }
}

TEST(Document, InsertSceneChecksIdBeforeIndex) {
  Document document = Document::untitled();
  const SceneId a = document.add_scene(two_d_scene("A"));
  const SceneId b = document.add_scene(two_d_scene("B"));

  // With two scenes the valid positions are 0 to 2, where 2 appends, so 3 is the first one
  // refused.
  const auto out_of_bounds = document.insert_scene(3, two_d_scene("C"));
  ASSERT_FALSE(out_of_bounds.has_value());
  EXPECT_EQ(out_of_bounds.error().message(), "scene insertion index 3 is out of bounds for 2 scene(s)");

  // A taken id is reported even when the index is out of range too.
  Scene again = *document.scene(a);
  // The copied scene keeps its id, so this call is wrong in both respects.
  const auto duplicate = document.insert_scene(7, std::move(again));
  ASSERT_FALSE(duplicate.has_value());
  EXPECT_EQ(duplicate.error().message(), fmt::format("scene SceneId({}) is already in this document", a));

  const auto appended = document.insert_scene(2, two_d_scene("C"));
  ASSERT_TRUE(appended.has_value());
  const auto first = document.insert_scene(0, two_d_scene("D"));
  ASSERT_TRUE(first.has_value());
  std::vector<SceneId> order;
  for (const Scene& scene : document.scenes()) order.push_back(scene.id());
  // C went in at 2, the end, and D at 0, pushing the others back, which gives D, A, B, C.
  EXPECT_EQ(order, (std::vector<SceneId>{*first, a, b, *appended}));
}

// `add_scene` has no error to return: a repeated id there ends the program, whereas `insert_scene`
// reports it as `DuplicateScene`. Use `insert_scene` where the id may already be present.
TEST(DocumentDeathTest, AddingASceneTwiceIsAnInternalFault) {
  Document document = Document::untitled();
  const Scene scene = two_d_scene();
  document.add_scene(scene);
  // The scene is passed as a copy both times, so the second call brings the same id. The statement
  // runs in a child process, and the test itself carries on.
  EXPECT_DEATH(document.add_scene(scene), "a newly constructed scene must have a unique identifier");
}

TEST(Document, RemoveSceneIsRefusedWhileInstanced) {
  Document document = Document::untitled();
  const SceneId host = document.add_scene(two_d_scene("Host"));
  const SceneId component = document.add_scene(two_d_scene("Component"));
  Scene* host_scene = document.scene_mut(host);
  const NodeId instance = add_node(*host_scene, host_scene->root(), instance_node("Card", component));
  // Taken after the instance is in place, so the comparison after the refusal also covers the node
  // that caused it.
  const Document before = document;

  const auto refused = document.remove_scene_with_index(component);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            fmt::format("scene SceneId({}) is still used by 1 node(s) and cannot be deleted", component));
  EXPECT_EQ(document, before);

  // Deleting the only instance lifts the refusal.
  ASSERT_TRUE(document.scene_mut(host)->remove(instance).has_value());
  auto removed = document.remove_scene_with_index(component);
  ASSERT_TRUE(removed.has_value());
  // The host sits at 0 and the component at 1. The scene comes back with its position, which is
  // what `insert_scene` needs to restore it.
  EXPECT_EQ(removed->index, 1U);
  EXPECT_EQ(removed->scene.name(), "Component");
  EXPECT_EQ(document.scenes().size(), 1U);

  const auto unknown = document.remove_scene_with_index(component);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message(), fmt::format("scene SceneId({}) is not in this document", component));
}

// The only instance lives in the very scene being removed. It still counts as a use, so the
// removal is refused with a count of 1.
TEST(Document, RemoveSceneCountsItsOwnInstancesOfItself) {
  Document document = Document::untitled();
  const SceneId page = document.add_scene(two_d_scene());
  Scene* scene = document.scene_mut(page);
  add_node(*scene, scene->root(), instance_node("Self", page));
  const auto refused = document.remove_scene_with_index(page);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (DocumentError::SceneInUse{page, 1}));
}

TEST(Document, RenameSceneAnswersThePreviousName) {
  Document document = Document::untitled();
  const SceneId page = document.add_scene(two_d_scene("Page 1"));
  // Read before the rename so that the two values can be compared afterwards.
  const std::uint64_t stamp = document.scene(page)->stamp();
  // An empty name is accepted for a scene.
  const auto renamed = document.rename_scene(page, "");
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(*renamed, "Page 1");
  EXPECT_EQ(document.scene(page)->name(), "");
  // A name is no node content: whatever was derived from the nodes stays.
  EXPECT_EQ(document.scene(page)->stamp(), stamp);

  const SceneId stranger = SceneId::fresh();
  EXPECT_EQ(document.rename_scene(stranger, "x").error(), DocumentError::UnknownScene{stranger});
}

TEST(Document, ActiveThemeMustNameACatalogueTheme) {
  Document document = Document::untitled();
  ASSERT_TRUE(document.set_themes({theme_named("Dark"), theme_named("Light")}).has_value());

  // Theme names are matched exactly, so "dark" does not find "Dark".
  const auto wrong_case = document.set_active_theme("dark");
  ASSERT_FALSE(wrong_case.has_value());
  EXPECT_EQ(wrong_case.error().message(), "theme \"dark\" is not in this document");

  const auto activated = document.set_active_theme("Dark");
  ASSERT_TRUE(activated.has_value());
  // The answer is the name that was active before: nothing on the first activation, "Dark" once it
  // is cleared.
  EXPECT_EQ(*activated, std::nullopt);
  ASSERT_NE(document.active_theme(), nullptr);
  EXPECT_EQ(document.active_theme()->name, "Dark");
  const auto cleared = document.set_active_theme(std::nullopt);
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(*cleared, std::optional<std::string>("Dark"));
  EXPECT_EQ(document.active_theme(), nullptr);
}

// The constructor accepts an active name that no theme carries, which `set_active_theme` would
// refuse. `active_theme()` then answers null, so callers have to handle null even when a name is
// stored.
TEST(Document, ActiveThemeOfAStoredNameWithoutThemeIsNone) {
  const Document document(DocumentId::fresh(), 8, "Stored", {}, Styles{}, true, false, {theme_named("Dark")},
                          "Gone", {});
  EXPECT_EQ(document.active_theme(), nullptr);
}

TEST(Document, SetThemesRefusals) {
  std::vector<Theme> full;
  // 128 themes is the most a catalogue may hold. This list is the accepted row, and one more theme
  // makes the refused one.
  for (int i = 0; i < 128; ++i) full.push_back(theme_named(fmt::format("Theme {}", i)));
  std::vector<Theme> over = full;
  over.push_back(theme_named("One more"));
  Theme broken = theme_named("Broken");
  // Only the version is altered, so it alone is the reason for refusing this theme.
  broken.version = 2;

  const struct {
    std::string label;
    std::vector<Theme> themes;
    std::optional<std::string> error;
  } cases[] = {
      {"128 themes", full, std::nullopt},
      {"129 themes", over, "invalid theme: check version, names, unique style names, kinds, values and limits"},
      {"repeated name", {theme_named("Dark"), theme_named("Dark")},
       "invalid theme: check version, names, unique style names, kinds, values and limits"},
      {"invalid theme", {broken}, "invalid theme: check version, names, unique style names, kinds, values and limits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row starts from an empty catalogue, so a refused list must leave it empty, with no
    // themes from the front of the list kept.
    Document document = Document::untitled();
    const auto result = document.set_themes(c.themes);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), *c.error);
      EXPECT_TRUE(document.themes().empty());
    } else {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(document.themes(), c.themes);
    }
  }
}

// Replacing the catalogue may not drop the theme that is active, or the active name would point at
// nothing.
TEST(Document, SetThemesKeepsTheActiveThemeNamed) {
  Document document = Document::untitled();
  ASSERT_TRUE(document.set_themes({theme_named("Dark")}).has_value());
  ASSERT_TRUE(document.set_active_theme("Dark").has_value());

  // The new list is valid in itself; it is refused because "Dark" is active and missing from it.
  // The error names the active theme, not one of the new ones.
  const auto refused = document.set_themes({theme_named("Light")});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "theme \"Dark\" is not in this document");
  EXPECT_EQ(document.themes(), std::vector<Theme>{theme_named("Dark")});

  // Once no theme is active the same list is accepted, and the answer is the catalogue it
  // replaced.
  ASSERT_TRUE(document.set_active_theme(std::nullopt).has_value());
  const auto previous = document.set_themes({theme_named("Light")});
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(*previous, std::vector<Theme>{theme_named("Dark")});
}

// Three scenes hold one image each, and the first and last use the same asset. The result is a set
// over all scenes, so it has two entries.
TEST(Document, ReferencedAssetsListsEachAssetOnce) {
  const std::vector<std::uint8_t> first_bytes{1, 2, 3};
  const std::vector<std::uint8_t> second_bytes{4, 5, 6};
  const AssetId shared = AssetId::from_content(first_bytes);
  const AssetId other = AssetId::from_content(second_bytes);
  Document document = Document::untitled();
  for (const AssetId& asset : {shared, other, shared}) {
    const SceneId id = document.add_scene(two_d_scene());
    Scene* scene = document.scene_mut(id);
    Image image;
    image.asset = asset;
    image.size = {10, 10};
    add_node(*scene, scene->root(), make_node("Photo", NodeData{image}));
  }
  EXPECT_EQ(document.referenced_assets(), (std::set<AssetId>{shared, other}));
}

TEST(Document, AttachLibraryRefusesClashesAndBadIndexes) {
  // One text covers three refusals: a taken path, a taken name and an index past the end.
  constexpr std::string_view clash =
      "invalid library: attachment already exists or insertion index is out of bounds";
  Document document = Document::untitled();
  ASSERT_TRUE(document.attach_library(0, file_library("Kit", "kit.florn")).has_value());

  // The rows run in order on one document that starts with a single library. The refused rows
  // leave the length at 1, which makes index 2 too large and index 1 an append. The accepted row
  // comes last because it changes that length. The row with the empty name also has a bad index,
  // and its text shows that the record is checked before the position.
  const struct {
    std::string label;
    std::uint64_t index;
    LibraryRef library;
    std::optional<std::string_view> error;
  } cases[] = {
      {"same path, other name", 1, file_library("Other", "kit.florn"), clash},
      {"same name, other path", 1, file_library("Kit", "other.florn"), clash},
      {"past the end", 2, file_library("Icons", "icons.florn"), clash},
      {"invalid record first", 5, file_library("", "icons.florn"),
       "invalid library: name must be nonempty, at most 256 characters, and not this file"},
      {"at the length appends", 1, file_library("Icons", "icons.florn"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Taken anew for each row, since the document is shared between them.
    const std::vector<LibraryRef> before = document.libraries();
    const auto result = document.attach_library(c.index, c.library);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), *c.error);
      EXPECT_EQ(document.libraries(), before);
    } else {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(document.libraries().back(), c.library);
    }
  }
}

TEST(Document, DetachedLibraryReattachesAtItsPlace) {
  Document document = Document::untitled();
  for (const char* name : {"A", "B", "C", "D"}) {
    // Using the current length as the index appends, so the libraries end up in the order A, B, C,
    // D.
    ASSERT_TRUE(document.attach_library(document.libraries().size(),
                                        file_library(name, fmt::format("{}.florn", name)))
                    .has_value());
  }
  const std::vector<LibraryRef> before = document.libraries();

  const auto unknown = document.detach_library("Icons");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message(), "invalid library: \"Icons\" is not attached");
  EXPECT_EQ(document.libraries(), before);

  auto detached = document.detach_library("C");
  ASSERT_TRUE(detached.has_value());
  // C was third, so its index is 2. Attaching the answered record at the answered index restores
  // the exact order, which the final comparison confirms.
  EXPECT_EQ(detached->index, 2U);
  EXPECT_EQ(document.libraries().size(), 3U);
  ASSERT_TRUE(document.attach_library(detached->index, detached->library).has_value());
  EXPECT_EQ(document.libraries(), before);
}

TEST(Document, EqualityIgnoresTheCaches) {
  Document document = Document::untitled();
  const SceneId page = document.add_scene(two_d_scene());
  Scene* scene = document.scene_mut(page);
  add_node(*scene, scene->root(), frame_node("Card", 10, 20));

  Document copy = document;
  EXPECT_EQ(copy, document);
  copy.set_snap_to_pixel(true);
  EXPECT_NE(copy, document);
  // The setter answers the previous setting, here true from the call above. Setting it back makes
  // the two documents equal again, so no trace of the detour takes part in equality.
  EXPECT_TRUE(copy.set_snap_to_pixel(false));
  EXPECT_EQ(copy, document);
  // The copy owns its scenes: adding a node to one of them leaves the original as it was, and the
  // two become unequal.
  Scene* copied_scene = copy.scene_mut(page);
  add_node(*copied_scene, copied_scene->root(), frame_node("Extra", 1, 1));
  EXPECT_NE(copy, document);
}

// Documents compare by value: the style table in id order, whatever order
// it was filled in; texts by their bytes; lists in order; an absent member
// never equal to a present one.
TEST(Document, EqualityComparesValuesNotHowTheyWereBuilt) {
  const Style red{StyleId::fresh(), "Red", StyleValue{StyleValue::Color{Paint::one(Rgba{1, 0, 0, 1})}}};
  const Style blue{StyleId::fresh(), "Blue", StyleValue{StyleValue::Color{Paint::one(Rgba{0, 0, 1, 1})}}};
  const DocumentId id = DocumentId::fresh();
  const Scene scene = two_d_scene();
  // Builds documents that share one id and one scene, so any inequality below comes from the
  // arguments alone. Styles enter the table in the order given, which is how the first row gets
  // the other insertion order.
  const auto document = [&](std::string name, std::vector<Style> styles, std::vector<Theme> themes,
                            std::optional<std::string> active) {
    Styles table;
    for (Style& style : styles) table.insert(std::move(style));
    return Document(id, Document::current_schema_version, std::move(name), {scene}, std::move(table), false, false,
                    std::move(themes), std::move(active), {});
  };
  const Document base = document("Café", {red, blue}, {theme_named("A"), theme_named("B")}, "A");

  struct Case {
    std::string name;
    Document other;
    bool equal;
  };
  // Under IEEE rules -0 equals 0 though the bits differ, so this style equals `red`. A comparison
  // of raw bytes would fail this row.
  Style red_minus_zero = red;
  red_minus_zero.value = StyleValue{StyleValue::Color{Paint::one(Rgba{1, -0.0F, 0, 1})}};
  const std::vector<Case> cases = {
      {"styles inserted in the other order", document("Café", {blue, red}, {theme_named("A"), theme_named("B")}, "A"),
       true},
      {"a colour channel of -0", document("Café", {red_minus_zero, blue}, {theme_named("A"), theme_named("B")}, "A"),
       true},
      {"name in another letter case", document("café", {red, blue}, {theme_named("A"), theme_named("B")}, "A"),
       false},
      // "e" and a combining acute accent: the same text to a reader, other bytes.
      {"name in another normalisation",
       document("Cafe\u0301", {red, blue}, {theme_named("A"), theme_named("B")}, "A"), false},
      {"one style fewer", document("Café", {red}, {theme_named("A"), theme_named("B")}, "A"), false},
      {"themes in another order", document("Café", {red, blue}, {theme_named("B"), theme_named("A")}, "A"), false},
      {"no active theme", document("Café", {red, blue}, {theme_named("A"), theme_named("B")}, std::nullopt),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared in both directions, since equality has to be symmetric.
    EXPECT_EQ(c.other == base, c.equal);
    EXPECT_EQ(base == c.other, c.equal);
  }

  // A style holding a NaN makes the document unequal to a copy of itself.
  Style holding_nan = red;
  holding_nan.value = StyleValue{StyleValue::Color{Paint::one(Rgba{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1})}};
  // The style goes into the table directly, past the value check that `insert_style` makes. A NaN
  // compares unequal to itself, and that carries up through paint, style and table to the whole
  // document.
  const Document odd = document("Café", {holding_nan}, {}, std::nullopt);
  EXPECT_NE(odd, Document(odd));
}

}  // namespace
}  // namespace florn::domain
