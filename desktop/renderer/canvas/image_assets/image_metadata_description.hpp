#pragma once
// The debug description of a loaded image's metadata, "ImageMetadata {
// width: 2, height: 1, decoded_bytes: 8, pixel_format:
// Rgba8SrgbStraightAlpha }". For logs and tests only.

#include "base/text/describe_record.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"

namespace florn::renderer::image_assets {

FLORN_DESCRIBE_ENUM(PixelFormat, "Rgba8SrgbStraightAlpha")
FLORN_DESCRIBE_RECORD(ImageMetadata, width, height, decoded_bytes, pixel_format)

}  // namespace florn::renderer::image_assets
