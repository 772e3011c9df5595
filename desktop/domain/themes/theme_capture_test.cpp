/*
 * Tests capturing a theme from a document and listing the commands that apply one. The documents
 * start untitled and get their styles through `add_style`, so names, values and ids are known.
 * Refusals are compared by message text. The listing test also applies its commands and asks
 * again, to show that a second application has nothing left to do.
 */
#include "domain/themes/theme_capture.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

// The message expected for each `InvalidTheme` refusal here, whichever rule was broken.
constexpr std::string_view kInvalidTheme =
    "invalid theme: check version, names, unique style names, kinds, values and limits";

StyleValue color_value(Rgba color) { return StyleValue{StyleValue::Color{Paint::one(color)}}; }

StyleValue text_value(float size) {
  TextStyle style;
  style.family = "Inter";
  style.size = size;
  return StyleValue{StyleValue::Text{style}};
}

// Returns the id from the document, so that a test can expect it in a `SetStyleValue`.
StyleId add_style(Document& document, std::string name, StyleValue value) {
  const auto id = document.insert_style(Style{StyleId::fresh(), std::move(name), std::move(value)});
  EXPECT_TRUE(id.has_value());
  return *id;
}

// Applies the commands as the one batch a caller makes of them.
void apply(Document& document, std::vector<command::Command> commands) {
  // `ASSERT_TRUE` returns from the function it stands in, so this helper must be void, and a
  // failure ends the helper but not the calling test.
  ASSERT_TRUE(command::Command::apply(command::Batch{std::move(commands)}, document).has_value());
}

// The untitled document has no styles, so the first capture fails on the empty list. The later one
// expects the styles in the order they were added, which counts on a later fresh id sorting after
// an earlier one.
TEST(ThemeCapture, CapturesStylesInIdOrder) {
  Document document = Document::untitled();
  const auto empty = themes::capture(document, "Mine");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message(), kInvalidTheme);

  add_style(document, "Primary", color_value(Rgba{1, 0, 0, 1}));
  add_style(document, "Body", text_value(14));
  const auto theme = themes::capture(document, "Mine");
  ASSERT_TRUE(theme.has_value()) << theme.error().message();
  const std::vector<ThemeStyle> captured{ThemeStyle{"Primary", color_value(Rgba{1, 0, 0, 1})},
                                         ThemeStyle{"Body", text_value(14)}};
  EXPECT_EQ(*theme, (Theme{"Mine", 1, captured}));

  // A theme taken from a document changes nothing there, however often.
  const auto again = themes::application(*theme, document);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->empty());
}

// A default image paint is enough, as the check looks at the kind of paint and not at its fields.
TEST(ThemeCapture, CaptureRefusesImagePaints) {
  Document document = Document::untitled();
  add_style(document, "Photo", StyleValue{StyleValue::Color{{Paint{Paint::Image{}}}}});
  const auto refused = themes::capture(document, "Mine");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "theme style \"Photo\" needs an image asset; portable themes cannot carry raster assets");
}

// Traced in theme order: "Body" already holds its value and gives nothing, "Accent" has no match
// and gives an insert, "Primary" goes from red to blue and gives a new value. That makes two
// commands, the insert first.
TEST(ThemeCapture, ApplicationListsInsertsAndNewValues) {
  Document document = Document::untitled();
  const StyleId primary = add_style(document, "Primary", color_value(Rgba{1, 0, 0, 1}));
  add_style(document, "Body", text_value(14));
  const Theme theme{"Dark",
                    1,
                    {ThemeStyle{"Body", text_value(14)}, ThemeStyle{"Accent", color_value(Rgba{0, 1, 0, 1})},
                     ThemeStyle{"Primary", color_value(Rgba{0, 0, 1, 1})}}};

  auto edits = themes::application(theme, document);
  ASSERT_TRUE(edits.has_value()) << edits.error().message();
  ASSERT_EQ(edits->size(), 2U);
  const auto* insert = edits->at(0).get_if<command::InsertStyle>();
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->style->name, "Accent");
  EXPECT_EQ(insert->style->value, color_value(Rgba{0, 1, 0, 1}));
  // The inserted style's id is fresh, so the document cannot know it before the batch is applied.
  EXPECT_EQ(document.style(insert->style->id), nullptr);
  EXPECT_EQ(edits->at(1), command::Command(command::SetStyleValue{primary, color_value(Rgba{0, 0, 1, 1})}));
  EXPECT_EQ(document.styles().size(), 2U);  // only built, not applied

  apply(document, std::move(*edits));
  const auto second = themes::application(theme, document);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->empty());
}

// "ambiguous name" passes validation and fails at the second "Primary"; "kind clash" finds one
// match, but a colour where the theme has text; "invalid theme" has version 2 and fails before the
// document is read.
TEST(ThemeCapture, ApplicationRefusals) {
  Document shared_name = Document::untitled();
  add_style(shared_name, "Primary", color_value(Rgba{1, 0, 0, 1}));
  add_style(shared_name, "Primary", color_value(Rgba{0, 1, 0, 1}));
  Document colour_style = Document::untitled();
  add_style(colour_style, "Primary", color_value(Rgba{1, 0, 0, 1}));
  // The table points at the documents above, which must outlive it.
  const struct {
    std::string label;
    const Document* document;
    Theme theme;
    std::string error;
  } cases[] = {
      {"ambiguous name", &shared_name, Theme{"T", 1, {ThemeStyle{"Primary", color_value(Rgba{0, 0, 1, 1})}}},
       std::string(kInvalidTheme)},
      {"kind clash", &colour_style, Theme{"T", 1, {ThemeStyle{"Primary", text_value(12)}}}, std::string(kInvalidTheme)},
      {"invalid theme", &colour_style, Theme{"T", 2, {ThemeStyle{"Primary", color_value(Rgba{0, 0, 1, 1})}}},
       std::string(kInvalidTheme)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = themes::application(c.theme, *c.document);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.error);
  }
}

}  // namespace
}  // namespace florn::domain
