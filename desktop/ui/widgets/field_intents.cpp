/*
 * Turns a typed or nudged number into an `Intent`, formats a value for its field and edits shape
 * parameters. `parse` strips a unit, reads the number and passes it to `intent`, which checks the
 * range and hands wrapped fields on to `numeric_intent`. `text_intent` shares the number reader
 * and the range check for its dash lists. Nothing here keeps state: results depend on the
 * arguments, and an empty optional is the refusal. Shape values are checked when the intent is
 * made and again, with clamping, in `shape_field_apply`.
 */
#include "ui/widgets/field_intents.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "base/text/float_text.hpp"
#include "base/text/unicode.hpp"

namespace florn::ui::field_intents {

namespace {

constexpr float kLimit = 16777216.0F;  // 2^24: no field takes a magnitude this large
constexpr std::string_view kDegree = "\u00b0";

// The bound is exclusive on both sides: 16777215 passes, while 16777216 and -16777216 are refused.
bool in_range(float value) { return std::isfinite(value) && std::fabs(value) < kLimit; }

// Clamps before dividing, so 50 gives 0.5, 150 gives 1 and -5 gives 0.
float percent_fraction(float value) { return std::min(std::max(value, 0.0F), 100.0F) / 100.0F; }

// A sign, digits, a fraction and an exponent, nothing around them.
std::optional<float> parse_decimal(std::string_view text) {
  std::string_view body = text;
  // `std::from_chars` takes no leading plus, so one is dropped here. The check for a minus behind
  // it keeps "+-5" from being read as -5.
  if (!body.empty() && body.front() == '+') {
    body.remove_prefix(1);
    if (!body.empty() && body.front() == '-') return std::nullopt;
  }
  if (body.empty()) return std::nullopt;
  // `std::from_chars` would also read "inf" and "nan"; the letters are filtered out first.
  const bool only_number_chars = std::all_of(body.begin(), body.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
  });
  if (!only_number_chars) return std::nullopt;
  float value = 0.0F;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // Stopping early is a refusal too: "1.5.2" parses as 1.5 but leaves ".2" behind. A number too
  // large for a float, such as "1e99", comes back as an error.
  if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return value;
}

// Kind 3 is the wrapped field that `numeric_intent` turns into a rotation, so it shares the degree
// sign with the plain property.
bool is_angle(const NumberProperty& property) {
  return property.kind == NumberProperty::Kind::Rotation ||
         (property.kind == NumberProperty::Kind::Field && property.field.kind == 3);
}

// Used by both `parse` and `display`, so the "%" a field shows is also one it accepts.
bool is_percent(const NumberProperty& property) {
  return property.kind == NumberProperty::Kind::Field && property.field.kind == 12;
}

}  // namespace

