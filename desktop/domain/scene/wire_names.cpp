/*
 * Translates between enumerations and protocol words through one constant table per enumeration,
 * in which a word's index is the numeric value of its variant. `match` searches the table for
 * reading, and `to_wire` indexes it for writing, so the two directions cannot drift apart. A macro
 * then turns each table into the pair of public specialisations that the header declares. A
 * further enumeration needs its table, its macro line and both declarations in the header.
 */
#include "domain/scene/wire_names.hpp"

#include <array>
#include <cstddef>

namespace florn::domain {
namespace {

// The n-th word names the n-th member; one table serves reader and writer.
template <typename E>
struct Words;
// The general template is declared without a body, so using an enumeration that has no table stops
// the build. The array size must equal the number of words: too many do not compile, but too few
// leave empty entries at the end, and `match` would then accept the empty word.
template <>
struct Words<ActionKind> {
  static constexpr std::array<std::string_view, 4> table{"navigate", "open overlay", "close overlay", "scroll to"};
};
template <>
struct Words<TriggerKind> {
  static constexpr std::array<std::string_view, 4> table{"click", "hover", "press", "after delay"};
};
// The position carries the meaning. "ease in out" stands at index 3, so reading it gives
// `static_cast<Easing>(3)`, which is EaseInOut, and writing EaseInOut fetches entry 3 again.
// Inserting a variant in the middle of the enumeration means inserting its word at the same place
// here.
template <>
struct Words<Easing> {
  static constexpr std::array<std::string_view, 4> table{"linear", "ease in", "ease out", "ease in out"};
};
template <>
struct Words<ScrollAxis> {
  static constexpr std::array<std::string_view, 3> table{"horizontal", "vertical", "both"};
};
template <>
struct Words<PointerPhase> {
  static constexpr std::array<std::string_view, 2> table{"begin", "end"};
};
// "round" is at index 1 here and in the StrokeCap table; each lookup sees one table, so equal
// words in different enumerations do not clash.
template <>
struct Words<StrokeJoin> {
  static constexpr std::array<std::string_view, 3> table{"miter", "round", "bevel"};
};
template <>
struct Words<StrokeCap> {
  static constexpr std::array<std::string_view, 3> table{"butt", "round", "square"};
};
template <>
struct Words<StrokeAlignment> {
  static constexpr std::array<std::string_view, 3> table{"inside", "center", "outside"};
};
template <>
struct Words<GradientKind> {
  static constexpr std::array<std::string_view, 3> table{"linear", "radial", "angular"};
};
template <>
struct Words<ImageFit> {
  static constexpr std::array<std::string_view, 3> table{"stretch", "fill", "fit"};
};
// With nine words this is the longest table, short enough for `match` to scan from the front.
template <>
struct Words<FontWeight> {
  static constexpr std::array<std::string_view, 9> table{"thin", "extra light", "light", "regular", "medium", "semi bold", "bold", "extra bold", "black"};
};
template <>
struct Words<FontStyle> {
  static constexpr std::array<std::string_view, 2> table{"normal", "italic"};
};
template <>
struct Words<TextAlign> {
  static constexpr std::array<std::string_view, 4> table{"left", "center", "right", "justify"};
};
template <>
struct Words<TextVerticalAlign> {
  static constexpr std::array<std::string_view, 3> table{"top", "middle", "bottom"};
};
template <>
struct Words<TextResize> {
  static constexpr std::array<std::string_view, 3> table{"auto width", "auto height", "fixed"};
};
template <>
struct Words<TextTruncate> {
  static constexpr std::array<std::string_view, 3> table{"none", "clip", "ellipsis"};
};
template <>
struct Words<LayoutDirection> {
  static constexpr std::array<std::string_view, 2> table{"horizontal", "vertical"};
};
template <>
struct Words<PrimaryAlign> {
  static constexpr std::array<std::string_view, 4> table{"start", "center", "end", "space between"};
};
template <>
struct Words<CrossAlign> {
  static constexpr std::array<std::string_view, 4> table{"start", "center", "end", "stretch"};
};
template <>
struct Words<SizingMode> {
  static constexpr std::array<std::string_view, 3> table{"fixed", "fill", "hug"};
};
template <>
struct Words<LayoutPosition> {
  static constexpr std::array<std::string_view, 2> table{"auto", "absolute"};
};
// The order follows Anchor's own declaration, with "end" before "center"; copying the order of the
// alignment tables would swap the two meanings without any build error.
template <>
struct Words<Anchor> {
  static constexpr std::array<std::string_view, 5> table{"start", "end", "center", "stretch", "scale"};
};
template <>
struct Words<ExportFormat> {
  static constexpr std::array<std::string_view, 4> table{"png", "jpeg", "webp", "pdf"};
};
// The two camel-case words are matched as they stand, so spacing them like the other tables would
// make the present spelling unreadable.
template <>
struct Words<StyleKind> {
  static constexpr std::array<std::string_view, 5> table{"color", "text", "effect", "strokeColor", "textColor"};
};
template <>
struct Words<OverrideKey> {
  static constexpr std::array<std::string_view, 5> table{"text", "fill", "visible", "opacity", "corner radius"};
};
template <>
struct Words<Align> {
  static constexpr std::array<std::string_view, 6> table{"left", "horizontal center", "right", "top", "vertical center", "bottom"};
};
template <>
struct Words<Distribute> {
  static constexpr std::array<std::string_view, 2> table{"horizontally", "vertically"};
};
template <>
struct Words<PathOp> {
  static constexpr std::array<std::string_view, 4> table{"union", "subtract", "intersect", "exclude"};
};
template <>
struct Words<PathHandle> {
  static constexpr std::array<std::string_view, 2> table{"outgoing", "incoming"};
};
template <>
struct Words<ZOrder> {
  static constexpr std::array<std::string_view, 4> table{"forward", "backward", "front", "back"};
};

// Compares the whole word with each entry and casts the index of the first equal one. A word
// entered twice in a table would therefore always read as the earlier variant.
template <typename E>
std::optional<E> match(std::string_view word) {
  const auto& table = Words<E>::table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

// The two specialisations are written by one macro so that they use the same table. `at` checks
// the index, so a value outside the table, such as one cast from a stray integer, throws
// std::out_of_range instead of reading past the end. The returned view points at a string literal
// and stays valid for the life of the program.
#define FLORN_WIRE_WORDS(E)                                                         \
  template <>                                                                       \
  std::optional<E> from_wire<E>(std::string_view word) {                            \
    return match<E>(word);                                                          \
  }                                                                                 \
  template <>                                                                       \
  std::string_view to_wire<E>(E value) {                                            \
    return Words<E>::table.at(static_cast<std::size_t>(value));                     \
  }
// These lines stand after the unnamed namespace has closed, because a specialisation of a
// florn::domain template cannot be declared in a namespace nested within it.
FLORN_WIRE_WORDS(ActionKind)
FLORN_WIRE_WORDS(TriggerKind)
FLORN_WIRE_WORDS(Easing)
FLORN_WIRE_WORDS(ScrollAxis)
FLORN_WIRE_WORDS(PointerPhase)
FLORN_WIRE_WORDS(StrokeJoin)
FLORN_WIRE_WORDS(StrokeCap)
FLORN_WIRE_WORDS(StrokeAlignment)
FLORN_WIRE_WORDS(GradientKind)
FLORN_WIRE_WORDS(ImageFit)
FLORN_WIRE_WORDS(FontWeight)
FLORN_WIRE_WORDS(FontStyle)
FLORN_WIRE_WORDS(TextAlign)
FLORN_WIRE_WORDS(TextVerticalAlign)
FLORN_WIRE_WORDS(TextResize)
FLORN_WIRE_WORDS(TextTruncate)
FLORN_WIRE_WORDS(LayoutDirection)
FLORN_WIRE_WORDS(PrimaryAlign)
FLORN_WIRE_WORDS(CrossAlign)
FLORN_WIRE_WORDS(SizingMode)
FLORN_WIRE_WORDS(LayoutPosition)
FLORN_WIRE_WORDS(Anchor)
FLORN_WIRE_WORDS(ExportFormat)
FLORN_WIRE_WORDS(StyleKind)
FLORN_WIRE_WORDS(OverrideKey)
FLORN_WIRE_WORDS(Align)
FLORN_WIRE_WORDS(Distribute)
FLORN_WIRE_WORDS(PathOp)
FLORN_WIRE_WORDS(PathHandle)
FLORN_WIRE_WORDS(ZOrder)
#undef FLORN_WIRE_WORDS

}  // namespace florn::domain
