#pragma once
// Decoded pixel images as PDF image XObjects: the colour bytes as a
// DeviceRGB image whose soft mask is the alpha bytes as a DeviceGray image,
// drawn into a rectangle whose y axis points down the page.

#include "application/pdf/internal/writer_state.hpp"
#include "application/raster/decoded_image.hpp"

namespace florn::application::pdf::internal {

// Writes the mask (number + 1) then the colour image, and appends
// "q\nw 0 0 -h x y+h cm\n/Rn Do\nQ\n" to `content`.
void write_image_xobject(WriterState& state, PdfSyntax& content, const images::DecodedImage& image,
                         float x, float y, float width, float height);

}  // namespace florn::application::pdf::internal
