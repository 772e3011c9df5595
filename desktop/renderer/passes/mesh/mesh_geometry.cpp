/*
 * Builds triangle lists for boxes, spheres and planes, and can rebuild a list so that its
 * triangles share no vertices. tessellate picks a builder by the kind of the source. The box and
 * plane builders give each face its own corners, while the sphere builder shares grid vertices and
 * passes them through flatten when flat shading is asked for. No state is kept, so a result
 * depends on the arguments alone. Triangles wind counter-clockwise seen from outside, which the
 * mesh pipeline's back-face culling relies on.
 */
#include "renderer/passes/mesh/mesh_geometry.hpp"

#include <cmath>
#include <numbers>

#include "base/variant/overloaded.hpp"

namespace florn::renderer::mesh {

namespace {

using V3 = std::array<float, 3>;

struct Face {
  V3 normal;
  V3 u;
  V3 v;
};

// u cross v equals the normal in every row, which makes the corner order in box counter-clockwise
// from outside. For the first row, (0, 0, -1) cross (0, 1, 0) is (1, 0, 0). Swapping u and v, or
// flipping one sign, would turn that face inward.
constexpr std::array<Face, 6> box_faces{{
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

V3 scaled(const V3& a, const V3& s) { return {a[0] * s[0], a[1] * s[1], a[2] * s[2]}; }
V3 add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

MeshGeometry box(const base::Vec3& size) {
  const V3 h{size.x / 2.0F, size.y / 2.0F, size.z / 2.0F};
  MeshGeometry g;
  for (const Face& face : box_faces) {
    // Size (2, 4, 6) gives h = (1, 2, 3). The first face then has c = (1, 0, 0), u = (0, 0, -3)
    // and v = (0, 2, 0), so its first corner c - u - v is (1, -2, 3).
    const V3 c = scaled(face.normal, h);
    const V3 u = scaled(face.u, h);
    const V3 v = scaled(face.v, h);
    // Read before the corners are added, so that b is the index of this face's first corner.
    const auto b = static_cast<std::uint32_t>(g.positions.size());
    g.positions.push_back(sub(sub(c, u), v));
    g.positions.push_back(sub(add(c, u), v));
    g.positions.push_back(add(add(c, u), v));
    g.positions.push_back(add(sub(c, u), v));
    for (int i = 0; i < 4; ++i) g.normals.push_back(face.normal);
    g.uvs.insert(g.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    g.indices.insert(g.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  return g;
}

MeshGeometry sphere(float radius, std::uint32_t segments, bool flat) {
  // Fewer than 4 segments give 3 columns, and rows never drop below 2, so the smallest sphere
  // still has volume. 7 segments give 7 columns and 3 rows.
  const std::uint32_t columns = segments >= 4 ? std::min(segments, max_sphere_segments) : 3;
  const std::uint32_t rows = columns / 2 >= 3 ? columns / 2 : 2;
  if (radius <= 0.0F) return {};
  MeshGeometry g;
  // The extra column repeats the positions of the first one, because the seam needs both u = 1 and
  // u = 0. 12 segments give 7 * 13 = 91 vertices.
  const std::size_t count = static_cast<std::size_t>(rows + 1) * (columns + 1);
  g.positions.reserve(count);
  g.normals.reserve(count);
  g.uvs.reserve(count);
  for (std::uint32_t i = 0; i <= rows; ++i) {
    const float phi = static_cast<float>(i) / static_cast<float>(rows) * std::numbers::pi_v<float>;
    for (std::uint32_t j = 0; j <= columns; ++j) {
      const float theta = static_cast<float>(j) / static_cast<float>(columns) * 2.0F * std::numbers::pi_v<float>;
      const V3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      g.positions.push_back({radius * n[0], radius * n[1], radius * n[2]});
      g.normals.push_back(n);
      g.uvs.push_back({1.0F - static_cast<float>(j) / static_cast<float>(columns),
                       static_cast<float>(i) / static_cast<float>(rows)});
    }
  }
  g.indices.reserve(static_cast<std::size_t>(rows) * columns * 6);
  for (std::uint32_t w = 0; w < rows; ++w) {
    for (std::uint32_t n = 0; n < columns; ++n) {
      // b is the upper corner of a grid cell and b + columns + 1 the one below it. In the top row
      // b and b + 1 both sit on the pole, so the cell's first triangle has no area.
      const std::uint32_t b = w * (columns + 1) + n;
      g.indices.insert(g.indices.end(), {b, b + 1, b + columns + 1, b + 1, b + columns + 2, b + columns + 1});
    }
  }
  return flat ? flatten(g) : g;
}

MeshGeometry plane(const base::Vec2& size) {
  const float w = size.x / 2.0F;
  const float h = size.y / 2.0F;
  MeshGeometry g;
  g.positions = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
  g.normals.assign(4, {0, 0, 1});
  g.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  g.indices = {0, 1, 2, 0, 2, 3};
  return g;
}

}  // namespace

// The visit needs a handler for every kind, all with the same return type, so a new kind must be
// handled here before this compiles.
MeshGeometry tessellate(const domain::MeshSource& source, bool flat) {
  return std::visit(base::Overloaded{
                        [](const domain::MeshSource::Imported&) { return MeshGeometry{}; },
                        [](const domain::MeshSource::Box& b) { return box(b.size); },
                        [&](const domain::MeshSource::Sphere& s) { return sphere(s.radius, s.segments, flat); },
                        [](const domain::MeshSource::Plane& p) { return plane(p.size); },
                    },
                    source.kind);
}

MeshGeometry flatten(const MeshGeometry& geometry) {
  const std::size_t triangles = geometry.indices.size() / 3;
  MeshGeometry out;
  out.positions.reserve(triangles * 3);
  out.normals.reserve(triangles * 3);
  out.uvs.reserve(triangles * 3);
  out.indices.reserve(triangles * 3);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::array<std::uint32_t, 3> idx{geometry.indices[3 * t], geometry.indices[3 * t + 1],
                                           geometry.indices[3 * t + 2]};
    const V3 a = geometry.positions[idx[0]];
    const V3 b = geometry.positions[idx[1]];
    const V3 c = geometry.positions[idx[2]];
    const V3 e1 = sub(b, a);
    const V3 e2 = sub(c, a);
    V3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // A triangle without area gives 1 / 0 = infinity, an overflowing length gives 0, and NaN
    // positions give NaN. The test below sends all three to the fallback normal.
    const float inverse = 1.0F / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (std::isfinite(inverse) && inverse > 0.0F) {
      n = {n[0] * inverse, n[1] * inverse, n[2] * inverse};
    } else {
      n = {0, 1, 0};
    }
    const auto k = static_cast<std::uint32_t>(out.positions.size());
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t i = idx[static_cast<std::size_t>(corner)];
      out.positions.push_back(geometry.positions[i]);
      out.normals.push_back(n);
      out.uvs.push_back(i < geometry.uvs.size() ? geometry.uvs[i] : std::array<float, 2>{0, 0});
    }
    out.indices.insert(out.indices.end(), {k, k + 1, k + 2});
  }
  return out;
}

}  // namespace florn::renderer::mesh
