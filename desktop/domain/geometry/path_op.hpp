#pragma once
// `PathOp`: how a boolean operation combines a running region with the next
// operand (see region::combine_paths).

namespace florn::domain {

enum class PathOp {
  Union,      // in either
  Subtract,   // in the first and not in the second
  Intersect,  // in both
  Exclude,    // in exactly one
};

}  // namespace florn::domain
