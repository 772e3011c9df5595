#include "domain/geometry/path_edit_error.hpp"

#include <fmt/format.h>

#include <bit>

#include "base/text/float_text.hpp"

namespace florn::domain {
namespace {

// One overload per variant: a new variant without a message does not compile.
struct MessageOf {
  using E = PathEditError;

  std::string operator()(const E::ParameterOutOfRange&) const {
    return "t must be finite and strictly between 0 and 1";
  }
  std::string operator()(const E::NotOpenEndpoints&) const {
    return "connect_points needs two distinct open endpoints";
  }
  std::string operator()(const E::NoSuchSubpath& e) const {
    return fmt::format("the path has {} subpaths, so there is no subpath {}", e.count, e.index);
  }
  std::string operator()(const E::NoSuchPoint& e) const {
    return fmt::format("subpath {} has {} points, so there is no point {}", e.subpath, e.count,
                       e.point);
  }
  std::string operator()(const E::NoSuchSegment& e) const {
    return fmt::format("subpath {} has {} segments, so there is no segment {}", e.subpath, e.count,
                       e.segment);
  }
  std::string operator()(const E::LineHasNoHandles& e) const {
    return fmt::format(
        "segment {} of subpath {} is a straight line and stores no handles; add a point there "
        "instead, or replace the contour with one that curves",
        e.segment, e.subpath);
  }
  std::string operator()(const E::QuadraticHasOneControl& e) const {
    return fmt::format(
        "segment {} of subpath {} is a quadratic curve and stores one control; address it as the "
        "outgoing handle",
        e.segment, e.subpath);
  }
  std::string operator()(const E::WouldSplitCurve& e) const {
    return fmt::format(
        "a point at {} would split segment {} of subpath {}, which is a curve, and the curve "
        "would be lost; move its handles instead, or add the point at either end of the contour",
        e.point, e.segment, e.subpath);
  }
  std::string operator()(const E::TooFewPoints& e) const {
    return fmt::format(
        "subpath {} has two points and a contour needs two; delete the whole path instead of its "
        "last edge",
        e.subpath);
  }
  std::string operator()(const E::NonFinitePoint& e) const {
    return fmt::format("a point must be a finite coordinate, not {} {}", base::display_f32(e.x),
                       base::display_f32(e.y));
  }
};

}  // namespace

bool PathEditError::NonFinitePoint::operator==(const NonFinitePoint& other) const {
  return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(other.x) &&
         std::bit_cast<std::uint32_t>(y) == std::bit_cast<std::uint32_t>(other.y);
}

std::string PathEditError::message() const { return std::visit(MessageOf{}, variant_); }

}  // namespace florn::domain
