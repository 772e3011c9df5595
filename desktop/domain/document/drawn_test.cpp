/*
 * Tests `Document::drawn` by what it returns and by what it leaves in the document's memo. The
 * miss count tells whether a call was answered from memory, and the entry count tells what was
 * kept. Object identity of node records tells which nodes were written again and which are shared.
 * The common pattern is to draw once, change one input, draw again and compare. Where styles
 * matter, `styles::applied` called directly serves as the reference for a result made in full.
 */
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/style_application.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::instance_node;
using internal::make_node;
using internal::two_d_scene;

// Red is used here just as the value of the page's own style, so a red fill in a result shows that
// neither a theme nor the node's own fill won.
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kGreen{0, 1, 0, 1};

StyleValue color_value(Rgba color) { return StyleValue{StyleValue::Color{Paint::one(color)}}; }

// Sets no colour style on its one span; a later case gives `spans[0]` one, so the text must hold
// at least that span.
Node text_node(std::string text) {
  TextSpan span;
  span.text = std::move(text);
  span.style.family = "Inter";
  span.style.size = 16;
  return make_node("Label", NodeData{Text::styled(span)});
}

// Counts a miss even when the result is then brought up to date node by node, so this tells
// remembered from made, not how it was made. It belongs to one document's memo: drawing through a
// copy leaves it alone.
std::uint64_t misses(const Document& document) {
  return document.drawn_scene_cache().with([](const DrawnSceneMemo& memo) { return memo.misses; });
}

// A new result replaces the entry with the same scene id and overrides, so this grows with scenes
// and override sets, not with edits, themes or style changes.
std::size_t entries(const Document& document) {
  return document.drawn_scene_cache().with([](const DrawnSceneMemo& memo) { return memo.entries.size(); });
}

// The node must exist and be a frame, since neither lookup is checked. The reference points into
// the scene, so a temporary scene has to last until the comparison is done.
const std::vector<Paint>& fill_of(const Scene& scene, const NodeId& node) {
  return scene.node(node)->data.get_if<Frame>()->fill;
}

// Node for node equal; stamps and the rest of the scene record aside.
bool same_nodes(const Scene& a, const Scene& b) { return a.nodes() == b.nodes(); }

// Identity, not equality: a record written again with the same content gives false. Both scenes
// must hold the node.
bool same_record(const Scene& a, const Scene& b, const NodeId& node) {
  return same_object(*a.nodes().get_shared(node), *b.nodes().get_shared(node));
}

Overrides overrides_of(std::vector<std::pair<OverridePath, OverrideValue>> entries) {
  Overrides overrides;
  for (auto& [path, value] : entries) overrides.set(std::move(path), std::move(value));
  return overrides;
}

// A page with a frame wearing the colour style "Primary" (red), a plain
// frame and a text node.
struct StyledPage {
  Document document = Document::untitled();
  StyleId primary;
  SceneId page;
  NodeId styled;
  NodeId plain;
  NodeId label;

  // The node ids are taken before the scene moves into the document, and the style is put on last
  // because that call finds page and style by id. A constructor cannot use ASSERT_TRUE, which
  // returns from its function, hence EXPECT_TRUE.
  StyledPage() {
    primary = *document.insert_style(Style{StyleId::fresh(), "Primary", color_value(kRed)});
    Scene scene = two_d_scene("Page");
    styled = add_node(scene, scene.root(), frame_node("Styled", 10, 10));
    plain = add_node(scene, scene.root(), frame_node("Plain", 10, 10));
    label = add_node(scene, scene.root(), text_node("Hello"));
    page = document.add_scene(std::move(scene));
    EXPECT_TRUE(document.set_node_style_at(page, styled, primary, StyleKind::Color).has_value());
  }
  [[nodiscard]] const Scene& scene() const { return *document.scene(page); }
  Scene& scene_mut() { return *document.scene_mut(page); }
  [[nodiscard]] MaybeOwnedScene drawn(const Overrides& overrides = {}) const {
    return document.drawn(scene(), overrides);
  }
};

