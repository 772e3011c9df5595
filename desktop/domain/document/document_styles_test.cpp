/*
 * Exercises the style operations of `Document`: inserting, renaming, revaluing, removing,
 * assigning to nodes and detaching. Small builders make styles, spans and text nodes, and `Page`
 * supplies a document with one scene and one frame to work on. The refusal tests pin which error
 * comes first when several apply, and several compare the whole document with a copy taken
 * beforehand to show that nothing changed. Detaching is checked through the frame's fill, where
 * the baked colour ends up.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::make_node;
using internal::two_d_scene;

// Channels run from 0 to 1. The tests below use 2 and -1 as channel values that make a style value
// invalid.
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kGreen{0, 1, 0, 1};

StyleValue color_value(Rgba color) { return StyleValue{StyleValue::Color{Paint::one(color)}}; }

StyleValue text_value(float size) {
  TextStyle style;
  style.family = "Inter";
  style.size = size;
  return StyleValue{StyleValue::Text{style}};
}

// Each call draws a fresh id, so two styles built from the same arguments are still different
// entries in the table.
Style style_of(std::string name, StyleValue value) {
  return Style{StyleId::fresh(), std::move(name), std::move(value)};
}

// Without a colour style the span carries only its own text style and adds nothing to
// `style_references`.
TextSpan span(std::string text, std::optional<StyleId> color_style = std::nullopt) {
  TextSpan made;
  made.text = std::move(text);
  made.style.family = "Inter";
  made.style.size = 16;
  made.color_style = color_style;
  return made;
}

// The text is started from the first span and then given the whole list, so `spans` must not be
// empty: `front()` on an empty vector is undefined.
Node text_node(std::vector<TextSpan> spans) {
  Text text = Text::styled(spans.front());
  text.spans = std::move(spans);
  return make_node("Label", NodeData{text});
}

// A document with one page holding a frame; styles are added per test.
struct Page {
  // Member order matters here: `scene` is initialised by a call on `document`, so `document` has
  // to be declared first.
  Document document = Document::untitled();
  SceneId scene = document.add_scene(two_d_scene());
  NodeId frame;

  Page() {
    // The frame needs the root of the scene already stored in the document, so it is added in the
    // body, through `scene_mut`.
    Scene* page = document.scene_mut(scene);
    frame = add_node(*page, page->root(), frame_node("Card", 100, 50));
  }
  StyleId insert(Style style) {
    const auto id = document.insert_style(std::move(style));
    // Uses `EXPECT_TRUE` because googletest's `ASSERT_` macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(id.has_value()) << id.error().message();
    return *id;
  }
  // Both lookups are dereferenced unchecked, so the id must belong to this page's scene.
  const Node& node(const NodeId& id) const { return *document.scene(scene)->node(id); }
};

TEST(DocumentStyles, InsertStyleLimits) {
  Document document = Document::untitled();
  Style first = style_of("First", color_value(kRed));
  ASSERT_TRUE(document.insert_style(first).has_value());
  // Starts at 1 because `first` already takes one place: 1 + 4095 makes exactly 4096 styles.
  for (int i = 1; i < 4096; ++i) {
    ASSERT_TRUE(document.insert_style(style_of(fmt::format("Style {}", i), color_value(kRed))).has_value());
  }

  // This style has a fresh id, so the limit is the only thing that can refuse it.
  const auto full = document.insert_style(style_of("One more", color_value(kRed)));
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().message(), "this document already holds the 4096 styles it may");

  // Both refusals apply now, a full table and a taken id, and the duplicate is the one reported.
  const auto taken = document.insert_style(first);
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().message(), fmt::format("style StyleId({}) is already in this document", first.id));
  EXPECT_EQ(document.styles().size(), 4096U);
}

TEST(DocumentStyles, InsertStyleChecksNameAndValue) {
  const std::string refused = "a style value is not a number a document may hold";
  StyleValue invalid = color_value(Rgba{2, 0, 0, 1});
  // The first row is 255 one-byte letters plus one two-byte character: 257 bytes but 256
  // characters, so it is accepted and shows that the limit counts characters. A name of 257
  // characters is refused with the same text as an invalid value.
  const struct {
    std::string label;
    Style style;
    bool accepted;
  } cases[] = {
      {"256 characters, multi-byte", style_of(std::string(255, 'a') + "\xC3\xA9", color_value(kRed)), true},
      {"257 characters", style_of(std::string(257, 'a'), color_value(kRed)), false},
      {"empty name", style_of("", color_value(kRed)), true},
      {"invalid value", style_of("Bad", invalid), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new document per row lets the refused rows check that the table is still empty.
    Document document = Document::untitled();
    const auto result = document.insert_style(c.style);
    if (c.accepted) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), refused);
      EXPECT_TRUE(document.styles().empty());
    }
  }
}

TEST(DocumentStyles, RenameAndRevalue) {
  Page p;
  const StyleId a = p.insert(style_of("Primary", color_value(kRed)));
  const StyleId b = p.insert(style_of("Secondary", color_value(kBlue)));
  const StyleId missing = StyleId::fresh();

  // Gives the second style the name of the first, which is allowed because styles are told apart
  // by id. The answer is the name that was replaced.
  const auto renamed = p.document.rename_style(b, "Primary");
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(*renamed, "Secondary");
  EXPECT_EQ(p.document.style(a)->name, p.document.style(b)->name);

  // The id is unknown and the name too long; the name is reported, so its check comes first. The
  // next call has a fitting name and gets as far as the missing id.
  EXPECT_EQ(p.document.rename_style(missing, std::string(257, 'x')).error().message(),
            "a style name is not a number a document may hold");
  EXPECT_EQ(p.document.rename_style(missing, "x").error().message(),
            fmt::format("style StyleId({}) is not in this document", missing));
  // The value is judged before the id in the same way: -1 is no valid channel, and the unknown
  // style goes unmentioned.
  EXPECT_EQ(p.document.set_style_value(missing, color_value(Rgba{-1, 0, 0, 1})).error().message(),
            "a style value is not a number a document may hold");

  // The value itself is valid but of another kind than the stored one, which leaves the kind
  // comparison as the only reason to refuse.
  const auto mismatch = p.document.set_style_value(a, text_value(12));
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().message(),
            fmt::format("style StyleId({}) holds Color and cannot answer for Text", a));

  const auto previous = p.document.set_style_value(a, color_value(kGreen));
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(*previous, color_value(kRed));
  EXPECT_EQ(p.document.style(a)->value, color_value(kGreen));
}

// One slot on the frame and two of the label's three spans name the style, which makes three
// references on two nodes.
TEST(DocumentStyles, RemoveCountsEverySlotAndSpan) {
  Page p;
  const StyleId color = p.insert(style_of("Primary", color_value(kRed)));
  ASSERT_TRUE(p.document.set_node_style_at(p.scene, p.frame, color, StyleKind::Color).has_value());
  Scene* page = p.document.scene_mut(p.scene);
  const NodeId label = add_node(*page, page->root(), text_node({span("a", color), span("b"), span("c", color)}));

  // The entry carries no span position, so the two spans of the label appear as two equal entries.
  // The span without a colour style appears nowhere.
  EXPECT_EQ(p.document.style_references(color),
            (std::vector<StyleReference>{{p.scene, std::min(p.frame, label), StyleKind::Color},
                                         {p.scene, std::max(p.frame, label), StyleKind::TextColor},
                                         {p.scene, std::max(p.frame, label), StyleKind::TextColor}}));
  // A full copy is kept so that one comparison covers the table, the scenes and the nodes after
  // the refusal.
  const Document before = p.document;
  const auto refused = p.document.remove_style(color);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            fmt::format("style StyleId({}) is still named by 3 node(s) and cannot be deleted", color));
  EXPECT_EQ(p.document, before);

  // With no reference left in the way, removal hands back the whole style and the lookup then
  // finds nothing.
  const StyleId unused = p.insert(style_of("Unused", color_value(kBlue)));
  EXPECT_TRUE(p.document.style_references(unused).empty());
  const auto removed = p.document.remove_style(unused);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->name, "Unused");
  EXPECT_EQ(p.document.style(unused), nullptr);
}

TEST(DocumentStyles, SetNodeStyleAtRefusals) {
  Page p;
  const StyleId text = p.insert(style_of("Body", text_value(14)));
  const StyleId color = p.insert(style_of("Primary", color_value(kRed)));
  const StyleId missing = StyleId::fresh();
  const SceneId no_scene = SceneId::fresh();
  const NodeId no_node = NodeId::fresh();
  // Rows follow the order of the checks. The first has an unknown style, scene and node, and the
  // style is reported. Each later row gets one check further, down to the missing node, whose
  // error comes from the scene and is passed on unchanged. The stroke row expects "Color" rather
  // than "StrokeColor" because the text names the kind of value the slot wants.
  const struct {
    std::string label;
    SceneId scene;
    NodeId node;
    StyleId style;
    StyleKind slot;
    std::string error;
  } cases[] = {
      {"unknown style first", no_scene, no_node, missing, StyleKind::Color,
       fmt::format("style StyleId({}) is not in this document", missing)},
      {"text style on stroke colour", p.scene, p.frame, text, StyleKind::StrokeColor,
       fmt::format("style StyleId({}) holds Text and cannot answer for Color", text)},
      {"colour style on text slot", p.scene, p.frame, color, StyleKind::Text,
       fmt::format("style StyleId({}) holds Color and cannot answer for Text", color)},
      {"unknown scene", no_scene, p.frame, color, StyleKind::Color,
       fmt::format("scene SceneId({}) is not in this document", no_scene)},
      {"missing node", p.scene, no_node, color, StyleKind::Color,
       fmt::format("node NodeId({}) is not in this scene", no_node)},
  };
  const Document before = p.document;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = p.document.set_node_style_at(c.scene, c.node, c.style, c.slot);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.error);
    // Compared after each row, so a change left behind by one refusal is not blamed on a later
    // one.
    EXPECT_EQ(p.document, before);
  }

  // The slot was empty, so success carries `nullopt`; `has_value()` on the result speaks only of
  // success. Clearing then answers the id that was just set.
  const auto first = p.document.set_node_style_at(p.scene, p.frame, color, StyleKind::StrokeColor);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, std::nullopt);
  const auto cleared = p.document.clear_node_style(p.scene, p.frame, StyleKind::StrokeColor);
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(*cleared, color);
  EXPECT_EQ(p.document.clear_node_style(no_scene, p.frame, StyleKind::Color).error(),
            DocumentError::UnknownScene{no_scene});
}

// The style is red in each row, and the rows differ in what the theme offers. An inactive theme is
// ignored, an active one with a blue "Primary" wins, and an active one whose "Primary" is a text
// value does not match a colour, so red is baked.
TEST(DocumentStyles, DetachBakesTheShownValue) {
  const Paint theme_blue = Paint::one(kBlue).front();
  const struct {
    std::string label;
    bool theme_active;
    StyleValue theme_value;
    Paint expected;
  } cases[] = {
      {"no theme", false, color_value(kBlue), Paint::one(kRed).front()},
      {"theme colour of the name", true, color_value(kBlue), theme_blue},
      {"theme value of another kind", true, text_value(10), Paint::one(kRed).front()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Page p;
    const StyleId primary = p.insert(style_of("Primary", color_value(kRed)));
    // The theme is in the catalogue for each row, including the one where it is not active, so
    // that row shows that being listed is not enough.
    ASSERT_TRUE(p.document.set_themes({Theme{"Dark", 1, {ThemeStyle{"Primary", c.theme_value}}}}).has_value());
    if (c.theme_active) {
      ASSERT_TRUE(p.document.set_active_theme("Dark").has_value());
    }
    ASSERT_TRUE(p.document.set_node_style_at(p.scene, p.frame, primary, StyleKind::Color).has_value());

    const auto detached = p.document.detach_style(p.scene, p.frame, StyleKind::Color);
    ASSERT_TRUE(detached.has_value());
    EXPECT_EQ(*detached, primary);
    EXPECT_EQ(p.node(p.frame).styles.get(StyleKind::Color), std::nullopt);
    // The fill must be exactly one paint: baking replaces the frame's fill rather than adding to
    // it.
    EXPECT_EQ(p.node(p.frame).data.get_if<Frame>()->fill, std::vector<Paint>{c.expected});
  }
}

TEST(DocumentStyles, DetachEdges) {
  Page p;
  const Document before = p.document;
  // Detaching from an empty slot succeeds, answers nothing and leaves the document as it was.
  const auto empty = p.document.detach_style(p.scene, p.frame, StyleKind::Color);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, std::nullopt);
  EXPECT_EQ(p.document, before);

  // A style that vanished bakes nothing but still goes.
  const StyleId gone = StyleId::fresh();
  // Goes straight to the scene, which does not consult the style table. `set_node_style_at` would
  // refuse this id as unknown.
  ASSERT_TRUE(set_style(*p.document.scene_mut(p.scene), p.frame, StyleKind::Color, gone).has_value());
  const auto dangling = p.document.detach_style(p.scene, p.frame, StyleKind::Color);
  ASSERT_TRUE(dangling.has_value());
  EXPECT_EQ(*dangling, gone);
  // Equal to the copy taken before the id was set: the slot is empty again and the fill was not
  // touched.
  EXPECT_EQ(p.document, before);

  const NodeId no_node = NodeId::fresh();
  // With no such node the baking step is skipped, and the refusal comes from clearing the slot.
  EXPECT_EQ(p.document.detach_style(p.scene, no_node, StyleKind::Color).error().message(),
            fmt::format("node NodeId({}) is not in this scene", no_node));
  const SceneId no_scene = SceneId::fresh();
  EXPECT_EQ(p.document.detach_style(no_scene, p.frame, StyleKind::Color).error(),
            DocumentError::UnknownScene{no_scene});
}

}  // namespace
}  // namespace florn::domain
