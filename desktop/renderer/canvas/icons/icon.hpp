#pragma once
// The built-in line icons: `markup` finds an icon's markup by name,
// `subpaths_from_svg` reads markup with a small SVG subset reader (path,
// circle, rect, line, ellipse, polyline, polygon), and `Icon::path` scales
// the subpaths of the 24-unit box into a stroked path payload. Nothing here
// fails loudly: unreadable parts contribute nothing.

#include <optional>
#include <string_view>
#include <vector>

#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::renderer::icons {

// The subpaths of one icon in the 24-unit box; never empty.
struct Icon {
  std::vector<domain::Subpath> subpaths;

  // The subpaths scaled by size / 24 with one solid stroke of `color`, width
  // 1.75 × size / 24, and no fill.
  [[nodiscard]] domain::Path path(float size, domain::Rgba color) const;

  friend bool operator==(const Icon&, const Icon&) = default;
};

// The markup of the icon with exactly this name (byte-wise, no folding).
[[nodiscard]] std::optional<std::string_view> markup(std::string_view name);

// `markup` read by `subpaths_from_svg`; none for an unknown name or markup
// that yields no subpath.
[[nodiscard]] std::optional<Icon> icon(std::string_view name);

// The subpaths of every supported element in document order. Unsupported or
// malformed elements, and unreadable numbers, contribute nothing.
[[nodiscard]] std::vector<domain::Subpath> subpaths_from_svg(std::string_view markup);

// The subpaths of one path-data text; a syntax error keeps what was read
// before it. Subpaths without segments are dropped.
[[nodiscard]] std::vector<domain::Subpath> subpaths_from_path_data(std::string_view data);

}  // namespace florn::renderer::icons
