#pragma once
// `RegionError`: why a boolean operation, an arrangement or a stroke band
// gave no region. The variants carry no data; `message()` gives the text.

#include <string>

#include "base/error/error.hpp"

namespace florn::domain {

class RegionError {
 public:
  // `TooManyPieces`: the edges are few enough but cross into more pieces
  // than the arrangement takes. `TooSmall`: the operands span less than
  // `smallest_extent`, where snapping points together would change them.
  enum class Kind { TooManyEdges, EmptyRegion, TooFewPaths, TooManyPieces, TooSmall };

  // The most edges an arrangement takes after dropping the very short ones.
  static constexpr int edge_limit = 4096;
  // The most pieces the edges may be cut into where they cross.
  static constexpr int piece_limit = 16384;
  // The least diagonal of the box of a boolean operation's operands: the
  // arrangement snaps points within 1e-9 of each other together however
  // small the drawing, which would change shapes much smaller than this.
  static constexpr double smallest_extent = 0.001;

  constexpr RegionError(Kind kind) : kind_(kind) {}  // NOLINT: implicit by design

  [[nodiscard]] constexpr Kind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;

  friend constexpr bool operator==(RegionError, RegionError) = default;

 private:
  Kind kind_;
};

}  // namespace florn::domain
