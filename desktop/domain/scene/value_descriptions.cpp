/*
 * Writes geometry values and enumerations to a `Description`. Geometry values become a named tuple
 * of their components. An enumeration goes through one shared template that uses its numeric value
 * as the index into a table of names, so a table must list its names in the order of the
 * enumerators.
 */
#include "domain/scene/value_descriptions.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace florn::base {

// Stands in the namespace of `Vec2`, so an unqualified `describe` call finds it by
// argument-dependent lookup; the enumerations further down follow the same pattern in
// `florn::domain`.
void describe(Description& out, Vec2 value) { out.tuple("Vec2").f32(value.x).f32(value.y).end(); }
void describe(Description& out, Vec3 value) { out.tuple("Vec3").f32(value.x).f32(value.y).f32(value.z).end(); }
void describe(Description& out, Quat value) {
  out.tuple("Quat").f32(value.x).f32(value.y).f32(value.z).f32(value.w).end();
}

}  // namespace florn::base

namespace florn::domain {

namespace {

// The variant names of an enumeration whose values count up from 0.
template <typename Enum, std::size_t N>
void describe_variant(base::Description& out, Enum value, const std::array<std::string_view, N>& names) {
  // A negative value turns into a huge index here and so ends at "?" as well.
  const auto index = static_cast<std::size_t>(static_cast<std::underlying_type_t<Enum>>(value));
  // `N` comes from the table passed in. With the 9 font weights, `FontWeight::Bold` is 6 and gives
  // "Bold", while a value of 9 or more gives "?" instead of reading past the end.
  out.name(index < N ? names[index] : std::string_view("?"));
}

// In this and the following tables the position is the value. When an enumeration grows, raise the
// count together with the names: more names than the count do not compile, but a count that is too
// high leaves empty names at the end.
constexpr std::array<std::string_view, 3> kStrokeCaps = {"Butt", "Round", "Square"};
constexpr std::array<std::string_view, 3> kStrokeJoins = {"Miter", "Round", "Bevel"};
constexpr std::array<std::string_view, 3> kStrokeAlignments = {"Inside", "Center", "Outside"};
// The order differs from the alignment tables below: index 1 is "End" here but "Center" in
// `kPrimaryAligns`, so the tables cannot stand in for each other.
constexpr std::array<std::string_view, 5> kAnchors = {"Start", "End", "Center", "Stretch", "Scale"};
constexpr std::array<std::string_view, 3> kSizingModes = {"Fixed", "Fill", "Hug"};
constexpr std::array<std::string_view, 2> kLayoutDirections = {"Horizontal", "Vertical"};
// Agrees with `kCrossAligns` up to index 2 and parts from it at index 3, "SpaceBetween" against
// "Stretch".
constexpr std::array<std::string_view, 4> kPrimaryAligns = {"Start", "Center", "End", "SpaceBetween"};
constexpr std::array<std::string_view, 4> kCrossAligns = {"Start", "Center", "End", "Stretch"};
constexpr std::array<std::string_view, 2> kLayoutPositions = {"Auto", "Absolute"};
// Follows `FontWeight` in text.hpp, from `Thin` at 0 to `Black` at 8.
constexpr std::array<std::string_view, 9> kFontWeights = {"Thin",     "ExtraLight", "Light",     "Regular", "Medium",
                                                           "SemiBold", "Bold",       "ExtraBold", "Black"};
constexpr std::array<std::string_view, 2> kFontStyles = {"Normal", "Italic"};
// This table and the next three follow the declarations in text.hpp; `TextAlign::Justify`, for
// example, is 3 and gives "Justify".
constexpr std::array<std::string_view, 4> kTextAligns = {"Left", "Center", "Right", "Justify"};
constexpr std::array<std::string_view, 3> kTextVerticalAligns = {"Top", "Middle", "Bottom"};
constexpr std::array<std::string_view, 3> kTextResizes = {"AutoWidth", "AutoHeight", "Fixed"};
constexpr std::array<std::string_view, 3> kTextTruncates = {"None", "Clip", "Ellipsis"};
constexpr std::array<std::string_view, 3> kGradientKinds = {"Linear", "Radial", "Angular"};
constexpr std::array<std::string_view, 3> kImageFits = {"Stretch", "Fill", "Fit"};
constexpr std::array<std::string_view, 4> kEasings = {"Linear", "EaseIn", "EaseOut", "EaseInOut"};
constexpr std::array<std::string_view, 5> kStyleKinds = {"Color", "Text", "Effect", "StrokeColor", "TextColor"};
constexpr std::array<std::string_view, 4> kExportFormats = {"Png", "Jpeg", "Webp", "Pdf"};
constexpr std::array<std::string_view, 5> kOverrideKeys = {"Text", "Fill", "Visible", "Opacity", "CornerRadius"};
constexpr std::array<std::string_view, 2> kPointerPhases = {"Begin", "End"};
// Six names to a row, so the rows start at index 0, 6 and 12, and the last name has index 17.
constexpr std::array<std::string_view, 18> kBlendModes = {
    "Normal",      "Darken",   "Multiply",  "LinearBurn", "ColorBurn",  "Light",
    "Screen",      "LinearDodge", "ColorDodge", "Overlay", "SoftLight", "HardLight",
    "Difference",  "Exclusion",   "Hue",        "Saturation", "Color",  "Luminosity"};
constexpr std::array<std::string_view, 6> kTransitionKinds = {"Instant", "Dissolve", "MoveIn",
                                                               "Push",    "SlideIn",  "SmartAnimate"};
// "Right" is index 1 here but index 2 in `kTextAligns`.
constexpr std::array<std::string_view, 4> kTransitionDirections = {"Left", "Right", "Up", "Down"};

}  // namespace

// Each overload pairs one enumeration with its table, and the compiler does not check the pairing
// because the template accepts any enumeration with any table. Passing `kStrokeCaps` for a
// `StrokeJoin` would build and write "Butt" for the value 0 instead of "Miter".
void describe(base::Description& out, StrokeCap value) { describe_variant(out, value, kStrokeCaps); }
void describe(base::Description& out, StrokeJoin value) { describe_variant(out, value, kStrokeJoins); }
void describe(base::Description& out, StrokeAlignment value) { describe_variant(out, value, kStrokeAlignments); }
void describe(base::Description& out, Anchor value) { describe_variant(out, value, kAnchors); }
void describe(base::Description& out, SizingMode value) { describe_variant(out, value, kSizingModes); }
void describe(base::Description& out, LayoutDirection value) { describe_variant(out, value, kLayoutDirections); }
void describe(base::Description& out, PrimaryAlign value) { describe_variant(out, value, kPrimaryAligns); }
void describe(base::Description& out, CrossAlign value) { describe_variant(out, value, kCrossAligns); }
void describe(base::Description& out, LayoutPosition value) { describe_variant(out, value, kLayoutPositions); }
void describe(base::Description& out, FontWeight value) { describe_variant(out, value, kFontWeights); }
void describe(base::Description& out, FontStyle value) { describe_variant(out, value, kFontStyles); }
void describe(base::Description& out, TextAlign value) { describe_variant(out, value, kTextAligns); }
void describe(base::Description& out, TextVerticalAlign value) { describe_variant(out, value, kTextVerticalAligns); }
void describe(base::Description& out, TextResize value) { describe_variant(out, value, kTextResizes); }
void describe(base::Description& out, TextTruncate value) { describe_variant(out, value, kTextTruncates); }
void describe(base::Description& out, GradientKind value) { describe_variant(out, value, kGradientKinds); }
void describe(base::Description& out, ImageFit value) { describe_variant(out, value, kImageFits); }
void describe(base::Description& out, Easing value) { describe_variant(out, value, kEasings); }
void describe(base::Description& out, StyleKind value) { describe_variant(out, value, kStyleKinds); }
void describe(base::Description& out, ExportFormat value) { describe_variant(out, value, kExportFormats); }
void describe(base::Description& out, OverrideKey value) { describe_variant(out, value, kOverrideKeys); }
void describe(base::Description& out, PointerPhase value) { describe_variant(out, value, kPointerPhases); }
// A blend mode that is added without its name in the table comes out as "?" if it is the last
// enumerator; added further up, it shifts the names of all those after it.
void describe(base::Description& out, BlendMode value) { describe_variant(out, value, kBlendModes); }
void describe(base::Description& out, TransitionKind value) { describe_variant(out, value, kTransitionKinds); }
void describe(base::Description& out, TransitionDirection value) {
  describe_variant(out, value, kTransitionDirections);
}

}  // namespace florn::domain
