/*
 * Pins the exact text of the descriptions, since any change of spelling, order or number format
 * counts as a change of output. Enumerations are checked by walking their numeric values from zero
 * and comparing the names obtained with a written list. Records are checked through a table of
 * finished texts and expected strings, with values picked to reach the awkward cases: NaN,
 * negative zero, very large and very small floats, quotes inside strings, and optionals with and
 * without a value.
 */
#include "domain/scene/value_descriptions.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

// The variant names of `Enum`, in declared order.
template <typename Enum>
std::vector<std::string> names_of(std::size_t count) {
  // The language offers no way to list an enumeration's variants, so the caller passes how many
  // there are, and they must be numbered from 0 without gaps. With count 3, StrokeCap is asked for
  // the values 0, 1 and 2.
  std::vector<std::string> names;
  for (std::size_t n = 0; n < count; ++n) {
    // The index is narrowed to the enumeration's underlying type before it becomes a variant,
    // which keeps the change of integer type explicit. The largest count used below is 18, so the
    // values stay small.
    names.push_back(base::description_of(static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(n))));
  }
  return names;
}

using Names = std::vector<std::string>;

// Comparing whole vectors checks the names and their order together: two swapped variants fail
// here even though both names still exist.
TEST(ValueDescriptions, EnumerationsAreTheirVariantNamesInDeclaredOrder) {
  EXPECT_EQ(names_of<StrokeCap>(3), (Names{"Butt", "Round", "Square"}));
  EXPECT_EQ(names_of<StrokeJoin>(3), (Names{"Miter", "Round", "Bevel"}));
  EXPECT_EQ(names_of<StrokeAlignment>(3), (Names{"Inside", "Center", "Outside"}));
  // Anchor puts End before Center, unlike the two alignments below, so its value 1 is End where
  // theirs is Center.
  EXPECT_EQ(names_of<Anchor>(5), (Names{"Start", "End", "Center", "Stretch", "Scale"}));
  EXPECT_EQ(names_of<SizingMode>(3), (Names{"Fixed", "Fill", "Hug"}));
  EXPECT_EQ(names_of<LayoutDirection>(2), (Names{"Horizontal", "Vertical"}));
  EXPECT_EQ(names_of<PrimaryAlign>(4), (Names{"Start", "Center", "End", "SpaceBetween"}));
  EXPECT_EQ(names_of<CrossAlign>(4), (Names{"Start", "Center", "End", "Stretch"}));
  EXPECT_EQ(names_of<LayoutPosition>(2), (Names{"Auto", "Absolute"}));
  EXPECT_EQ(names_of<FontWeight>(9), (Names{"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold",
                                            "ExtraBold", "Black"}));
  EXPECT_EQ(names_of<FontStyle>(2), (Names{"Normal", "Italic"}));
  EXPECT_EQ(names_of<TextAlign>(4), (Names{"Left", "Center", "Right", "Justify"}));
  EXPECT_EQ(names_of<TextVerticalAlign>(3), (Names{"Top", "Middle", "Bottom"}));
  EXPECT_EQ(names_of<TextResize>(3), (Names{"AutoWidth", "AutoHeight", "Fixed"}));
  EXPECT_EQ(names_of<TextTruncate>(3), (Names{"None", "Clip", "Ellipsis"}));
  EXPECT_EQ(names_of<GradientKind>(3), (Names{"Linear", "Radial", "Angular"}));
  EXPECT_EQ(names_of<ImageFit>(3), (Names{"Stretch", "Fill", "Fit"}));
  EXPECT_EQ(names_of<Easing>(4), (Names{"Linear", "EaseIn", "EaseOut", "EaseInOut"}));
  EXPECT_EQ(names_of<StyleKind>(5), (Names{"Color", "Text", "Effect", "StrokeColor", "TextColor"}));
  EXPECT_EQ(names_of<ExportFormat>(4), (Names{"Png", "Jpeg", "Webp", "Pdf"}));
  EXPECT_EQ(names_of<OverrideKey>(5), (Names{"Text", "Fill", "Visible", "Opacity", "CornerRadius"}));
  EXPECT_EQ(names_of<PointerPhase>(2), (Names{"Begin", "End"}));
  EXPECT_EQ(names_of<BlendMode>(18),
            (Names{"Normal", "Darken", "Multiply", "LinearBurn", "ColorBurn", "Light", "Screen", "LinearDodge",
                   "ColorDodge", "Overlay", "SoftLight", "HardLight", "Difference", "Exclusion", "Hue", "Saturation",
                   "Color", "Luminosity"}));
  EXPECT_EQ(names_of<TransitionKind>(6), (Names{"Instant", "Dissolve", "MoveIn", "Push", "SlideIn", "SmartAnimate"}));
  EXPECT_EQ(names_of<TransitionDirection>(4), (Names{"Left", "Right", "Up", "Down"}));
}

