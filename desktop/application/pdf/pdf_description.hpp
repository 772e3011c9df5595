#pragma once
// Debug descriptions of the records the PDF exporter is handed: the key of a
// prepared effect raster (`PdfTarget`), the raster (`PdfRaster`, its origin
// and size as vectors) and its image, described as the RGBA image it is with
// every pixel byte listed. Include this where they are described; `describe`
// is found beside the types.

#include "application/pdf/pdf_resources.hpp"
#include "application/raster/decoded_image.hpp"
#include "base/text/describe_record.hpp"

namespace florn::application::images {

// "RgbaImage { width: 1, height: 1, pixels: [255, 255, 255, 255] }".
inline void describe(base::Description& out, const DecodedImage& image) {
  out.record("RgbaImage").field("width").unsigned_integer(image.width());
  out.field("height").unsigned_integer(image.height()).field("pixels").list();
  for (const std::uint8_t byte : image.rgba()) out.unsigned_integer(byte);
  out.end().end();
}

}  // namespace florn::application::images

namespace florn::application::pdf {

FLORN_DESCRIBE_RECORD(PdfTarget, scene, node)
// "PdfRaster { image: RgbaImage { .. }, origin: Vec2(x, y), size: Vec2(w, h) }".
inline void describe(base::Description& out, const PdfRaster& raster) {
  out.record("PdfRaster").field("image");
  describe(out, raster.image);
  out.field("origin").tuple("Vec2").f32(raster.x).f32(raster.y).end();
  out.field("size").tuple("Vec2").f32(raster.width).f32(raster.height).end();
  out.end();
}

}  // namespace florn::application::pdf
