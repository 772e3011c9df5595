// Fuzz target for SVG import: any bytes either refuse or give nodes
// with parents first, at most 100000 path items and every coordinate within
// the importer's limit.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "application/svg/import_svg.hpp"

namespace FLORN_UNIT {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_point(florn::base::Vec2 p) {
  check(std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 1e7F && std::abs(p.y) <= 1e7F);
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  using namespace florn;
  const auto imported = application::svg::import_svg(std::span(data, size));
  if (!imported) return 0;
  check(!imported->nodes.empty());
  std::set<domain::NodeId> seen;
  std::size_t items = 0;
  for (const domain::Node& node : imported->nodes) {
    check(node.parent.has_value() == !seen.empty());
    if (node.parent) check(seen.contains(*node.parent));
    seen.insert(node.id);
    if (const auto* path = node.data.get_if<domain::Path>()) {
      for (const domain::Subpath& subpath : path->subpaths) {
        check_point(subpath.start);
        items += 1 + subpath.segments.size();
        for (const domain::Segment& segment : subpath.segments) {
          for (const auto& point : segment.hull_points()) check_point(point);
        }
      }
    }
  }
  check(items <= 100000);
  return 0;
}
