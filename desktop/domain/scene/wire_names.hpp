/*
 * Offers a pair of conversions for each supported enumeration, declared as explicit
 * specialisations of two deleted templates. Asking for an enumeration without a pair below selects
 * the deleted template and fails at compile time, not at link time. The definitions live in
 * wire_names.cpp, so a new pair must be added in both places.
 */
#pragma once
// The control protocol's words for the model's enumerations. `from_wire<E>`
// turns a word into a variant of E: the whole word must equal one entry of
// E's table byte for byte (case-sensitive, untrimmed, no abbreviations); any
// other text, the empty word included, gives none. Words are lower case with
// one space between parts, except the camel-case "strokeColor" and
// "textColor" of `StyleKind`.

#include <optional>
#include <string_view>

#include "domain/layout/align.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/paint/gradient.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/paint/paint.hpp"
#include "domain/geometry/path_handle.hpp"
#include "domain/geometry/path_op.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"
#include "domain/scene/z_order.hpp"

namespace florn::domain {

// Only the enumerations declared below have words.
template <typename E>
std::optional<E> from_wire(std::string_view word) = delete;
// The word of a member, from the same table `from_wire` reads.
template <typename E>
std::string_view to_wire(E value) = delete;

// The enumeration must be named in the call, as in `from_wire<ActionKind>("scroll to")`, because
// it appears in the return type alone and cannot be deduced from the word. An unknown word is an
// ordinary result, reported as an empty optional without an exception.
template <>
std::optional<ActionKind> from_wire<ActionKind>(std::string_view word);
// Here the enumeration is deduced from the argument. A value that is no variant throws
// std::out_of_range; for a real variant the view refers to static text, so the caller may keep it
// without copying.
template <>
std::string_view to_wire<ActionKind>(ActionKind value);
template <>
std::optional<TriggerKind> from_wire<TriggerKind>(std::string_view word);
template <>
std::string_view to_wire<TriggerKind>(TriggerKind value);
// "linear" is also a word of GradientKind; the enumeration named in the call decides which one is
// meant.
template <>
std::optional<Easing> from_wire<Easing>(std::string_view word);
template <>
std::string_view to_wire<Easing>(Easing value);
template <>
std::optional<ScrollAxis> from_wire<ScrollAxis>(std::string_view word);
template <>
std::string_view to_wire<ScrollAxis>(ScrollAxis value);
// The words are "begin" and "end"; "start", which other enumerations use, is not accepted.
template <>
std::optional<PointerPhase> from_wire<PointerPhase>(std::string_view word);
template <>
std::string_view to_wire<PointerPhase>(PointerPhase value);
template <>
std::optional<StrokeJoin> from_wire<StrokeJoin>(std::string_view word);
template <>
std::string_view to_wire<StrokeJoin>(StrokeJoin value);
template <>
std::optional<StrokeCap> from_wire<StrokeCap>(std::string_view word);
template <>
std::string_view to_wire<StrokeCap>(StrokeCap value);
template <>
std::optional<StrokeAlignment> from_wire<StrokeAlignment>(std::string_view word);
template <>
std::string_view to_wire<StrokeAlignment>(StrokeAlignment value);
template <>
std::optional<GradientKind> from_wire<GradientKind>(std::string_view word);
template <>
std::string_view to_wire<GradientKind>(GradientKind value);
template <>
std::optional<ImageFit> from_wire<ImageFit>(std::string_view word);
template <>
std::string_view to_wire<ImageFit>(ImageFit value);
// Weights of two parts are spaced, as in "semi bold"; the camel-case "semiBold" gives none.
template <>
std::optional<FontWeight> from_wire<FontWeight>(std::string_view word);
template <>
std::string_view to_wire<FontWeight>(FontWeight value);
template <>
std::optional<FontStyle> from_wire<FontStyle>(std::string_view word);
template <>
std::string_view to_wire<FontStyle>(FontStyle value);
template <>
std::optional<TextAlign> from_wire<TextAlign>(std::string_view word);
template <>
std::string_view to_wire<TextAlign>(TextAlign value);
template <>
std::optional<TextVerticalAlign> from_wire<TextVerticalAlign>(std::string_view word);
template <>
std::string_view to_wire<TextVerticalAlign>(TextVerticalAlign value);
template <>
std::optional<TextResize> from_wire<TextResize>(std::string_view word);
template <>
std::string_view to_wire<TextResize>(TextResize value);
template <>
std::optional<TextTruncate> from_wire<TextTruncate>(std::string_view word);
template <>
std::string_view to_wire<TextTruncate>(TextTruncate value);
template <>
std::optional<LayoutDirection> from_wire<LayoutDirection>(std::string_view word);
template <>
std::string_view to_wire<LayoutDirection>(LayoutDirection value);
// PrimaryAlign and CrossAlign share "start", "center" and "end" but differ in the fourth word:
// "space between" here, "stretch" there.
template <>
std::optional<PrimaryAlign> from_wire<PrimaryAlign>(std::string_view word);
template <>
std::string_view to_wire<PrimaryAlign>(PrimaryAlign value);
template <>
std::optional<CrossAlign> from_wire<CrossAlign>(std::string_view word);
template <>
std::string_view to_wire<CrossAlign>(CrossAlign value);
template <>
std::optional<SizingMode> from_wire<SizingMode>(std::string_view word);
template <>
std::string_view to_wire<SizingMode>(SizingMode value);
template <>
std::optional<LayoutPosition> from_wire<LayoutPosition>(std::string_view word);
template <>
std::string_view to_wire<LayoutPosition>(LayoutPosition value);
template <>
std::optional<Anchor> from_wire<Anchor>(std::string_view word);
template <>
std::string_view to_wire<Anchor>(Anchor value);
// "jpeg" has no short form, so a file extension such as "jpg" must be mapped by the caller first.
template <>
std::optional<ExportFormat> from_wire<ExportFormat>(std::string_view word);
template <>
std::string_view to_wire<ExportFormat>(ExportFormat value);
// The reverse of the usual rule applies: "strokeColor" is read and "stroke color" is not.
template <>
std::optional<StyleKind> from_wire<StyleKind>(std::string_view word);
template <>
std::string_view to_wire<StyleKind>(StyleKind value);
template <>
std::optional<OverrideKey> from_wire<OverrideKey>(std::string_view word);
template <>
std::string_view to_wire<OverrideKey>(OverrideKey value);
// The middle positions name their axis, "horizontal center" and "vertical center"; a bare "center"
// gives none.
template <>
std::optional<Align> from_wire<Align>(std::string_view word);
template <>
std::string_view to_wire<Align>(Align value);
template <>
std::optional<Distribute> from_wire<Distribute>(std::string_view word);
template <>
std::string_view to_wire<Distribute>(Distribute value);
template <>
std::optional<PathOp> from_wire<PathOp>(std::string_view word);
template <>
std::string_view to_wire<PathOp>(PathOp value);
template <>
std::optional<PathHandle> from_wire<PathHandle>(std::string_view word);
template <>
std::string_view to_wire<PathHandle>(PathHandle value);
// "back" and "backward" are separate words for separate variants, so a shortened word can change
// the meaning instead of being refused.
template <>
std::optional<ZOrder> from_wire<ZOrder>(std::string_view word);
template <>
std::string_view to_wire<ZOrder>(ZOrder value);

}  // namespace florn::domain
