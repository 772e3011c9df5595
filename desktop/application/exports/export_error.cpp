#include "application/exports/export_error.hpp"

#include <fmt/format.h>

#include "base/text/quoted.hpp"

namespace florn::application::exports {

namespace {

struct MessageOf {
  std::string operator()(const ExportError::Encode& e) const {
    return fmt::format("export encoding failed: {}", e.detail);
  }
  std::string operator()(const ExportError::InvalidPath& e) const {
    return fmt::format("export path {} is invalid: {}", base::quoted_debug(e.path), e.reason);
  }
};

}  // namespace

std::string ExportError::message() const { return std::visit(MessageOf{}, kind_); }

}  // namespace florn::application::exports