std::optional<Intent> numeric_intent(const NumericField& field, bool present, float v) {
  if (!present && field.kind != 9) return std::nullopt;
  // What a word means depends on the field's kind: word 0 is a shape kind for kind 0 but picks
  // width or height for kind 5.
  const auto word = [&field](std::size_t i) { return field.words[i]; };
  switch (field.kind) {
    case 0: {
      const auto shape_field = static_cast<ShapeField>(field.second);
      // Refuses a parameter the shape lacks before any intent exists, such as the corner radius of
      // a star.
      if (!shape_field_check(shape_field, static_cast<ShapeKind>(word(0)), v)) return std::nullopt;
      return Intent::SetShapeField{v, shape_field};
    }
    case 1:
      return Intent::SetPosition{v, std::nullopt};
    case 2:
      return Intent::SetPosition{std::nullopt, v};
    case 3:
      return Intent::SetRotation{v};
    case 4:
      return Intent::SetOpacity{percent_fraction(v)};
    case 5:
      // A nonzero `second` asks for a proportional resize. Otherwise word 0 picks the side: 0 is
      // the width, anything else the height. The value is not clamped here, so -10 stays -10,
      // unlike the Width and Height properties in `intent`.
      if (field.second != 0) return Intent::SetProportionalSize{static_cast<std::uint8_t>(word(0)), v};
      if (word(0) == 0) return Intent::SetSize{v, std::nullopt};
      return Intent::SetSize{std::nullopt, v};
    case 6:
      return Intent::SetCornerRadius{word(0) != 0, static_cast<std::uint8_t>(word(1)), v};
    case 7:
      return Intent::SetAutoLayout{5, 0, v};
    case 8:
      return Intent::SetAutoLayout{static_cast<std::uint8_t>(word(0)), static_cast<std::uint8_t>(word(1)), v};
    case 9:
      // The one kind that gets here without a value; `present` travels along so that the receiver
      // can tell a cleared bound from a bound of 0.
      return Intent::SetSizeBound{present, v, static_cast<std::uint8_t>(word(0)), field.second};
    case 10:
      return Intent::EditStroke{11, v, {}, word(0)};
    case 11:
      return Intent::EditStroke{16, v, {}, word(0)};
    case 12:
      return Intent::EditPaintList{word(0), PaintListAction::Opacity, false, percent_fraction(v), word(1), word(2)};
    case 13: {
      float value = v;
      // Bits 2 and 3 of `second` decide on clamping: 4 & 12 is 4, so 7 becomes 1, while 2 & 12 is
      // 0 and 7 stays 7.
      if ((field.second & 12U) == 4U) value = std::min(std::max(value, 0.0F), 1.0F);
      // `second` is packed above the low byte, which holds 4: a `second` of 4 gives 4 * 256 + 4 =
      // 1028.
      return Intent::EditEffect{static_cast<std::uint32_t>(field.second) * 256U + 4U, value, word(0)};
    }
    case 14:
      return Intent::SetTextStyle{2, v};
    case 15:
      return Intent::SetTextStyle{4, v};
    case 16:
      return Intent::SetTextStyle{5, v};
    case 17:
      return Intent::SetTextStyle{6, v};
    case 18:
      return Intent::EditExport{3, v, std::nullopt, word(0)};
    case 19:
      // Whole numbers from 0 to 10000 only; 250.5 and 10001 are refused. The negated comparison
      // also turns NaN away, which must happen before the cast to an unsigned integer.
      if (!(v >= 0.0F && v <= 10000.0F) || std::trunc(v) != v) return std::nullopt;
      return Intent::EditInteraction{3, static_cast<std::uint64_t>(v), word(0), word(1)};
    case 20:
      // Same range as the kind above, but fractions are kept.
      if (!std::isfinite(v) || v < 0.0F || v > 10000.0F) return std::nullopt;
      return Intent::EditScrollPosition{4, v};
    default:
      return std::nullopt;
  }
}

std::optional<Intent> intent(const NumberProperty& property, float v) {
  // Nudges come here without passing through `parse`, so the range has to be checked at this
  // point.
  if (!in_range(v)) return std::nullopt;
  switch (property.kind) {
    case NumberProperty::Kind::Field:
      return numeric_intent(property.field, true, v);
    case NumberProperty::Kind::X:
      return Intent::SetPosition{v, std::nullopt};
    case NumberProperty::Kind::Y:
      return Intent::SetPosition{std::nullopt, v};
    case NumberProperty::Kind::Width:
      // Plain sizes stop at zero: a typed -10 becomes a width of 0 rather than a refusal.
      return Intent::SetSize{std::max(v, 0.0F), std::nullopt};
    case NumberProperty::Kind::Height:
      return Intent::SetSize{std::nullopt, std::max(v, 0.0F)};
    case NumberProperty::Kind::Rotation:
      return Intent::SetRotation{v};
    case NumberProperty::Kind::Opacity:
      return Intent::SetOpacity{percent_fraction(v)};
  }
  // Each case above returns, so a new `Kind` needs its own case; reaching this call is undefined
  // behaviour.
  std::unreachable();
}

std::optional<Intent> parse(const NumberProperty& property, std::string_view text) {
  // Blank text clears a size bound. This has to come before the number is read, since
  // `parse_decimal` refuses empty text.
  if (property.kind == NumberProperty::Kind::Field && property.field.kind == 9 &&
      base::trim_white_space(text).empty()) {
    return numeric_intent(property.field, false, 0.0F);
  }
  // At most one suffix goes, from the very end, and nothing is trimmed: "45 °" leaves "45 " and is
  // refused for its space.
  if (is_percent(property) && text.ends_with('%')) text.remove_suffix(1);
  if (is_angle(property) && text.ends_with(kDegree)) text.remove_suffix(kDegree.size());
  const std::optional<float> value = parse_decimal(text);
  if (!value || !in_range(*value)) return std::nullopt;
  return intent(property, *value);
}

std::string display(const NumberProperty& property, float value) {
  if (property.kind == NumberProperty::Kind::Field) {
    // Mixed wins over none when both flags are set, and the passed value is ignored in either
    // case.
    if (property.mixed) return "\u2014";
    if (property.none) return "None";
  }
  std::string number = base::rounded_f32(value);
  if (is_angle(property)) return number + std::string(kDegree);
  if (is_percent(property)) return number + "%";
  return number;
}