// The values are built first, changing just the members a case is about; the others keep their
// defaults, which therefore show in the expected texts, such as `rotation: 0.0`.
TEST(ValueDescriptions, RecordsNameTheirMembersInDeclaredOrder) {
  Gradient gradient;
  gradient.kind = GradientKind::Radial;
  gradient.center = {0.5F, 0.5F};
  // 1e16 reaches the exponent form of large numbers, while the 1.0 beside it shows that a whole
  // number keeps its `.0`.
  gradient.size = {1.0F, 1e16F};
  gradient.stops = {GradientStop{Rgba{1, 0, 0, 1}, 0.0F}};
  TextSpan span;
  // The quotes within the text must come out escaped, or the end of the string could not be told
  // from its content.
  span.text = "Hi \"there\"";
  span.style.family = "Inter";
  span.style.size = 12;
  span.style.weight = FontWeight::SemiBold;
  // One byte is given and the rest of the id is zero, so it prints as `01` followed by zeros in
  // the grouped form of a UUID.
  span.color_style = StyleId::from_bytes({0x01});
  AxisSizing fill;
  fill.mode = SizingMode::Fill;
  // Negative zero equals zero when compared as a number, so just the text can show that the sign
  // is kept: `Some(-0.0)`. Assigning it also fills the optional, while `max` stays empty and
  // prints as `None`.
  fill.min = -0.0F;

  struct Case {
    std::string text;
    std::string expected;
  };
  // Each text is computed while this table is built, before the first comparison. CornerRadius
  // gets 1, 2, 3 and 4 so that two exchanged corners would be noticed, and `duration_ms` prints as
  // `300`, without the `.0` that floats carry.
  const std::vector<Case> cases = {
      {base::description_of(Rgba{1, 0.25F, std::numeric_limits<float>::quiet_NaN(), 0.00001F}),
       "Rgba { red: 1.0, green: 0.25, blue: NaN, alpha: 1e-5 }"},
      {base::description_of(gradient),
       "Gradient { kind: Radial, center: Vec2(0.5, 0.5), size: Vec2(1.0, 1e16), rotation: 0.0, stops: "
       "[GradientStop { color: Rgba { red: 1.0, green: 0.0, blue: 0.0, alpha: 1.0 }, position: 0.0 }] }"},
      {base::description_of(CornerRadius{1, 2, 3, 4}),
       "CornerRadius { top_left: 1.0, top_right: 2.0, bottom_right: 3.0, bottom_left: 4.0 }"},
      {base::description_of(ExportSetting{ExportFormat::Webp, 2, "@2x"}),
       R"(ExportSetting { format: Webp, scale: 2.0, suffix: "@2x" })"},
      {base::description_of(span),
       R"(TextSpan { text: "Hi \"there\"", style: TextStyle { family: "Inter", size: 12.0, weight: SemiBold, )"
       R"(style: Normal, color: Rgba { red: 0.0, green: 0.0, blue: 0.0, alpha: 0.0 }, letter_spacing: 0.0 }, )"
       R"(color_style: Some(StyleId(01000000-0000-0000-0000-000000000000)) })"},
      {base::description_of(Sizing{fill, AxisSizing{}}),
       "Sizing { width: AxisSizing { mode: Fill, min: Some(-0.0), max: None }, height: AxisSizing { mode: Fixed, "
       "min: None, max: None } }"},
      {base::description_of(AutoLayout{}),
       "AutoLayout { direction: Horizontal, gap: 0.0, padding: Padding { top: 0.0, right: 0.0, bottom: 0.0, left: "
       "0.0 }, primary: Start, cross: Start, wrap: false }"},
      {base::description_of(Constraints{Anchor::Stretch, Anchor::Scale}),
       "Constraints { horizontal: Stretch, vertical: Scale }"},
      {base::description_of(Transition{300, Easing::EaseInOut, TransitionKind::SmartAnimate, TransitionDirection::Up}),
       "Transition { duration_ms: 300, easing: EaseInOut, kind: SmartAnimate, direction: Up }"},
  };
  // EXPECT does not stop the test, so one wrong text leaves the later cases to run; the trace
  // tells which record a failure belongs to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
