#include "application/exports/export_error.hpp"

#include <fmt/format.h>

namespace florn::application::exports {

std::string ExportErrorCases::Encode::message() const {
  return fmt::format("export encoding failed: {}", detail);
}

}  // namespace florn::application::exports
