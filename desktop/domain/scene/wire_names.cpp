#include "domain/scene/wire_names.hpp"

#include <array>
#include <cstddef>

namespace florn::domain {
namespace {

// The n-th word names the n-th variant.
template <typename E, std::size_t N>
std::optional<E> match(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <typename E, typename... Words>
std::optional<E> match_words(std::string_view word, Words... words) {
  return match<E>(std::array<std::string_view, sizeof...(Words)>{words...}, word);
}

}  // namespace

template <>
std::optional<ActionKind> from_wire<ActionKind>(std::string_view word) {
  return match_words<ActionKind>(word, "navigate", "open overlay", "close overlay", "scroll to");
}

template <>
std::optional<TriggerKind> from_wire<TriggerKind>(std::string_view word) {
  return match_words<TriggerKind>(word, "click", "hover", "press", "after delay");
}

template <>
std::optional<Easing> from_wire<Easing>(std::string_view word) {
  return match_words<Easing>(word, "linear", "ease in", "ease out", "ease in out");
}

template <>
std::optional<ScrollAxis> from_wire<ScrollAxis>(std::string_view word) {
  return match_words<ScrollAxis>(word, "horizontal", "vertical", "both");
}

template <>
std::optional<PointerPhase> from_wire<PointerPhase>(std::string_view word) {
  return match_words<PointerPhase>(word, "begin", "end");
}

template <>
std::optional<StrokeJoin> from_wire<StrokeJoin>(std::string_view word) {
  return match_words<StrokeJoin>(word, "miter", "round", "bevel");
}

template <>
std::optional<StrokeCap> from_wire<StrokeCap>(std::string_view word) {
  return match_words<StrokeCap>(word, "butt", "round", "square");
}

template <>
std::optional<StrokeAlignment> from_wire<StrokeAlignment>(std::string_view word) {
  return match_words<StrokeAlignment>(word, "inside", "center", "outside");
}

template <>
std::optional<GradientKind> from_wire<GradientKind>(std::string_view word) {
  return match_words<GradientKind>(word, "linear", "radial", "angular");
}

template <>
std::optional<ImageFit> from_wire<ImageFit>(std::string_view word) {
  return match_words<ImageFit>(word, "stretch", "fill", "fit");
}

template <>
std::optional<FontWeight> from_wire<FontWeight>(std::string_view word) {
  return match_words<FontWeight>(word, "thin", "extra light", "light", "regular", "medium",
                                 "semi bold", "bold", "extra bold", "black");
}

template <>
std::optional<FontStyle> from_wire<FontStyle>(std::string_view word) {
  return match_words<FontStyle>(word, "normal", "italic");
}

template <>
std::optional<TextAlign> from_wire<TextAlign>(std::string_view word) {
  return match_words<TextAlign>(word, "left", "center", "right", "justify");
}

template <>
std::optional<TextVerticalAlign> from_wire<TextVerticalAlign>(std::string_view word) {
  return match_words<TextVerticalAlign>(word, "top", "middle", "bottom");
}

template <>
std::optional<TextResize> from_wire<TextResize>(std::string_view word) {
  return match_words<TextResize>(word, "auto width", "auto height", "fixed");
}

template <>
std::optional<TextTruncate> from_wire<TextTruncate>(std::string_view word) {
  return match_words<TextTruncate>(word, "none", "clip", "ellipsis");
}

template <>
std::optional<LayoutDirection> from_wire<LayoutDirection>(std::string_view word) {
  return match_words<LayoutDirection>(word, "horizontal", "vertical");
}

template <>
std::optional<PrimaryAlign> from_wire<PrimaryAlign>(std::string_view word) {
  return match_words<PrimaryAlign>(word, "start", "center", "end", "space between");
}

template <>
std::optional<CrossAlign> from_wire<CrossAlign>(std::string_view word) {
  return match_words<CrossAlign>(word, "start", "center", "end", "stretch");
}

template <>
std::optional<SizingMode> from_wire<SizingMode>(std::string_view word) {
  return match_words<SizingMode>(word, "fixed", "fill", "hug");
}

template <>
std::optional<LayoutPosition> from_wire<LayoutPosition>(std::string_view word) {
  return match_words<LayoutPosition>(word, "auto", "absolute");
}

template <>
std::optional<Anchor> from_wire<Anchor>(std::string_view word) {
  return match_words<Anchor>(word, "start", "end", "center", "stretch", "scale");
}

template <>
std::optional<ExportFormat> from_wire<ExportFormat>(std::string_view word) {
  return match_words<ExportFormat>(word, "png", "jpeg", "webp", "pdf");
}

template <>
std::optional<StyleKind> from_wire<StyleKind>(std::string_view word) {
  return match_words<StyleKind>(word, "color", "text", "effect", "strokeColor", "textColor");
}

template <>
std::optional<OverrideKey> from_wire<OverrideKey>(std::string_view word) {
  return match_words<OverrideKey>(word, "text", "fill", "visible", "opacity", "corner radius");
}

template <>
std::optional<Align> from_wire<Align>(std::string_view word) {
  return match_words<Align>(word, "left", "horizontal center", "right", "top", "vertical center",
                            "bottom");
}

template <>
std::optional<Distribute> from_wire<Distribute>(std::string_view word) {
  return match_words<Distribute>(word, "horizontally", "vertically");
}

template <>
std::optional<PathOp> from_wire<PathOp>(std::string_view word) {
  return match_words<PathOp>(word, "union", "subtract", "intersect", "exclude");
}

template <>
std::optional<PathHandle> from_wire<PathHandle>(std::string_view word) {
  return match_words<PathHandle>(word, "outgoing", "incoming");
}

template <>
std::optional<ZOrder> from_wire<ZOrder>(std::string_view word) {
  return match_words<ZOrder>(word, "forward", "backward", "front", "back");
}

}  // namespace florn::domain
