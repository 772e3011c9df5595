#pragma once
// How number and text fields turn what a person typed or nudged into an
// `Intent`: parsing (one unit suffix, then a plain decimal number), clamping,
// rounding and refusal; the text a field shows; and applying an edited
// parameter to a parametric shape. A refused value gives no intent.

#include <optional>
#include <string>
#include <string_view>

#include "domain/geometry/shape.hpp"
#include "ui/field_property.hpp"
#include "ui/intent.hpp"

namespace florn::ui::field_intents {

// The intent of a committed text, or none.
[[nodiscard]] std::optional<Intent> parse(const NumberProperty& property, std::string_view text);
// The intent of a value (keyboard nudges), or none.
[[nodiscard]] std::optional<Intent> intent(const NumberProperty& property, float value);
// The text a field shows: "—" mixed, "None" without a value, else the
// value rounded to at most two decimals (typing starts from the exact
// value), with "°" for angles and "%" for percentages.
[[nodiscard]] std::string display(const NumberProperty& property, float value);

// A wrapped numeric field's intent; `present` false gives none except for
// kind 9 (a sizing bound, which passes the flag on).
[[nodiscard]] std::optional<Intent> numeric_intent(const NumericField& field, bool present, float value);

// The intent of a committed text field.
[[nodiscard]] std::optional<Intent> text_intent(const TextProperty& property, std::string text);

// Whether the field applies to the shape kind and the value is finite.
[[nodiscard]] bool shape_field_check(ShapeField field, ShapeKind kind, float value);
// The whole shape with the parameter changed, or none.
[[nodiscard]] std::optional<domain::Shape> shape_field_apply(ShapeField field, const domain::Shape& shape,
                                                             float value);

}  // namespace florn::ui::field_intents
