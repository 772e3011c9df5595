/*
 * Checks style application by building a small scene and a style table, resolving them and reading
 * back node properties and stamps. A fixture holds both and offers helpers that register a style
 * and attach it to a node. Stored, style and theme values get different colours, so the colour
 * found tells which source won. The stamp test works out the expected stamp from the source's
 * stamp and the table's digest, then varies one input at a time.
 */
#include "domain/scene/style_application.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::make_node;
using internal::two_d_scene;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
// Spans and strokes start out grey here, so grey after resolution means that nothing was written.
constexpr Rgba kGrey{0.5F, 0.5F, 0.5F, 1};

StyleValue color_value(Rgba color) { return StyleValue{StyleValue::Color{Paint::one(color)}}; }

StyleValue text_value(float size, Rgba color) {
  TextStyle style;
  style.family = "Serif";
  style.size = size;
  style.color = color;
  return StyleValue{StyleValue::Text{style}};
}

// Family and size differ from those in `text_value`, so a styled span can be told from an
// untouched one.
TextSpan span(std::string text, std::optional<StyleId> color_style = std::nullopt) {
  TextSpan made;
  made.text = std::move(text);
  made.style.family = "Inter";
  made.style.size = 16;
  made.style.color = kGrey;
  made.color_style = color_style;
  return made;
}

// A scene and a style table that tests fill, referencing styles by name.
struct Fixture {
  Scene scene = two_d_scene();
  Styles table;

  StyleId add_style(std::string name, StyleValue value) {
    // Each call makes a new id, so styles are told apart by id and a repeated name would not
    // replace an entry.
    const StyleId id = StyleId::fresh();
    table.insert(Style{id, std::move(name), std::move(value)});
    return id;
  }
  NodeId add(Node node) { return add_node(scene, scene.root(), std::move(node)); }
  void refer(const NodeId& node, StyleKind slot, const StyleId& style) {
    // A failed `ASSERT_TRUE` returns from this helper only; the calling test is marked as failed
    // but runs on.
    ASSERT_TRUE(set_style(scene, node, slot, style).has_value());
  }
};

// `id` must name a frame in `scene`, as neither pointer is checked. The result refers into the
// scene and lives no longer than it.
const std::vector<Paint>& fill_of(const Scene& scene, const NodeId& id) {
  return scene.node(id)->data.get_if<Frame>()->fill;
}

TEST(StyleApplication, SceneWithoutStylesIsReturnedItself) {
  Fixture f;
  f.add(frame_node("Card", 10, 10));
  // A style in the table that no node references must not cause a copy.
  f.add_style("Unused", color_value(kRed));
  const MaybeOwnedScene result = styles::applied(f.scene, f.table, nullptr);
  EXPECT_TRUE(result.is_borrowed());
  EXPECT_EQ(&result.get(), &f.scene);
}

TEST(StyleApplication, UnresolvableReferencesKeepStoredValues) {
  Fixture f;
  const NodeId dangling = f.add(frame_node("Dangling", 10, 10));
  const NodeId wrong_kind = f.add(frame_node("Wrong kind", 10, 10));
  // This id is never inserted, so its lookup finds nothing.
  f.refer(dangling, StyleKind::Color, StyleId::fresh());
  f.refer(wrong_kind, StyleKind::Color, f.add_style("Body", text_value(12, kRed)));
  // Both frames are built with the same arguments, so one stored fill serves for both checks.
  const std::vector<Paint> stored = fill_of(f.scene, dangling);

  const MaybeOwnedScene result = styles::applied(f.scene, f.table, nullptr);
  // A copy is made as soon as a node has a reference, whether or not the reference resolves.
  EXPECT_FALSE(result.is_borrowed());
  EXPECT_EQ(fill_of(*result, dangling), stored);
  EXPECT_EQ(fill_of(*result, wrong_kind), stored);
}

