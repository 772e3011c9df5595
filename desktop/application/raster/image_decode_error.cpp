/*
 * Formats the text of the three decode refusals from their stored fields.
 */
#include "application/raster/image_decode_error.hpp"

#include "base/text/format.hpp"

namespace florn::application::images {

std::string ImageDecodeErrorCases::Unsupported::message() const {
  return fmt::format("unsupported image: {}", reason);
}

std::string ImageDecodeErrorCases::Invalid::message() const {
  return fmt::format("invalid image: {}", reason);
}

// With 33554433 encoded bytes this reads "image encoded bytes is 33554433, exceeding the limit of
// 33554432".
std::string ImageDecodeErrorCases::Limit::message() const {
  return fmt::format("image {} is {}, exceeding the limit of {}", message_word(resource), actual,
                     limit);
}

}  // namespace florn::application::images
