/*
 * Declares the overload set `describe(Description&, value)`, through which nested values are
 * written: a record's text contains the texts of its members, down to plain numbers, strings and
 * variant names. Enumerations and vector types are declared by hand here, while records get their
 * overload from a macro that takes the member list. Since Description belongs to florn::base,
 * argument-dependent lookup reaches the vector overloads from a call in another namespace too,
 * such as one made for the `center` of a Gradient in florn::domain.
 */
#pragma once
// Debug descriptions of a node's value records and enumerations: colours,
// gradients, corner radii, export settings, text styles and spans, sizing,
// auto layout, constraints and transitions as "Name { member: value, .. }",
// enumerations by their variant name alone ("Butt", "SpaceBetween"). For
// logs and tests only; nothing reads them back.

#include "base/math/quat.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "base/text/describe_record.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/paint/gradient.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"

namespace florn::base {

// "Vec2(1.0, 2.0)", "Vec3(0.0, 0.0, 8.0)", "Quat(0.0, 0.0, 0.0, 1.0)".
void describe(Description& out, Vec2 value);
void describe(Description& out, Vec3 value);
void describe(Description& out, Quat value);

}  // namespace florn::base

namespace florn::domain {

// An enumeration inside a record goes through the same overload as one described alone, so the
// `kind` of a radial Gradient comes out as `kind: Radial`, with neither quotes nor a type name.
void describe(base::Description& out, StrokeCap value);
void describe(base::Description& out, StrokeJoin value);
void describe(base::Description& out, StrokeAlignment value);
void describe(base::Description& out, Anchor value);
void describe(base::Description& out, SizingMode value);
void describe(base::Description& out, LayoutDirection value);
void describe(base::Description& out, PrimaryAlign value);
void describe(base::Description& out, CrossAlign value);
void describe(base::Description& out, LayoutPosition value);
void describe(base::Description& out, FontWeight value);
void describe(base::Description& out, FontStyle value);
void describe(base::Description& out, TextAlign value);
void describe(base::Description& out, TextVerticalAlign value);
void describe(base::Description& out, TextResize value);
void describe(base::Description& out, TextTruncate value);
void describe(base::Description& out, GradientKind value);
void describe(base::Description& out, ImageFit value);
void describe(base::Description& out, Easing value);
void describe(base::Description& out, StyleKind value);
void describe(base::Description& out, ExportFormat value);
// The variant `CornerRadius` of this enumeration prints as that bare word; the record of the same
// name prints with its four radii.
void describe(base::Description& out, OverrideKey value);
void describe(base::Description& out, PointerPhase value);
void describe(base::Description& out, BlendMode value);
void describe(base::Description& out, TransitionKind value);
void describe(base::Description& out, TransitionDirection value);

// The first argument is the type and the rest are its members, in the order they are to appear.
// Both are spelt out in the text, so renaming or reordering an argument changes the output that
// the tests compare. Types used as members stand before the records that hold them: Rgba, then
// GradientStop, then Gradient.
FLORN_DESCRIBE_RECORD(Rgba, red, green, blue, alpha)
FLORN_DESCRIBE_RECORD(GradientStop, color, position)
FLORN_DESCRIBE_RECORD(Gradient, kind, center, size, rotation, stops)
FLORN_DESCRIBE_RECORD(CornerRadius, top_left, top_right, bottom_right, bottom_left)
FLORN_DESCRIBE_RECORD(ExportSetting, format, scale, suffix)
FLORN_DESCRIBE_RECORD(TextStyle, family, size, weight, style, color, letter_spacing)
FLORN_DESCRIBE_RECORD(TextSpan, text, style, color_style)
FLORN_DESCRIBE_RECORD(Padding, top, right, bottom, left)
FLORN_DESCRIBE_RECORD(AutoLayout, direction, gap, padding, primary, cross, wrap)
FLORN_DESCRIBE_RECORD(AxisSizing, mode, min, max)
FLORN_DESCRIBE_RECORD(Sizing, width, height)
FLORN_DESCRIBE_RECORD(Constraints, horizontal, vertical)
FLORN_DESCRIBE_RECORD(Transition, duration_ms, easing, kind, direction)

}  // namespace florn::domain
