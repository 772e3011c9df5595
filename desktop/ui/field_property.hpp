#pragma once
// The properties behind number and text fields: `NumberProperty` (with the
// `NumericField` it may wrap), `TextProperty` and `ShapeField`. Plain data;
// how a typed value becomes an intent is widgets/field_intents.hpp.

#include <array>
#include <cstdint>

namespace florn::ui {

// Which parameter of a parametric shape a field edits.
enum class ShapeField : std::uint8_t { Start = 0, Sweep = 1, Ratio = 2, Count = 3, Radius = 4 };

// The shape kind a kind-0 numeric field's first word names.
enum class ShapeKind : std::uint8_t { Ellipse = 0, Polygon = 1, Star = 2, Line = 3 };

// A numeric field: kind 0 to 20, a second byte whose meaning depends on the
// kind, and up to three target words set by the building row.
struct NumericField {
  std::uint8_t kind = 0;
  std::uint8_t second = 0;
  std::array<std::uint64_t, 3> words{};

  friend bool operator==(const NumericField&, const NumericField&) = default;
};

struct NumberProperty {
  enum class Kind : std::uint8_t { Field = 0, X = 1, Y = 2, Width = 3, Height = 4, Rotation = 5, Opacity = 6 };

  Kind kind = Kind::Field;
  bool mixed = false;  // the selection disagrees (kind Field only)
  bool none = false;   // no value (kind Field only)
  NumericField field;  // kind Field only

  friend bool operator==(const NumberProperty&, const NumberProperty&) = default;
};

// A text field's property: 0 none, 1 style name, 2 dash list of a stroke,
// 3 export suffix, 4 export path; `target` is the stroke's or export
// setting's index where there is one.
struct TextProperty {
  std::uint8_t kind = 0;
  std::uint64_t target = 0;

  friend bool operator==(const TextProperty&, const TextProperty&) = default;
};

}  // namespace florn::ui
