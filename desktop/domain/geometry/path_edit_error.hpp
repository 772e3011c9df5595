#pragma once
// `PathEditError`: why a point edit of a path's subpaths was refused. One
// small struct per alternative carries what its message prints and gives
// its exact text with `message()`. Indexes and counts print in decimal, coordinates in
// the shortest f32 form.

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::domain {

struct PathEditErrorCases {
  struct ParameterOutOfRange {
    std::string message() const;
    bool operator==(const ParameterOutOfRange&) const = default;
  };
  struct NotOpenEndpoints {
    std::string message() const;
    bool operator==(const NotOpenEndpoints&) const = default;
  };
  struct NoSuchSubpath {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const NoSuchSubpath&) const = default;
  };
  // `count` is the subpath's number of segments plus one.
  struct NoSuchPoint {
    std::uint64_t subpath = 0;
    std::uint64_t point = 0;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const NoSuchPoint&) const = default;
  };
  struct NoSuchSegment {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const NoSuchSegment&) const = default;
  };
  struct LineHasNoHandles {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::string message() const;
    bool operator==(const LineHasNoHandles&) const = default;
  };
  struct QuadraticHasOneControl {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::string message() const;
    bool operator==(const QuadraticHasOneControl&) const = default;
  };
  struct WouldSplitCurve {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::uint64_t point = 0;
    std::string message() const;
    bool operator==(const WouldSplitCurve&) const = default;
  };
  struct TooFewPoints {
    std::uint64_t subpath = 0;
    std::string message() const;
    bool operator==(const TooFewPoints&) const = default;
  };
  struct NonFinitePoint {
    float x = 0.0F;
    float y = 0.0F;
    std::string message() const;
    // Compares the bits, so that a NaN coordinate equals itself.
    bool operator==(const NonFinitePoint& other) const;
  };

  using Variant = std::variant<ParameterOutOfRange, NotOpenEndpoints, NoSuchSubpath, NoSuchPoint,
                               NoSuchSegment, LineHasNoHandles, QuadraticHasOneControl,
                               WouldSplitCurve, TooFewPoints, NonFinitePoint>;
};

class PathEditError : public base::ErrorVariant<PathEditErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::domain