// With nothing to apply, the memo stores an entry without a scene, and a hit on it lends back the
// scene the caller passed in. Comparing addresses shows that no copy was made.
TEST(DrawnDocument, UnstyledSceneIsTheSceneItself) {
  Document document = Document::untitled();
  Scene made = two_d_scene("Plain");
  const NodeId frame = add_node(made, made.root(), frame_node("Card", 10, 10));
  const SceneId id = document.add_scene(std::move(made));

  for (int round = 0; round < 3; ++round) {
    const MaybeOwnedScene drawn = document.drawn(*document.scene(id), Overrides{});
    EXPECT_TRUE(drawn.is_borrowed());
    EXPECT_EQ(&drawn.get(), document.scene(id));
  }
  EXPECT_EQ(misses(document), 1U) << "later calls hit the remembered answer";

  // The edit gives the scene a new stamp, so the old entry no longer matches and is replaced.
  ASSERT_TRUE(set_fill(*document.scene_mut(id), frame, Paint::one(kBlue)).has_value());
  const MaybeOwnedScene after_edit = document.drawn(*document.scene(id), Overrides{});
  EXPECT_EQ(&after_edit.get(), document.scene(id));
  EXPECT_EQ(misses(document), 2U);
  EXPECT_EQ(entries(document), 1U) << "a new drawing of a scene replaces its old entry";
}

TEST(DrawnDocument, StyledSceneIsDerivedAndRemembered) {
  const StyledPage page;
  const MaybeOwnedScene first = page.drawn();
  ASSERT_FALSE(first.is_borrowed());
  EXPECT_EQ(fill_of(*first, page.styled), Paint::one(kRed));
  EXPECT_NE(first->stamp(), page.scene().stamp());
  // The copy's memo is empty, so it has to derive the result itself. Equal stamps therefore show
  // that the stamp follows from the inputs and is not drawn afresh per result.
  const Document copy = page.document;
  EXPECT_EQ(copy.drawn(page.scene(), Overrides{})->stamp(), first->stamp())
      << "the same scene drawn with the same styles stamps alike";
  EXPECT_TRUE(same_nodes(*first, *styles::applied(page.scene(), page.document.styles(), nullptr)));

  // A hit builds a new scene around the remembered nodes, so the records are the same objects
  // although the scene is not.
  const MaybeOwnedScene second = page.drawn();
  EXPECT_EQ(misses(page.document), 1U);
  EXPECT_EQ(second->stamp(), first->stamp());
  EXPECT_TRUE(same_record(*first, *second, page.styled));
  EXPECT_TRUE(same_record(page.scene(), *second, page.plain)) << "unwritten records stay shared with the source";
}

TEST(DrawnDocument, ACopyStartsWithEmptyMemosAndSharesTheUntouchedNodes) {
  StyledPage page;
  (void)page.drawn();
  ASSERT_EQ(entries(page.document), 1U);
  ASSERT_EQ(misses(page.document), 1U);

  Document copy = page.document;
  EXPECT_EQ(entries(copy), 0U) << "nothing the source cached is carried over";
  EXPECT_EQ(misses(copy), 0U);
  EXPECT_EQ(entries(page.document), 1U) << "the source keeps its own";
  (void)copy.drawn(*copy.scene(page.page), Overrides{});
  EXPECT_EQ(misses(copy), 1U) << "drawing the copy fills its own memo";
  EXPECT_EQ(misses(page.document), 1U);

  // A change in the source leaves the copy; the untouched records stay shared.
  const std::vector<Paint> before = fill_of(*copy.scene(page.page), page.plain);
  // If the fill were blue already, the check that the copy kept its old fill would prove nothing.
  ASSERT_NE(before, Paint::one(kBlue));
  ASSERT_TRUE(set_fill(page.scene_mut(), page.plain, Paint::one(kBlue)).has_value());
  EXPECT_EQ(fill_of(*copy.scene(page.page), page.plain), before);
  // Writing one node replaces that node's record in the source alone; its neighbours are still the
  // objects both documents hold.
  EXPECT_TRUE(same_record(page.scene(), *copy.scene(page.page), page.label));
  EXPECT_FALSE(same_record(page.scene(), *copy.scene(page.page), page.plain));
}

