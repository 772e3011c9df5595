#pragma once
// `read_transform_list`: the items of an SVG transform list ("translate(10)
// rotate(45 5 5)") in order. A rotation about a centre comes out as three
// items: translate to the centre, rotate, translate back.

#include <array>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg {

struct TransformItem {
  enum class Kind { Matrix, Translate, Scale, Rotate, SkewX, SkewY };
  Kind kind = Kind::Matrix;
  // Matrix: a b c d e f; Translate: tx ty; Scale: sx sy; Rotate, SkewX,
  // SkewY: the angle in degrees. Omitted values are filled in (ty 0, sy sx).
  std::array<double, 6> values{};
  friend bool operator==(const TransformItem&, const TransformItem&) = default;
};

// Empty or white-space-only text gives no items.
[[nodiscard]] Result<std::vector<TransformItem>, SvgSyntaxError> read_transform_list(std::string_view text);

}  // namespace florn::base::svg
