/*
 * Turns a path and a pixel scale into a cached mesh. The scale gives a tolerance, the tolerance a
 * coarse level, and the level together with a digest of the geometry forms the map key; only a
 * miss runs the tessellator. Whatever changes the triangles must therefore go into the digest, or
 * a stale mesh would be returned.
 */
#include "renderer/passes/paths/tessellator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "base/hash/siphash.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::renderer::paths {

namespace {

// The key's bytes are gathered first and hashed in one call: far cheaper
// than feeding the hasher value by value, and a hit is mostly this.
class KeyBytes {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u64(std::uint64_t v) { put(&v, sizeof v); }
  void f32(float v) { put(&v, sizeof v); }
  void point(base::Vec2 p) {
    f32(p.x);
    f32(p.y);
  }
  [[nodiscard]] std::uint64_t hash() const { return base::siphash13(0, 0, bytes_); }

 private:
  void put(const void* v, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(v);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

float tolerance_for_scale(float pixel_scale) {
  // Written so that NaN, which fails the comparison, takes the lower bound as well.
  const float scale = pixel_scale >= 0.0001F ? pixel_scale : 0.0001F;
  return std::max(0.25F / scale, 0.001F);
}

std::int32_t tolerance_level(float tolerance) {
  const double level = std::round(4.0 * std::log2(static_cast<double>(tolerance)));
  if (std::isnan(level)) return 0;
  // Infinite and out-of-range levels are caught before the cast, since converting such a double to
  // an integer is undefined.
  if (level >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (level <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(level);
}

std::uint64_t geometry_hash(const domain::Path& geometry) {
  // Little-endian values in the listed order, as the streaming hasher would
  // take them.
  KeyBytes h;
  h.u8(geometry.nonzero ? 1 : 0);
  // Counts go in ahead of their elements, so that moving a segment from one subpath to the next
  // changes the bytes.
  h.u64(geometry.subpaths.size());
  for (const domain::Subpath& subpath : geometry.subpaths) {
    h.point(subpath.start);
    h.u8(subpath.closed ? 1 : 0);
    h.u64(subpath.segments.size());
    for (const domain::Segment& segment : subpath.segments) {
      // The kind precedes the points, which keeps a cubic apart from three lines through the same
      // points.
      h.u8(static_cast<std::uint8_t>(segment.kind.index()));
      std::visit(base::Overloaded{
                     [&](const domain::Segment::Line& l) { h.point(l.to); },
                     [&](const domain::Segment::Quadratic& q) {
                       h.point(q.control);
                       h.point(q.to);
                     },
                     [&](const domain::Segment::Cubic& c) {
                       h.point(c.control1);
                       h.point(c.control2);
                       h.point(c.to);
                     },
                 },
                 segment.kind);
    }
  }
  // Only the presence of a fill counts, so recolouring a path still hits.
  h.u8(geometry.fill.empty() ? 1 : 0);
  h.u64(geometry.strokes.size());
  for (const domain::Stroke& stroke : geometry.strokes) {
    h.f32(stroke.width);
    h.u8(static_cast<std::uint8_t>(stroke.alignment));
    h.u8(static_cast<std::uint8_t>(stroke.cap));
    h.u8(static_cast<std::uint8_t>(stroke.join));
    h.f32(stroke.miter_limit);
    h.u64(stroke.dashes.size());
    for (const float dash : stroke.dashes) h.f32(dash);
    h.f32(stroke.dash_offset);
  }
  return h.hash();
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
  // Checked on a miss and before the insert, so a hit never empties the map. Meshes handed out
  // earlier live on through their shared pointers.
  if (entries_.size() > max_entries) entries_.clear();
  // Uses the exact tolerance of this call, so the first request in a level decides the mesh for
  // the others.
  auto made = std::make_shared<const PathMesh>(tessellate::tessellate(geometry, tolerance));
  entries_.emplace(key, made);
  return made;
}

}  // namespace florn::renderer::paths
