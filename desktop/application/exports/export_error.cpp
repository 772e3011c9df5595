#include "application/exports/export_error.hpp"

#include <fmt/format.h>

namespace florn::application::exports {

namespace {

struct MessageOf {
  std::string operator()(const ExportError::Encode& e) const {
    return fmt::format("export encoding failed: {}", e.detail);
  }
};

}  // namespace

std::string ExportError::message() const { return std::visit(MessageOf{}, kind_); }

}  // namespace florn::application::exports
