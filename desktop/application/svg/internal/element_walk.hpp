#pragma once
// `import_element`: the element walk of SVG import. It resolves the
// inherited presentation attributes, records ignored features, refuses what
// it cannot represent, and makes a group node per `g`/`svg` and a path node
// per painted shape, in pre-order.

#include <cstddef>
#include <optional>

#include "application/svg/internal/import_context.hpp"
#include "application/svg/svg_error.hpp"
#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/ids.hpp"

namespace florn::application::svg::internal {

// What an element passes to its children; the defaults are SVG's initial
// values.
struct InheritedStyle {
  std::optional<domain::Rgba> fill = domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F};
  std::optional<domain::Rgba> stroke;
  float stroke_width = 1.0F;
  float fill_opacity = 1.0F;
  float stroke_opacity = 1.0F;
  bool nonzero = true;
  domain::StrokeCap cap = domain::StrokeCap::Butt;
  domain::StrokeJoin join = domain::StrokeJoin::Miter;
};

// Walks `element` and its subtree. `parent` is the provisional id new nodes
// go under (none at the root); `accumulated` maps the parent's user space to
// the document's.
[[nodiscard]] base::Result<void, SvgError> import_element(SvgImportContext& context, std::size_t element,
                                                          std::optional<domain::NodeId> parent,
                                                          const InheritedStyle& inherited, bool skip,
                                                          const base::Affine2& accumulated);

// The n-th provisional id (counting from 1): eight zero bytes, then n big-endian.
[[nodiscard]] domain::NodeId provisional_id(std::uint64_t n);

}  // namespace florn::application::svg::internal
