#include "application/exports/export_error.hpp"

#include <fmt/format.h>

namespace florn::application::exports {

std::string ExportErrorCases::Encode::message() const {
  return fmt::format("export encoding failed: {}", detail);
}

std::string ExportErrorCases::InvalidDimensions::message() const {
  return fmt::format("export dimensions {}x{} are invalid; each edge must be between 1 and {}",
                     width, height, limit);
}

std::string ExportErrorCases::PixelLength::message() const {
  return fmt::format("export image has {} RGBA bytes; expected exactly {}", actual, expected);
}

}  // namespace florn::application::exports
