#pragma once
// Gradient paints as PDF shadings painted over a box with "sh": linear and
// radial gradients as axial and radial shadings over a stitching function,
// angular gradients as a Gouraud triangle mesh of 720 wedges. Stop alpha is
// ignored here; the fill writer carries it in a soft mask. Colour stops are
// decoded from sRGB for the gamma-1 calibrated space.

#include <expected>

#include "application/pdf/internal/writer_state.hpp"
#include "domain/paint/gradient.hpp"

namespace florn::application::pdf::internal {

// Appends "q", the box mapping, "/Rn sh" and "Q" to `content`. No stops:
// "empty PDF gradient".
[[nodiscard]] std::expected<void, PdfError> write_gradient_shading(
    WriterState& state, PdfSyntax& content, const domain::Gradient& gradient, bool device_rgb,
    float x, float y, float width, float height);

}  // namespace florn::application::pdf::internal
