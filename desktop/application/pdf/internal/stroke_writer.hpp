#pragma once
// The leaves of the node walk: a node's strokes as path-painting operators
// (non-solid paints through tiling patterns) and a text node's glyphs, one
// text object each, registering fonts and codes for embedding. Both write
// while the current space is the node's own.

#include <expected>
#include <span>
#include <string_view>

#include "application/pdf/internal/writer_state.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::application::pdf::internal {

struct Box {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};

// Every visible paint of every stroke wider than 0, in order.
[[nodiscard]] std::expected<void, PdfError> write_strokes(
    WriterState& state, PdfSyntax& content, std::span<const domain::Stroke> strokes,
    std::string_view outline, const Box& box, bool even_odd, domain::BlendMode mode,
    float opacity, const base::Affine2& node_to_default);

// Selects a tiling pattern filled with `paint` over the box grown by
// `outset`; `node_to_default` maps the node's space, where the cell is laid
// out, to the stream's default space.
[[nodiscard]] std::expected<void, PdfError> stroke_pattern(WriterState& state, PdfSyntax& content,
                                                           const domain::Paint& paint,
                                                           const Box& box, float outset,
                                                           const base::Affine2& node_to_default);

// The shaped glyphs of `text` in a box of `width` × `height`.
[[nodiscard]] std::expected<void, PdfError> draw_text_runs(WriterState& state, PdfSyntax& content,
                                                           const domain::Text& text, float width,
                                                           float height, domain::BlendMode mode,
                                                           float opacity);

}  // namespace florn::application::pdf::internal
