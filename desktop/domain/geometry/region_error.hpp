#pragma once
// `RegionError`: why a boolean operation, an arrangement or a stroke band
// gave no region. The variants carry no data; `message()` gives the text.

#include <string>

#include "base/error/error.hpp"

namespace florn::domain {

class RegionError {
 public:
  enum class Kind { TooManyEdges, EmptyRegion, TooFewPaths };

  // The most edges an arrangement takes after dropping the very short ones.
  static constexpr int edge_limit = 4096;

  constexpr RegionError(Kind kind) : kind_(kind) {}  // NOLINT: implicit by design

  [[nodiscard]] constexpr Kind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;

  friend constexpr bool operator==(RegionError, RegionError) = default;

 private:
  Kind kind_;
};

}  // namespace florn::domain