TEST(StyleApplication, ThemeValueOfTheSameNameAndKindWins) {
  const struct {
    std::string label;
    StyleValue theme_value;
    Rgba expected;
  } cases[] = {
      {"theme colour", color_value(kBlue), kBlue},
      {"theme text value of that name", text_value(20, kBlue), kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Fixture f;
    const NodeId card = f.add(frame_node("Card", 10, 10));
    f.refer(card, StyleKind::Color, f.add_style("Primary", color_value(kRed)));
    // "Other" comes first, so a lookup that ignored names would show green.
    const Theme theme{"Dark", 1, {ThemeStyle{"Other", color_value(kGreen)}, ThemeStyle{"Primary", c.theme_value}}};

    const MaybeOwnedScene result = styles::applied(f.scene, f.table, &theme);
    EXPECT_EQ(fill_of(*result, card), Paint::one(c.expected));
    // The scene handed in is never changed.
    EXPECT_EQ(fill_of(f.scene, card), Paint::one(Rgba{1, 1, 1, 1}));
  }
}

TEST(StyleApplication, StampFollowsTheSourceTheTableAndTheThemeValuesUsed) {
  Fixture f;
  const NodeId card = f.add(frame_node("Card", 10, 10));
  const StyleId primary = f.add_style("Primary", color_value(kRed));
  f.refer(card, StyleKind::Color, primary);
  const Theme dark{"Dark", 1, {ThemeStyle{"Other", color_value(kGreen)}, ThemeStyle{"Primary", color_value(kBlue)}}};

  // Without theme values the stamp is exactly the source's stamp XOR the
  // table's digest rotated by 16, whatever stamps the writes took.
  const std::uint64_t plain = f.scene.stamp() ^ std::rotl(f.table.digest(), 16);
  EXPECT_EQ(styles::applied(f.scene, f.table, nullptr)->stamp(), plain);
  const std::uint64_t themed = styles::applied(f.scene, f.table, &dark)->stamp();
  // The theme's blue replaces "Primary", so its digest enters the stamp.
  EXPECT_NE(themed, plain);

  Styles recoloured = f.table;
  // The same id is inserted again, so the card's reference still resolves, now to green.
  recoloured.insert(Style{primary, "Primary", color_value(kGreen)});
  Theme unused_changed = dark;
  // Neither the theme's name nor its "Other" entry reaches the stream, since the card only asks
  // for "Primary".
  unused_changed.name = "Renamed";
  unused_changed.styles[0].value = color_value(kGrey);
  Theme used_changed = dark;
  // Entry 1 is "Primary", the one value that is taken, so this change must show in the stamp.
  used_changed.styles[1].value = color_value(kGrey);
  const Theme without_primary{"Dark", 1, {ThemeStyle{"Other", color_value(kGreen)}}};

  const struct {
    std::string label;
    const Styles& table;
    const Theme* theme;
    std::uint64_t expected;
    bool same;
  } cases[] = {
      {"the same inputs again", f.table, &dark, themed, true},
      {"a changed theme style that is not used", f.table, &unused_changed, themed, true},
      {"a theme whose values are not used", f.table, &without_primary, plain, true},
      {"a changed theme value that is used", f.table, &used_changed, themed, false},
      {"a changed style table", recoloured, &dark, themed, false},
      {"a changed style table without a theme", recoloured, nullptr, plain, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::uint64_t stamp = styles::applied(f.scene, c.table, c.theme)->stamp();
    if (c.same) {
      EXPECT_EQ(stamp, c.expected);
    } else {
      // Themed hashes are not spelt out as numbers here; it is enough that the stamp moves away
      // from the earlier one.
      EXPECT_NE(stamp, c.expected);
    }
  }

  // An edit of the source scene shows in the copy's stamp too.
  ASSERT_TRUE(set_name(f.scene, card, "Renamed card").has_value());
  EXPECT_EQ(styles::applied(f.scene, f.table, nullptr)->stamp(), f.scene.stamp() ^ std::rotl(f.table.digest(), 16));
  EXPECT_NE(styles::applied(f.scene, f.table, nullptr)->stamp(), plain);
}

TEST(StyleApplication, TextSlotsAndSpanColourStylesLayerInOrder) {
  // Three layers meet in one node. The text slot makes all three spans Serif, 24 and red. The text
  // colour slot then turns only "b" blue, because "a" and "c" name colour styles. The span pass
  // turns "a" green and finds no style for "c", which stays red.
  Fixture f;
  const StyleId own = f.add_style("Accent", color_value(kGreen));
  const StyleId missing = StyleId::fresh();
  Text text = Text::styled(span("a", own));
  text.spans.push_back(span("b"));
  text.spans.push_back(span("c", missing));
  const NodeId label = f.add(make_node("Label", NodeData{text}));
  f.refer(label, StyleKind::Text, f.add_style("Body", text_value(24, kRed)));
  f.refer(label, StyleKind::TextColor, f.add_style("Ink", color_value(kBlue)));

  const MaybeOwnedScene result = styles::applied(f.scene, f.table, nullptr);
  const std::vector<TextSpan>& spans = result->node(label)->data.get_if<Text>()->spans;
  ASSERT_EQ(spans.size(), 3U);
  const struct {
    std::string text;
    Rgba color;
  } expected[] = {{"a", kGreen}, {"b", kBlue}, {"c", kRed}};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(spans[i].text, expected[i].text);
    EXPECT_EQ(spans[i].style.family, "Serif");
    EXPECT_EQ(spans[i].style.size, 24.0F);
    EXPECT_EQ(spans[i].style.color, expected[i].color);
  }
  // Resolution writes the colour but keeps the reference.
  EXPECT_EQ(spans[0].color_style, own);
}

TEST(StyleApplication, TextColourWithoutAColourLeavesSpans) {
  Fixture f;
  const NodeId label = f.add(make_node("Label", NodeData{Text::styled(span("a"))}));
  // An image paint has no colour to offer, so `first_color` gives none and the slot writes
  // nothing.
  Paint image{Paint::Image{}};
  f.refer(label, StyleKind::TextColor, f.add_style("Photo", StyleValue{StyleValue::Color{{image}}}));
  const MaybeOwnedScene result = styles::applied(f.scene, f.table, nullptr);
  EXPECT_EQ(result->node(label)->data.get_if<Text>()->spans.front().style.color, kGrey);
}

TEST(StyleApplication, StrokeColourRepaintsEveryStroke) {
  Fixture f;
  Node card = frame_node("Card", 10, 10);
  // Two widths, so the checks below can tell that the strokes were repainted in place and not
  // replaced by a single one.
  card.data.get_if<Frame>()->strokes = {Stroke::solid(kGrey, 2), Stroke::solid(kGrey, 4)};
  const NodeId id = f.add(card);
  f.refer(id, StyleKind::StrokeColor, f.add_style("Line", color_value(kRed)));
  const MaybeOwnedScene result = styles::applied(f.scene, f.table, nullptr);
  const std::vector<Stroke>& strokes = result->node(id)->data.get_if<Frame>()->strokes;
  ASSERT_EQ(strokes.size(), 2U);
  EXPECT_EQ(strokes[0].paints, Paint::one(kRed));
  EXPECT_EQ(strokes[1].paints, Paint::one(kRed));
  EXPECT_EQ(strokes[1].width, 4.0F);
}

TEST(StyleApplication, FirstColourOfAValue) {
  Gradient ramp;
  // Green is the first stop, so a result of red would mean the wrong end of the ramp was read.
  ramp.stops = {GradientStop{kGreen, 0}, GradientStop{kRed, 1}};
  const struct {
    std::string label;
    std::vector<Paint> paints;
    std::optional<Rgba> expected;
  } cases[] = {
      {"solid", Paint::one(kRed), kRed},
      {"image, then gradient", {Paint{Paint::Image{}}, Paint{Paint::Gradient{ramp}}}, kGreen},
      {"gradient without stops, then solid", {Paint{Paint::Gradient{Gradient{}}}, Paint::one(kBlue).front()}, kBlue},
      {"mesh without points only", {Paint{Paint::MeshGradient{}}}, std::nullopt},
      {"no paints", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(styles::first_color(StyleValue{StyleValue::Color{c.paints}}), c.expected);
  }
  // A text value also holds a colour, here red, but only values of the colour kind are searched.
  EXPECT_EQ(styles::first_color(text_value(10, kRed)), std::nullopt);
}

}  // namespace
}  // namespace florn::domain
