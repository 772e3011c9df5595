#pragma once
// `PathEditError`: why a point edit of a path's subpaths was refused. One
// small struct per variant carries what its message prints; `message()`
// gives the exact text. Indexes and counts print in decimal, coordinates in
// the shortest f32 form.

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error.hpp"

namespace florn::domain {

class PathEditError {
 public:
  struct ParameterOutOfRange {
    bool operator==(const ParameterOutOfRange&) const = default;
  };
  struct NotOpenEndpoints {
    bool operator==(const NotOpenEndpoints&) const = default;
  };
  struct NoSuchSubpath {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    bool operator==(const NoSuchSubpath&) const = default;
  };
  // `count` is the subpath's number of segments plus one.
  struct NoSuchPoint {
    std::uint64_t subpath = 0;
    std::uint64_t point = 0;
    std::uint64_t count = 0;
    bool operator==(const NoSuchPoint&) const = default;
  };
  struct NoSuchSegment {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::uint64_t count = 0;
    bool operator==(const NoSuchSegment&) const = default;
  };
  struct LineHasNoHandles {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    bool operator==(const LineHasNoHandles&) const = default;
  };
  struct QuadraticHasOneControl {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    bool operator==(const QuadraticHasOneControl&) const = default;
  };
  struct WouldSplitCurve {
    std::uint64_t subpath = 0;
    std::uint64_t segment = 0;
    std::uint64_t point = 0;
    bool operator==(const WouldSplitCurve&) const = default;
  };
  struct TooFewPoints {
    std::uint64_t subpath = 0;
    bool operator==(const TooFewPoints&) const = default;
  };
  struct NonFinitePoint {
    float x = 0.0F;
    float y = 0.0F;
    // Compares the bits, so that a NaN coordinate equals itself.
    bool operator==(const NonFinitePoint& other) const;
  };

  using Variant = std::variant<ParameterOutOfRange, NotOpenEndpoints, NoSuchSubpath, NoSuchPoint,
                               NoSuchSegment, LineHasNoHandles, QuadraticHasOneControl,
                               WouldSplitCurve, TooFewPoints, NonFinitePoint>;

  template <typename V>
  requires std::is_constructible_v<Variant, V> PathEditError(V variant)
      : variant_(std::move(variant)) {}  // NOLINT: implicit by design

  [[nodiscard]] const Variant& variant() const { return variant_; }
  [[nodiscard]] std::string message() const;

  bool operator==(const PathEditError&) const = default;

 private:
  Variant variant_;
};

}  // namespace florn::domain
