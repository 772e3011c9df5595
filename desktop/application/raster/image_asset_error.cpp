/*
 * Builds the display text for each reason an image asset failed to load, from the values held in
 * that case. The functions only format and change nothing.
 */
#include "application/raster/image_asset_error.hpp"

#include "base/text/format.hpp"

namespace florn::application::images {

std::string ImageAssetErrorCases::Missing::message() const { return "asset is missing"; }
std::string ImageAssetErrorCases::Read::message() const {
  return fmt::format("asset could not be read: {}", detail);
}
std::string ImageAssetErrorCases::Mismatch::message() const {
  // Shows the hash the bytes really have; the requested identifier is not part of this case.
  return fmt::format("asset bytes hash to `{}` rather than their requested identifier", id);
}
std::string ImageAssetErrorCases::Unsupported::message() const {
  return fmt::format("unsupported image: {}", reason);
}
std::string ImageAssetErrorCases::Invalid::message() const { return fmt::format("invalid image: {}", reason); }
std::string ImageAssetErrorCases::Limit::message() const {
  // message_word supplies the noun: Pixels with 33554432 reads "image pixel count exceeds the
  // limit of 33554432".
  return fmt::format("image {} exceeds the limit of {}", message_word(resource), limit);
}
std::string ImageAssetErrorCases::CacheLimit::message() const {
  return fmt::format("decoded image needs {} cache bytes, exceeding limit {}", needed, limit);
}
std::string ImageAssetErrorCases::AdapterLimit::message() const {
  return fmt::format("image dimensions {}x{} exceed adapter edge limit {}", width, height, max_edge);
}

}  // namespace florn::application::images