std::optional<Intent> text_intent(const TextProperty& property, std::string text) {
  switch (property.kind) {
    case 1:
      return Intent::SetStyleName{std::move(text), property.target};
    case 2: {
      // `trimmed` and the pieces cut from it are views into `text`, so `text` must stay unmoved in
      // this case.
      const std::string_view trimmed = base::trim_white_space(text);
      std::vector<float> list;
      // Blank text is a valid empty list and still gives an intent.
      if (!trimmed.empty()) {
        std::size_t start = 0;
        while (true) {
          // "4; 2" finds the semicolon at 1, takes "4", restarts at 2 and takes " 2", trimmed to
          // "2", as the last piece. "4;" ends with an empty piece, which refuses the whole list.
          const std::size_t end = trimmed.find(';', start);
          const std::string_view piece =
              base::trim_white_space(trimmed.substr(start, end == std::string_view::npos ? end : end - start));
          const std::optional<float> value = parse_decimal(piece);
          // One bad piece drops the values already collected. Negative lengths are refused, but
          // "-0" passes because -0 >= 0 holds.
          if (!value || !(*value >= 0.0F) || !in_range(*value)) return std::nullopt;
          list.push_back(*value);
          if (end == std::string_view::npos) break;
          start = end + 1;
        }
      }
      return Intent::EditStroke{15, 0.0F, std::move(list), property.target};
    }
    case 3:
      return Intent::EditExport{3, 0.0F, std::move(text), property.target};
    case 4:
      return Intent::SetExportPath{std::move(text), property.target};
    default:
      return std::nullopt;
  }
}

bool shape_field_check(ShapeField field, ShapeKind kind, float value) {
  if (!std::isfinite(value)) return false;
  switch (field) {
    case ShapeField::Start:
    case ShapeField::Sweep:
      return kind == ShapeKind::Ellipse;
    case ShapeField::Ratio:
      return kind == ShapeKind::Ellipse || kind == ShapeKind::Star;
    case ShapeField::Count:
      return kind == ShapeKind::Polygon || kind == ShapeKind::Star;
    case ShapeField::Radius:
      return kind == ShapeKind::Polygon;
  }
  // Reached when `field` matches no enumerator, which can happen because `numeric_intent` casts it
  // from a raw number.
  return false;
}

std::optional<domain::Shape> shape_field_apply(ShapeField field, const domain::Shape& shape, float v) {
  // The variant index is cast straight to `ShapeKind`, so the enumerators and the variant's
  // alternatives must keep the same order.
  const auto kind = static_cast<ShapeKind>(shape.kind.index());
  if (!shape_field_check(field, kind, v)) return std::nullopt;
  // The smallest positive float and the largest float below 1. They keep a sweep or a star's ratio
  // above zero, and ratios under one.
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  constexpr float kBelowOne = 0.99999994F;
  domain::Shape changed = shape;
  const auto count = [v] {
    // Rounds halves away from zero. The addend is the float just below 0.5, so that 0.49999997
    // does not round up to 1; 2.5 still reaches 3 in float arithmetic, and 7.49999 stays 7.
    const float rounded = std::trunc(v + (v < 0.0F ? -0.49999997F : 0.49999997F));
    // Clamped to 3..60 while still a float, so a negative value never reaches the unsigned cast.
    return static_cast<std::uint32_t>(std::min(std::max(rounded, 3.0F), 60.0F));
  };
  // The check above has already matched field and shape, so one of these assignments runs and the
  // rest of the copy stays as it was.
  if (auto* ellipse = std::get_if<domain::Shape::Ellipse>(&changed.kind)) {
    if (field == ShapeField::Start) ellipse->start = v;
    if (field == ShapeField::Sweep) ellipse->sweep = std::min(std::max(v, kTiny), 360.0F);
    if (field == ShapeField::Ratio) ellipse->ratio = std::min(std::max(v, 0.0F), kBelowOne);
  } else if (auto* polygon = std::get_if<domain::Shape::Polygon>(&changed.kind)) {
    if (field == ShapeField::Count) polygon->sides = count();
    if (field == ShapeField::Radius) polygon->radius = std::max(v, 0.0F);
  } else if (auto* star = std::get_if<domain::Shape::Star>(&changed.kind)) {
    if (field == ShapeField::Count) star->points = count();
    if (field == ShapeField::Ratio) star->ratio = std::min(std::max(v, kTiny), kBelowOne);
  }
  return changed;
}

}  // namespace florn::ui::field_intents
