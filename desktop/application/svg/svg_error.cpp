#include "application/svg/svg_error.hpp"

#include <fmt/format.h>

namespace florn::application::svg {

std::string SvgError::message() const { return fmt::format("SVG refused: {}", text); }

}  // namespace florn::application::svg
