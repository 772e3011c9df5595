#include "application/raster/image_decode_error.hpp"

#include <fmt/format.h>

namespace florn::application::images {

namespace {

struct MessageOf {
  std::string operator()(const ImageDecodeError::Unsupported& e) const {
    return fmt::format("unsupported image: {}", e.reason);
  }
  std::string operator()(const ImageDecodeError::Invalid& e) const {
    return fmt::format("invalid image: {}", e.reason);
  }
  std::string operator()(const ImageDecodeError::Limit& e) const {
    return fmt::format("image {} is {}, exceeding the limit of {}", message_word(e.resource),
                       e.actual, e.limit);
  }
};

}  // namespace

std::string ImageDecodeError::message() const { return std::visit(MessageOf{}, kind_); }

}  // namespace florn::application::images
