#pragma once
// One shape filled with one paint in a content stream: solid colours
// directly, gradients as shadings clipped to the shape (with a luminosity
// soft mask for translucent stops), mesh gradients and images as pixel
// images placed in the paint box. Also the device colours (the document's sRGB
// channels as they are) and the visibility rule fills and strokes share.

#include <array>
#include <expected>
#include <string_view>

#include "application/pdf/internal/writer_state.hpp"
#include "domain/paint/paint.hpp"

namespace florn::application::pdf::internal {

// Whether the paint puts anything on the page.
[[nodiscard]] bool paint_is_visible(const domain::Paint& paint);

// A document colour's sRGB red, green and blue as the device space takes
// them, unchanged and unclamped.
[[nodiscard]] std::array<float, 3> device_rgb(const domain::Rgba& color);

// Appends nothing for an invisible paint; otherwise "q", the paint and "Q".
// `path` holds construction operators only; the box is the paint's layout
// box in the current space.
[[nodiscard]] std::expected<void, PdfError> fill_with_paint(
    WriterState& state, PdfSyntax& content, const domain::Paint& paint, domain::BlendMode mode,
    std::string_view path, bool even_odd, float x, float y, float width, float height,
    float opacity);

}  // namespace florn::application::pdf::internal
