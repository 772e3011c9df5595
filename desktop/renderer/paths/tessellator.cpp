/*
 * Turns a path and a pixel scale into a shared mesh, building it only when no cached one fits.
 * `mesh` derives a flattening tolerance from the scale, rounds it to a coarse level and pairs that
 * level with a digest of the path to form the cache key. Small zoom changes therefore share a
 * mesh, while a change to any hashed field leads to a different entry.
 */
#include "renderer/paths/tessellator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/hash/siphash.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::renderer::paths {

namespace {

void write_point(base::SipHasher13& h, base::Vec2 p) {
  h.write_f32(p.x);
  h.write_f32(p.y);
}

}  // namespace

// About a quarter of a device pixel in path units: scale 1 gives 0.25 and scale 2 gives 0.125.
// From scale 250 up the 0.001 floor holds. A zero, negative or NaN scale fails the comparison and
// counts as 0.0001, which gives 2500.
float tolerance_for_scale(float pixel_scale) {
  const float scale = pixel_scale >= 0.0001F ? pixel_scale : 0.0001F;
  return std::max(0.25F / scale, 0.001F);
}

// Four levels per doubling of the tolerance: 0.25 gives -8 and 0.125 gives -12. The range checks
// come before the cast because converting an out-of-range double to an integer is undefined; a
// tolerance of 0 has a logarithm of minus infinity and ends at the minimum.
std::int32_t tolerance_level(float tolerance) {
  const double level = std::round(4.0 * std::log2(static_cast<double>(tolerance)));
  if (std::isnan(level)) return 0;
  if (level >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (level <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(level);
}

// Each list is preceded by its length and each segment by its variant index, so different
// structures can't feed the same byte sequence. Of the fill only its emptiness counts, so paths
// differing just in fill content share a mesh.
std::uint64_t geometry_hash(const domain::Path& geometry) {
  base::SipHasher13 h(0, 0);
  h.write_u8(geometry.nonzero ? 1 : 0);
  h.write_u64(geometry.subpaths.size());
  for (const domain::Subpath& subpath : geometry.subpaths) {
    write_point(h, subpath.start);
    h.write_u8(subpath.closed ? 1 : 0);
    h.write_u64(subpath.segments.size());
    for (const domain::Segment& segment : subpath.segments) {
      h.write_u8(static_cast<std::uint8_t>(segment.kind.index()));
      std::visit(base::Overloaded{
                     [&](const domain::Segment::Line& s) { write_point(h, s.to); },
                     [&](const domain::Segment::Quadratic& s) {
                       write_point(h, s.control);
                       write_point(h, s.to);
                     },
                     [&](const domain::Segment::Cubic& s) {
                       write_point(h, s.control1);
                       write_point(h, s.control2);
                       write_point(h, s.to);
                     },
                 },
                 segment.kind);
    }
  }
  h.write_u8(geometry.fill.empty() ? 1 : 0);
  h.write_u64(geometry.strokes.size());
  for (const domain::Stroke& stroke : geometry.strokes) {
    h.write_f32(stroke.width);
    h.write_u8(static_cast<std::uint8_t>(stroke.alignment));
    h.write_u8(static_cast<std::uint8_t>(stroke.cap));
    h.write_u8(static_cast<std::uint8_t>(stroke.join));
    h.write_f32(stroke.miter_limit);
    h.write_u64(stroke.dashes.size());
    for (const float dash : stroke.dashes) h.write_f32(dash);
    h.write_f32(stroke.dash_offset);
  }
  return h.finish();
}

std::size_t Tessellator::KeyHash::operator()(const Key& key) const {
  // The geometry part is already a well-mixed digest.
  return static_cast<std::size_t>(key.geometry ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.level)) *
                                                  0x9E3779B97F4A7C15ULL));
}

std::shared_ptr<const PathMesh> Tessellator::mesh(const domain::Path& geometry, float pixel_scale) {
  const float tolerance = tolerance_for_scale(pixel_scale);
  const Key key{geometry_hash(geometry), tolerance_level(tolerance)};
  if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
  // Clearing drops only the cache's references; meshes callers still hold stay alive through their
  // shared pointers.
  if (entries_.size() > max_entries) entries_.clear();
  auto made = std::make_shared<const PathMesh>(tessellate::tessellate(geometry, tolerance));
  entries_.emplace(key, made);
  return made;
}

}  // namespace florn::renderer::paths
