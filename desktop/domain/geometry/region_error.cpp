/*
 * Turns each kind of region failure into the sentence a user reads, with limits taken from the
 * class constants so text and checks cannot drift apart.
 */
#include "domain/geometry/region_error.hpp"

#include <utility>

#include "base/text/format.hpp"

namespace florn::domain {

std::string RegionError::message() const {
  switch (kind_) {
    case Kind::TooManyEdges:
      return fmt::format(
          "the operands flatten to more than {} edges; simplify the geometry or combine fewer "
          "paths at once",
          edge_limit);
    case Kind::EmptyRegion:
      return "the result region is empty; there is no geometry to store";
    case Kind::TooFewPaths:
      return "a boolean operation needs at least two paths; one was given";
    case Kind::TooManyPieces:
      return fmt::format(
          "the operands' edges cross into more than {} pieces; simplify the geometry or combine fewer "
          "paths at once",
          piece_limit);
    case Kind::TooSmall:
      return fmt::format(
          "the operands measure less than {} units across, too small to combine exactly; scale them up "
          "first",
          smallest_extent);
  }
  // Reaching this is undefined behavior, so a new `Kind` needs its own case above, and its text in
  // the message test.
  std::unreachable();
}

}  // namespace florn::domain
