/*
 * Pins the exact text of each image asset error, and of two importer refusals that carry a fixed
 * prefix. Each case is converted to ImageAssetError first, so the comparison also covers the
 * forwarding from the family to the case it holds.
 */
#include "application/raster/image_asset_error.hpp"

#include <gtest/gtest.h>

#include "application/svg/svg_error.hpp"
#include "application/zqv/zqv_refusal.hpp"

namespace florn::application::images {
namespace FLORN_UNIT {

TEST(ImageAssetError, MessagesNameNoActualValueForLimits) {
  // Dereferenced without a check, so the literal has to stay a valid identifier: the b3- prefix
  // and 64 hexadecimal digits.
  const auto id = *domain::AssetId::from_str("b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  const struct {
    ImageAssetError error;
    std::string_view message;
  } cases[] = {
      {ImageAssetError::Missing{}, "asset is missing"},
      {ImageAssetError::Read{"d"}, "asset could not be read: d"},
      {ImageAssetError::Mismatch{id},
       "asset bytes hash to `b3-00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff` rather than their "
       "requested identifier"},
      {ImageAssetError::Unsupported{"r"}, "unsupported image: r"},
      {ImageAssetError::Invalid{"r"}, "invalid image: r"},
      {ImageAssetError::Limit{DecodeResource::Pixels, 33554432}, "image pixel count exceeds the limit of 33554432"},
      {ImageAssetError::CacheLimit{10, 5}, "decoded image needs 10 cache bytes, exceeding limit 5"},
      {ImageAssetError::AdapterLimit{9000, 10, 8192}, "image dimensions 9000x10 exceed adapter edge limit 8192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(ImporterRefusals, PrefixTheirText) {
  // The enum value supplies the words after the prefix, whereas the refusal below passes its own
  // text through unchanged.
  EXPECT_EQ(svg::SvgError{svg::SvgRefusal::MissingSvgRoot}.message(), "SVG refused: missing svg root");
  EXPECT_EQ(zqv::ZqvRefusal{"bad"}.message(), "Tovrek import refused: bad");
}

}  // namespace
}  // namespace florn::application::images
