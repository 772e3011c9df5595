#pragma once
// Debug descriptions of the records the PDF exporter is handed: the key of a
// prepared effect raster (`PdfTarget`), the raster (`PdfRaster`) and its
// decoded image, which lists every pixel byte. Include this where they are
// described; `describe` is found beside the types.

#include "application/pdf/pdf_resources.hpp"
#include "application/raster/decoded_image.hpp"
#include "base/text/describe_record.hpp"

namespace florn::application::images {

// "DecodedImage { width: 1, height: 1, pixels: [255, 255, 255, 255] }".
inline void describe(base::Description& out, const DecodedImage& image) {
  out.record("DecodedImage").field("width").unsigned_integer(image.width());
  out.field("height").unsigned_integer(image.height()).field("pixels").list();
  for (const std::uint8_t byte : image.rgba()) out.unsigned_integer(byte);
  out.end().end();
}

}  // namespace florn::application::images

namespace florn::application::pdf {

FLORN_DESCRIBE_RECORD(PdfTarget, scene, node)
FLORN_DESCRIBE_RECORD(PdfRaster, image, x, y, width, height)

}  // namespace florn::application::pdf
