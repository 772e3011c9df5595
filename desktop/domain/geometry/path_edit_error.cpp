/*
 * Turns the fields of a refused path edit into the sentence a user reads. Two texts are fixed, and
 * the others put the stored indexes, counts or coordinates into a template when `message()` is
 * called, so an error holds numbers and not a string. Equality for a non-finite point is written
 * out by hand because float comparison would not serve it.
 */
#include "domain/geometry/path_edit_error.hpp"

#include <bit>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"

namespace florn::domain {

std::string PathEditErrorCases::ParameterOutOfRange::message() const {
  return "t must be finite and strictly between 0 and 1";
}

std::string PathEditErrorCases::NotOpenEndpoints::message() const {
  return "connect_points needs two distinct open endpoints";
}

std::string PathEditErrorCases::NoSuchSubpath::message() const {
  return fmt::format("the path has {} subpaths, so there is no subpath {}", count, index);
}

// The arguments follow the sentence, not the order of the fields: `{1, 7, 3}` reads as subpath 1,
// point 7, count 3. Points are numbered from 0, so with a count of 3 the last existing point is 2.
std::string PathEditErrorCases::NoSuchPoint::message() const {
  return fmt::format("subpath {} has {} points, so there is no point {}", subpath, count,
                     point);
}

std::string PathEditErrorCases::NoSuchSegment::message() const {
  return fmt::format("subpath {} has {} segments, so there is no segment {}", subpath, count,
                     segment);
}

std::string PathEditErrorCases::LineHasNoHandles::message() const {
  return fmt::format(
      "segment {} of subpath {} is a straight line and stores no handles; add a point there "
      "instead, or replace the contour with one that curves",
      segment, subpath);
}

std::string PathEditErrorCases::QuadraticHasOneControl::message() const {
  return fmt::format(
      "segment {} of subpath {} is a quadratic curve and stores one control; address it as the "
      "outgoing handle",
      segment, subpath);
}

std::string PathEditErrorCases::WouldSplitCurve::message() const {
  return fmt::format(
      "a point at {} would split segment {} of subpath {}, which is a curve, and the curve "
      "would be lost; move its handles instead, or add the point at either end of the contour",
      point, segment, subpath);
}

std::string PathEditErrorCases::TooFewPoints::message() const {
  return fmt::format(
      "subpath {} has two points and a contour needs two; delete the whole path instead of its "
      "last edge",
      subpath);
}

std::string PathEditErrorCases::NonFinitePoint::message() const {
  return fmt::format("a point must be a finite coordinate, not {} {}", base::display_f32(x),
                     base::display_f32(y));
}

// Bit equality is also stricter than float equality: 0.0 and -0.0 differ here, and so do two NaNs
// with different payloads.
bool PathEditErrorCases::NonFinitePoint::operator==(const NonFinitePoint& other) const {
  return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(other.x) &&
         std::bit_cast<std::uint32_t>(y) == std::bit_cast<std::uint32_t>(other.y);
}

}  // namespace florn::domain