// The scene is left alone in these cases; the miss comes from the styles digest or the theme,
// which are compared besides the stamp. Such an entry cannot serve the node-by-node update either,
// so the result is made in full.
TEST(DrawnDocument, ThemeOrStyleChangeMisses) {
  struct Case {
    const char* name;
    std::function<void(Document&, const StyleId&)> change;
    Rgba shown;
  };
  const std::vector<Case> cases{
      {"active theme set",
       [](Document& document, const StyleId&) {
         ASSERT_TRUE(document.set_themes({Theme{"Dark", 1, {ThemeStyle{"Primary", color_value(kBlue)}}}}).has_value());
         ASSERT_TRUE(document.set_active_theme("Dark").has_value());
       },
       kBlue},
      {"theme without the style",
       [](Document& document, const StyleId&) {
         // No theme style is called "Primary", so the document's red shows through. The call still
         // misses, because the theme is compared whole and not by its effect on this page.
         ASSERT_TRUE(document.set_themes({Theme{"Dark", 1, {ThemeStyle{"Other", color_value(kBlue)}}}}).has_value());
         ASSERT_TRUE(document.set_active_theme("Dark").has_value());
       },
       kRed},
      {"style value changed",
       [](Document& document, const StyleId& style) {
         ASSERT_TRUE(document.set_style_value(style, color_value(kGreen)).has_value());
       },
       kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyledPage page;
    ASSERT_EQ(fill_of(*page.drawn(), page.styled), Paint::one(kRed));
    // A failed assertion inside `change` ends just that lambda, so the checks below run
    // regardless.
    c.change(page.document, page.primary);
    const MaybeOwnedScene after = page.drawn();
    EXPECT_EQ(misses(page.document), 2U);
    EXPECT_EQ(fill_of(*after, page.styled), Paint::one(c.shown));
  }
}

// Draws under Dark, then Light, then no theme: three different inputs, so three misses. The entry
// replaced each time is found by scene and overrides alone, so the page keeps one drawing, that of
// the latest theme.
TEST(DrawnDocument, ChangingTheActiveThemeBackHitsAgain) {
  StyledPage page;
  ASSERT_TRUE(page.document
                  .set_themes({Theme{"Dark", 1, {ThemeStyle{"Primary", color_value(kBlue)}}},
                               Theme{"Light", 1, {ThemeStyle{"Primary", color_value(kGreen)}}}})
                  .has_value());
  ASSERT_TRUE(page.document.set_active_theme("Dark").has_value());
  EXPECT_EQ(fill_of(*page.drawn(), page.styled), Paint::one(kBlue));
  ASSERT_TRUE(page.document.set_active_theme("Light").has_value());
  EXPECT_EQ(fill_of(*page.drawn(), page.styled), Paint::one(kGreen));
  EXPECT_EQ(misses(page.document), 2U);
  ASSERT_TRUE(page.document.set_active_theme(std::nullopt).has_value());
  EXPECT_EQ(fill_of(*page.drawn(), page.styled), Paint::one(kRed));
  EXPECT_EQ(misses(page.document), 3U);
}

TEST(DrawnDocument, NameCameraAndDeviceComeFromTheGivenScene) {
  StyledPage page;
  const MaybeOwnedScene first = page.drawn();
  const std::uint64_t stamp = page.scene().stamp();
  ASSERT_TRUE(page.document.rename_scene(page.page, "Renamed").has_value());
  const Scene& renamed = page.scene();
  ASSERT_EQ(renamed.stamp(), stamp) << "renaming takes no new stamp";
  const SceneCamera camera{SceneCamera::Orthographic{{5, 5}, 2}};
  PrototypeDevice device;
  device.orientation = DeviceOrientation::Landscape;
  // Built on the same nodes, so it carries the same stamp and finds the remembered entry, although
  // its camera and device differ from those it was drawn with.
  const Scene moved(renamed.id(), renamed.name(), renamed.kind(), camera, device, renamed.root(), renamed.nodes());

  const MaybeOwnedScene again = page.document.drawn(moved, Overrides{});
  EXPECT_EQ(misses(page.document), 1U);
  EXPECT_EQ(again->name(), "Renamed");
  EXPECT_EQ(again->camera(), camera);
  EXPECT_EQ(again->prototype_device(), device);
  EXPECT_EQ(again->stamp(), first->stamp());
  EXPECT_TRUE(same_record(*first, *again, page.styled));
}

TEST(DrawnDocument, OverrideSetsHaveTheirOwnEntries) {
  Document document = Document::untitled();
  Scene button = two_d_scene("Button");
  const NodeId background = add_node(button, button.root(), frame_node("Background", 10, 10));
  const SceneId id = document.add_scene(std::move(button));
  const Scene& scene = *document.scene(id);

  // Builds a new set at each call, so the later hit has to rest on equal content and not on the
  // same object.
  const auto blue = [&] {
    return overrides_of({{{background}, OverrideValue{OverrideValue::Fill{Paint::one(kBlue)}}}});
  };
  const Overrides faded = overrides_of({{{background}, OverrideValue{OverrideValue::Opacity{0.5F}}}});

  const MaybeOwnedScene first = document.drawn(scene, blue());
  const MaybeOwnedScene second = document.drawn(scene, faded);
  EXPECT_EQ(misses(document), 2U);
  EXPECT_EQ(entries(document), 2U);
  EXPECT_EQ(fill_of(*first, background), Paint::one(kBlue));
  EXPECT_EQ(second->node(background)->opacity, 0.5F);
  // Rotating by 32 swaps the digest's halves: 0x0000000100000002 becomes 0x0000000200000001. An
  // unstyled scene adds nothing of its own, so the rest is the scene's stamp.
  EXPECT_EQ(first->stamp(), scene.stamp() ^ std::rotl(blue().digest(), 32));

  const MaybeOwnedScene again = document.drawn(scene, blue());
  EXPECT_EQ(misses(document), 2U) << "equal overrides hit";
  EXPECT_EQ(fill_of(*again, background), Paint::one(kBlue));
  // The plain drawing has its own entry beside the two overridden ones and is still the given
  // scene itself.
  EXPECT_EQ(&document.drawn(scene, Overrides{}).get(), &scene);
}

// One set mixes overrides that fit with ones that do not: an unknown node, a fill on a text and an
// empty path. Those are passed over without stopping the rest.
TEST(DrawnDocument, OverridesApplyEntryByEntry) {
  Document document = Document::untitled();
  Scene inner = two_d_scene("Icon");
  const NodeId glyph = add_node(inner, inner.root(), frame_node("Glyph", 4, 4));
  Scene card = two_d_scene("Card");
  const NodeId frame = add_node(card, card.root(), frame_node("Frame", 10, 10));
  const NodeId label = add_node(card, card.root(), text_node("Title"));
  // The id has to be read here, before `inner` is moved into the document.
  const NodeId icon = add_node(card, card.root(), instance_node("Icon", inner.id()));
  document.add_scene(std::move(inner));
  const SceneId card_id = document.add_scene(std::move(card));
  const Scene& scene = *document.scene(card_id);

  const CornerRadius round{1, 2, 3, 4};
  const Overrides overrides = overrides_of({
      {{NodeId::fresh()}, OverrideValue{OverrideValue::Visible{false}}},
      {{frame}, OverrideValue{OverrideValue::Visible{false}}},
      {{frame}, OverrideValue{OverrideValue::CornerRadius{round}}},
      {{label}, OverrideValue{OverrideValue::Text{"Changed"}}},
      {{label}, OverrideValue{OverrideValue::Fill{Paint::one(kBlue)}}},  // refused: texts take no fill
      {{icon, glyph}, OverrideValue{OverrideValue::Fill{Paint::one(kGreen)}}},
      {{}, OverrideValue{OverrideValue::Opacity{0.25F}}},
  });
  const MaybeOwnedScene drawn = document.drawn(scene, overrides);
  ASSERT_FALSE(drawn.is_borrowed());
  EXPECT_FALSE(drawn->node(frame)->visible);
  EXPECT_EQ(drawn->node(frame)->data.get_if<Frame>()->corner_radius, round);
  EXPECT_EQ(drawn->node(label)->data.get_if<Text>()->content(), "Changed");
  // The path {icon, glyph} loses its first id on the way down, so the instance holds the fill
  // under {glyph}, ready for drawing the scene it shows.
  const Overrides& passed_down = drawn->node(icon)->data.get_if<SceneInstance>()->overrides;
  const std::vector<NodeId> rest{glyph};
  ASSERT_NE(passed_down.get(rest, OverrideKey::Fill), nullptr);
  EXPECT_EQ(*passed_down.get(rest, OverrideKey::Fill), OverrideValue{OverrideValue::Fill{Paint::one(kGreen)}});
  // The empty path names no node; its opacity of 0.25 must not land on the root.
  EXPECT_EQ(drawn->node(scene.root())->opacity, 1.0F);
  EXPECT_EQ(drawn->nodes().size(), scene.nodes().size());
  // The digest covers the whole set, so skipped and refused entries count towards the stamp too.
  EXPECT_EQ(drawn->stamp(), scene.stamp() ^ std::rotl(overrides.digest(), 32));
  EXPECT_TRUE(scene.node(frame)->visible) << "the given scene is never written";
}

TEST(DrawnDocument, EditedNodesAreUpdatedOneByOne) {
  StyledPage page;
  const MaybeOwnedScene before = page.drawn();
  const std::uint64_t old_stamp = page.scene().stamp();

  ASSERT_TRUE(set_fill(page.scene_mut(), page.plain, Paint::one(kBlue)).has_value());
  const MaybeOwnedScene after = page.drawn();
  EXPECT_EQ(misses(page.document), 2U);
  EXPECT_EQ(fill_of(*after, page.plain), Paint::one(kBlue));
  EXPECT_TRUE(same_record(*before, *after, page.styled)) << "the styled node was not written again";
  EXPECT_TRUE(same_record(*before, *after, page.label));
  // XOR takes the old source stamp out and puts the new one in. With 6 for the old drawing, 5 for
  // the old source and 9 for the new one, 6 ^ 5 ^ 9 gives 10.
  EXPECT_EQ(after->stamp(), before->stamp() ^ old_stamp ^ page.scene().stamp());
  EXPECT_TRUE(same_nodes(*after, *styles::applied(page.scene(), page.document.styles(), nullptr)));

  // A styled node's own fill is edited: the style still shows.
  ASSERT_TRUE(set_fill(page.scene_mut(), page.styled, Paint::one(kGreen)).has_value());
  // The edited record, green fill included, is copied into the earlier drawing and the style is
  // then applied over it, which brings the red back. The starting point is the drawing made just
  // above, so the plain node keeps its record from there.
  const MaybeOwnedScene restyled = page.drawn();
  EXPECT_EQ(fill_of(*restyled, page.styled), Paint::one(kRed));
  EXPECT_FALSE(same_record(*after, *restyled, page.styled));
  EXPECT_TRUE(same_record(*after, *restyled, page.plain));
}

TEST(DrawnDocument, ChangedStyleReferencesAreMadeInFull) {
  struct Case {
    const char* name;
    std::function<void(StyledPage&)> edit;
  };
  // Each case trips a different guard of the node-by-node update: the node's style references, the
  // span's colour style, and the node count.
  const std::vector<Case> cases{
      {"a node takes a style",
       [](StyledPage& page) {
         ASSERT_TRUE(
             page.document.set_node_style_at(page.page, page.plain, page.primary, StyleKind::Color).has_value());
       }},
      {"a span names a colour style",
       [](StyledPage& page) {
         ASSERT_TRUE(page.scene_mut()
                         .edit_node(page.label,
                                    [&](Node& node) { node.data.get_if<Text>()->spans[0].color_style = page.primary; })
                         .has_value());
       }},
      {"a node is added",
       [](StyledPage& page) { add_node(page.scene_mut(), page.scene().root(), frame_node("New", 1, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyledPage page;
    const MaybeOwnedScene before = page.drawn();
    c.edit(page);
    const MaybeOwnedScene after = page.drawn();
    EXPECT_TRUE(same_nodes(*after, *styles::applied(page.scene(), page.document.styles(), nullptr)));
    // This tells the two ways apart: an update node by node would have kept the styled node's
    // record, as none of the edits touches it.
    EXPECT_FALSE(same_record(*before, *after, page.styled)) << "a remade result writes every styled node afresh";
  }
}

TEST(DrawnDocument, OldestEntryGoesPastTheBound) {
  Document document = Document::untitled();
  const SceneId id = document.add_scene(two_d_scene("Plain"));
  const Scene& scene = *document.scene(id);
  const auto faded = [&](int i) {
    // Dividing by 1024 is exact in a float for these values, so 0 to 512 give 513 different
    // opacities, from 0 to 0.5, and as many different override sets.
    return overrides_of({{{scene.root()}, OverrideValue{OverrideValue::Opacity{static_cast<float>(i) / 1024.0F}}}});
  };

  // Fills the memo to its bound with one miss per set. The repeat of set 0 below is a hit and
  // leaves that entry at the front, so set 512 pushes it out while set 1 stays.
  for (int i = 0; i < 512; ++i) (void)document.drawn(scene, faded(i));
  ASSERT_EQ(entries(document), 512U);
  (void)document.drawn(scene, faded(0));
  EXPECT_EQ(misses(document), 512U) << "512 entries fit";

  (void)document.drawn(scene, faded(512));
  EXPECT_EQ(entries(document), 512U);
  (void)document.drawn(scene, faded(1));
  EXPECT_EQ(misses(document), 513U) << "a hit does not make an entry younger";
  (void)document.drawn(scene, faded(0));
  EXPECT_EQ(misses(document), 514U) << "the first entry was evicted";
}

TEST(DrawnDocument, ReadersMayDrawAtOnce) {
  StyledPage page;
  ASSERT_TRUE(set_fill(page.scene_mut(), page.plain, Paint::one(kBlue)).has_value());
  // Made without the document's memo, so it adds no miss to the count checked at the end.
  const Scene expected = styles::applied(page.scene(), page.document.styles(), nullptr).into_owned();
  const Overrides overrides = overrides_of({{{page.plain}, OverrideValue{OverrideValue::Visible{false}}}});

  const StyledPage& shared = page;
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> readers;
  // `count` refers to the vector's element, so capturing it by reference outlives the loop step.
  // Each thread writes its own element, and the vector is sized beforehand so that none moves.
  for (int& count : wrong) {
    readers.emplace_back([&shared, &count, &expected, &overrides] {
      for (int round = 0; round < 50; ++round) {
        if (!same_nodes(*shared.drawn(), expected)) ++count;
        if (shared.drawn(overrides)->node(shared.plain)->visible) ++count;
      }
    });
  }
  // The threads hold references to locals of this test, so they must end before it does.
  for (std::thread& reader : readers) reader.join();
  for (const int count : wrong) EXPECT_EQ(count, 0);
  // 8 threads times 50 rounds times 2 calls make 800 drawings from two override sets, so 798 are
  // hits. Lookup and making happen inside one `with` call on the cache; a higher count would mean
  // that readers had made the same result side by side.
  EXPECT_EQ(misses(page.document), 2U);
}

}  // namespace
}  // namespace florn::domain
