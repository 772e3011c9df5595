#pragma once
// The numeric side of SVG import: lengths in px, basic shapes as path data,
// path data as subpaths, transform lists as one affine, an affine split into
// a node transform, and the viewport mapping of `svg` elements. Every
// coordinate, length, scale and translation must be finite and within ±1e7.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "application/svg/internal/svg_document.hpp"
#include "application/svg/svg_error.hpp"
#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/geometry/transform.hpp"

namespace florn::application::svg::internal {

inline constexpr double kCoordinateLimit = 10000000.0;

[[nodiscard]] inline bool within_limit(double value) {
  return std::isfinite(value) && std::abs(value) <= kCoordinateLimit;
}

// The attribute's length in px, or `fallback` when it is absent.
[[nodiscard]] base::Result<double, SvgError> length_attribute(const SvgElement& element, std::string_view name,
                                                              double fallback);

// The path data of a basic shape or `path` element; empty for other names.
[[nodiscard]] base::Result<std::string, SvgError> shape_path_data(const SvgElement& element);

// The subpaths of a path-data text; `counter` counts every item against the
// import's limit.
[[nodiscard]] base::Result<std::vector<domain::Subpath>, SvgError> parse_path_data(std::size_t& counter,
                                                                                    std::string_view text);

[[nodiscard]] base::Result<base::Affine2, SvgError> parse_transform_list(std::string_view text);

// affine = outer · inner, with outer a translation, a turn and a scale (the
// y scale negative for a mirror) and inner a turn alone.
struct DecomposedAffine {
  domain::Transform3 outer;
  domain::Transform3 inner;
};
[[nodiscard]] DecomposedAffine decompose_affine(const base::Affine2& affine);

// The affine that maps an `svg` element's viewBox into its parent's space.
[[nodiscard]] base::Result<base::Affine2, SvgError> viewport_transform(const SvgElement& element);

[[nodiscard]] base::Result<base::Vec2, SvgError> limit_point(double x, double y);

}  // namespace florn::application::svg::internal
