/*
 * Checks parsing, display text, dash lists and shape edits against fixed inputs. The parse table
 * runs through `parse`, `intent` and `numeric_intent` together, so a row covers unit stripping,
 * range checks and clamping at once. An empty optional as the expected value means that the input
 * must be refused. The two helpers build properties, and the remaining tests call `display`,
 * `text_intent` and `shape_field_apply` directly.
 */
#include "ui/widgets/field_intents.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace florn::ui::field_intents {
namespace FLORN_UNIT {

// A wrapped field with neither the mixed nor the none flag set; tests that need a flag set it
// afterwards. Words left out are zero.
NumberProperty field(std::uint8_t kind, std::uint8_t second = 0, std::array<std::uint64_t, 3> words = {}) {
  return NumberProperty{NumberProperty::Kind::Field, false, false, NumericField{kind, second, words}};
}
// A plain property, whose wrapped field stays empty because `intent` reads it for `Kind::Field`
// only.
NumberProperty simple(NumberProperty::Kind kind) { return NumberProperty{kind, false, false, {}}; }

// Several rows work as pairs. 16777215 and 16777216 sit on either side of the magnitude limit. A
// width of -10 becomes 0, but the same text in a kind 5 field stays -10. For kind 13, a `second`
// of 4 clamps 7 to 1, while a `second` of 2 leaves it at 7.
TEST(FieldIntents, ParsesUnitsAndRefusesWhatIsNoNumber) {
  const struct {
    NumberProperty property;
    std::string text;
    std::optional<Intent> expected;
  } cases[] = {
      {simple(NumberProperty::Kind::Rotation), "45\u00b0", Intent::SetRotation{45}},
      {simple(NumberProperty::Kind::Rotation), "45", Intent::SetRotation{45}},
      {simple(NumberProperty::Kind::Rotation), "45 \u00b0", std::nullopt},
      {field(3), "-30\u00b0", Intent::SetRotation{-30}},
      {field(12, 0, {0, 7, 2}), "50%", Intent::EditPaintList{0, PaintListAction::Opacity, false, 0.5F, 7, 2}},
      {field(12, 0, {0, 7, 2}), "150%", Intent::EditPaintList{0, PaintListAction::Opacity, false, 1.0F, 7, 2}},
      {field(12, 0, {0, 7, 2}), "-5%", Intent::EditPaintList{0, PaintListAction::Opacity, false, 0.0F, 7, 2}},
      {field(1), "50%", std::nullopt},
      {simple(NumberProperty::Kind::X), "16777215", Intent::SetPosition{16777215.0F, std::nullopt}},
      {simple(NumberProperty::Kind::X), "16777216", std::nullopt},
      {simple(NumberProperty::Kind::X), "-16777216", std::nullopt},
      {simple(NumberProperty::Kind::X), "inf", std::nullopt},
      {simple(NumberProperty::Kind::X), "NaN", std::nullopt},
      {simple(NumberProperty::Kind::X), " 5", std::nullopt},
      {simple(NumberProperty::Kind::X), "+1.5e2", Intent::SetPosition{150.0F, std::nullopt}},
      {simple(NumberProperty::Kind::X), "", std::nullopt},
      {simple(NumberProperty::Kind::Width), "-10", Intent::SetSize{0.0F, std::nullopt}},
      {field(5, 0, {0}), "-10", Intent::SetSize{-10.0F, std::nullopt}},
      {field(5, 1, {1}), "20", Intent::SetProportionalSize{1, 20.0F}},
      {simple(NumberProperty::Kind::Opacity), "250", Intent::SetOpacity{1.0F}},
      {field(9, 1, {0}), "  ", Intent::SetSizeBound{false, 0.0F, 0, 1}},
      {field(9, 0, {1}), "40", Intent::SetSizeBound{true, 40.0F, 1, 0}},
      {field(19, 0, {4, 2}), "250", Intent::EditInteraction{3, 250, 4, 2}},
      {field(19, 0, {4, 2}), "250.5", std::nullopt},
      {field(19, 0, {4, 2}), "10001", std::nullopt},
      {field(13, 4, {3}), "7", Intent::EditEffect{4 * 256 + 4, 1.0F, 3}},
      {field(13, 2, {3}), "7", Intent::EditEffect{2 * 256 + 4, 7.0F, 3}},
      {field(0, 3, {2}), "2.5", Intent::SetShapeField{2.5F, ShapeField::Count}},
      {field(0, 4, {2}), "2", std::nullopt},  // a star has no corner radius
  };
  for (const auto& c : cases) {
    // Adds the row's text to a failure message, as the rows share one expectation.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.property, c.text), c.expected);
  }
}

// The value 3 passed with either flag must not show up in the text.
TEST(FieldIntents, DisplayShowsUnitsAndMixedValues) {
  EXPECT_EQ(display(simple(NumberProperty::Kind::Rotation), 12.5F), "12.5\u00b0");
  EXPECT_EQ(display(field(12), 100.0F), "100%");
  EXPECT_EQ(display(field(1), 0.1F), "0.1");
  NumberProperty mixed = field(1);
  mixed.mixed = true;
  EXPECT_EQ(display(mixed, 3.0F), "\u2014");
  NumberProperty none = field(1);
  none.none = true;
  EXPECT_EQ(display(none, 3.0F), "None");
}

// Trailing zeros go, so 341.39603 reads "341.4". Both -0 and 1e-7 read "0", without a sign or an
// exponent, and 16777215 keeps all its digits.
TEST(FieldIntents, DisplayRoundsStoredValuesToTwoDecimals) {
  struct Case {
    NumberProperty property;
    float value;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {field(1), -376.92758F, "-376.93"},
      {simple(NumberProperty::Kind::X), -376.92758F, "-376.93"},
      {field(5), 341.39603F, "341.4"},
      {field(15), 1.3333334F, "1.33"},
      {field(3), 15.114837F, "15.11\u00b0"},
      {simple(NumberProperty::Kind::Rotation), -0.0F, "0\u00b0"},
      {field(12), 33.333336F, "33.33%"},
      {field(1), 1e-7F, "0"},
      {field(1), -0.0F, "0"},
      {field(1), 16777215.0F, "16777215"},
      {field(7), 8.0F, "8"},
  };
  // Prints the stored value on failure, since the rounded text alone would not identify the row.
  for (const Case& c : cases) EXPECT_EQ(display(c.property, c.value), c.text) << c.value;
}

TEST(FieldIntents, DashListsParseOrRefuseWhole) {
  // Kind 2 is the dash list; the 4 is the target, which comes back as the last member of each
  // expected `EditStroke`.
  const TextProperty dashes{2, 4};
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(text_intent(dashes, "4; 2"), (Intent::EditStroke{15, 0.0F, {4.0F, 2.0F}, 4}));
  EXPECT_EQ(text_intent(dashes, "  "), (Intent::EditStroke{15, 0.0F, {}, 4}));
  // A trailing semicolon leaves an empty last piece, so the 4 before it is dropped as well.
  EXPECT_EQ(text_intent(dashes, "4;"), std::nullopt);
  EXPECT_EQ(text_intent(dashes, "4;-1"), std::nullopt);
  EXPECT_EQ(text_intent(dashes, " 4 ; 2 "), (Intent::EditStroke{15, 0.0F, {4.0F, 2.0F}, 4}));
  EXPECT_EQ(text_intent(dashes, ""), (Intent::EditStroke{15, 0.0F, {}, 4}));
  EXPECT_EQ(text_intent(dashes, "4;;2"), std::nullopt);
  EXPECT_EQ(text_intent(dashes, "4;x"), std::nullopt);
  EXPECT_EQ(text_intent(dashes, "4;inf"), std::nullopt);
  // List entries obey the same exclusive limit as number fields.
  EXPECT_EQ(text_intent(dashes, "16777216"), std::nullopt);
  EXPECT_EQ(text_intent(dashes, "-0"), (Intent::EditStroke{15, 0.0F, {-0.0F}, 4}));
  // Kind 0 has no case of its own and gives no intent.
  EXPECT_EQ(text_intent(TextProperty{0, 0}, "x"), std::nullopt);
  EXPECT_EQ(text_intent(TextProperty{1, 2}, "Brand"), (Intent::SetStyleName{"Brand", 2}));
  EXPECT_EQ(text_intent(TextProperty{4, 1}, "out"), (Intent::SetExportPath{"out", 1}));
}

TEST(FieldIntents, ShapeFieldsClampAndRound) {
  const domain::Shape star{domain::Shape::Star{5, 0.5F}};
  const domain::Shape polygon{domain::Shape::Polygon{5, 0.0F}};
  const domain::Shape ellipse{domain::Shape::Ellipse{}};
  // Dereferences the optional unchecked, so it suits only edits that are expected to succeed.
  const auto points = [](const std::optional<domain::Shape>& s) { return std::get<domain::Shape::Star>(s->kind).points; };
  // 2.5 rounds up to 3, which is also the lowest count allowed.
  EXPECT_EQ(points(shape_field_apply(ShapeField::Count, star, 2.5F)), 3U);
  // 60.5 rounds to 61 and is then cut to the maximum of 60.
  EXPECT_EQ(points(shape_field_apply(ShapeField::Count, star, 60.5F)), 60U);
  // Just under the half, so it must round down.
  EXPECT_EQ(std::get<domain::Shape::Polygon>(shape_field_apply(ShapeField::Count, polygon, 7.49999F)->kind).sides, 7U);
  // A sweep of 0 is raised to the smallest positive float rather than refused.
  EXPECT_EQ(std::get<domain::Shape::Ellipse>(shape_field_apply(ShapeField::Sweep, ellipse, 0.0F)->kind).sweep,
            std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(std::get<domain::Shape::Ellipse>(shape_field_apply(ShapeField::Sweep, ellipse, 400.0F)->kind).sweep,
            360.0F);
  // Polygons have no ratio, so the edit is refused, not ignored.
  EXPECT_FALSE(shape_field_apply(ShapeField::Ratio, polygon, 0.5F));
  EXPECT_EQ(std::get<domain::Shape::Polygon>(shape_field_apply(ShapeField::Radius, polygon, -3.0F)->kind).radius, 0.0F);
  EXPECT_EQ(std::get<domain::Shape::Star>(shape_field_apply(ShapeField::Ratio, star, 0.0F)->kind).ratio,
            std::numeric_limits<float>::denorm_min());
  // The start angle fits an ellipse and has no clamp; the finite check alone refuses this.
  EXPECT_FALSE(shape_field_apply(ShapeField::Start, ellipse, std::numeric_limits<float>::infinity()));
}

}  // namespace
}  // namespace florn::ui::field_intents
