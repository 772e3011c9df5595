/*
 * Turns a viewport point into a world ray and finds the nearest mesh triangle that ray meets.
 * ray_through unprojects the point with the inverse of view_projection; pick then carries the ray
 * into each mesh's local space, drops meshes by node state and by box, and runs the triangle test
 * on those left. A singular matrix ends in an empty result or a passed-over mesh. No state is kept
 * between calls.
 */
#include "renderer/interaction/pick/pick.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace florn::renderer::pick {

namespace pick_detail {

// Limit for the homogeneous w in ray_through: at or below it the point counts as lying at infinity
// and is not divided.
constexpr float epsilon = 1.1920929e-7F;

// Detects a failed inverse: dividing by a zero determinant leaves infinities or NaN among the
// elements, and one of them is enough to reject the matrix.
bool all_finite(const base::Mat4& m) {
  return std::ranges::all_of(m.elements, [](float v) { return std::isfinite(v); });
}

base::Vec3 xyz(const base::Mat4::Column& c) { return {c[0], c[1], c[2]}; }

// Takes the other value when one is NaN.
float nan_min(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : std::min(a, b)); }
// pick gets 0 / 0 when a ray runs within the plane of a flat box. Both values of that axis are
// then NaN, and the running entry and exit pass through unchanged, so the axis sets no limit.
float nan_max(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : std::max(a, b)); }

// A value here also tells pick that mesh.geometry is not null, which it relies on when it
// dereferences the geometry later.
std::optional<WorldBox> local_box(const SceneMesh& mesh) {
  if (mesh.geometry == nullptr || mesh.geometry->positions.empty()) return std::nullopt;
  const auto& p0 = mesh.geometry->positions.front();
  // Seeded from a real position, so a single point gives a box of zero size. Positions that no
  // triangle uses count too.
  WorldBox box{{p0[0], p0[1], p0[2]}, {p0[0], p0[1], p0[2]}};
  for (const auto& p : mesh.geometry->positions) {
    box.min = {std::min(box.min.x, p[0]), std::min(box.min.y, p[1]), std::min(box.min.z, p[2])};
    box.max = {std::max(box.max.x, p[0]), std::max(box.max.y, p[1]), std::max(box.max.z, p[2])};
  }
  return box;
}

// Climbs from the node to the root. A hidden, locked, unknown or parentless node on the way makes
// the result false; the root's own flags are not read.
bool chain_pickable(const domain::Scene& scene, const domain::NodeId& node) {
  const std::size_t limit = scene.nodes().size();
  domain::NodeId at = node;
  // A chain without repeats cannot be longer than the node count, so the bound ends the walk if
  // parents form a cycle.
  for (std::size_t steps = 0; steps <= limit; ++steps) {
    if (at == scene.root()) return true;
    const domain::Node* n = scene.node(at);
    if (n == nullptr || !n->visible || n->locked || !n->parent.has_value()) return false;
    at = *n->parent;
  }
  return false;
}

// The smallest t > 0 of the triangles the ray meets; none when it meets none.
std::optional<float> nearest_triangle(const mesh::MeshGeometry& geometry, base::Vec3 origin, base::Vec3 direction) {
  std::optional<float> best;
  const auto& pos = geometry.positions;
  const auto& idx = geometry.indices;
  // Written as i + 2 < size because size() - 2 would wrap for short lists; an incomplete last
  // triple is ignored.
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
    const auto v = [&](std::uint32_t k) { return base::Vec3{pos[k][0], pos[k][1], pos[k][2]}; };
    const base::Vec3 a = v(idx[i]);
    const base::Vec3 e1 = v(idx[i + 1]) - a;
    const base::Vec3 e2 = v(idx[i + 2]) - a;
    // Möller–Trumbore test: u and w are the hit's weights along e1 and e2, t its place along the
    // ray. For a = (-1,-1,0), e1 = (2,0,0), e2 = (2,2,0) and a ray from (0,0,10) along -z, det is
    // 4, u 0, w 0.5 and t 10.
    const base::Vec3 p = direction.cross(e2);
    const float det = e1.dot(p);
    // Near zero the ray is parallel to the triangle or the triangle has no area. Taking the
    // absolute value lets both faces be hit.
    if (std::abs(det) < 1e-9F) continue;
    const base::Vec3 s = origin - a;
    const float u = s.dot(p) / det;
    // The negated form also rejects a NaN u.
    if (!(u >= 0.0F && u <= 1.0F)) continue;
    const base::Vec3 q = s.cross(e1);
    const float w = direction.dot(q) / det;
    if (w < 0.0F || u + w > 1.0F) continue;
    const float t = e2.dot(q) / det;
    if (!(t > 0.0F)) continue;
    if (!best.has_value() || t < *best) best = t;
  }
  return best;
}

}  // namespace pick_detail

using namespace pick_detail;

// Adjugate divided by determinant. The sixteen cofactors are computed before the division, and a
// zero determinant is left for callers to detect with all_finite.
base::Mat4 inverse(const base::Mat4& matrix) {
  const auto& m = matrix.elements;
  std::array<float, 16> inv{};
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands along the first four elements, reusing the cofactors already in inv.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  base::Mat4 out;
  for (std::size_t i = 0; i < 16; ++i) out.elements[i] = inv[i] / det;
  return out;
}

base::Mat4 view_projection(const camera::Camera3d& camera) {
  // The view is the right-hand factor, so a world point goes through look_at first and perspective
  // second.
  return camera::perspective(camera.fov_y, camera.width / camera.height, camera.near, camera.far) *
         camera::look_at(camera.eye(), camera.target);
}

std::optional<Ray> ray_through(const camera::Camera3d& camera, float x, float y) {
  const base::Mat4 m = inverse(view_projection(camera));
  if (!all_finite(m)) return std::nullopt;
  // Maps pixels to -1..1. In an 800 × 600 viewport (400, 300) becomes (0, 0) and (0, 0) becomes
  // (-1, 1); y is flipped because pixel rows grow downwards.
  const float dx = 2.0F * x / camera.width - 1.0F;
  const float dy = 1.0F - 2.0F * y / camera.height;
  // Depth 0 lies on the near plane and depth 1 on the far plane, so the ray, and every distance
  // along it, starts at the near plane rather than the eye.
  const auto near = m.transform({dx, dy, 0.0F, 1.0F});
  const auto far = m.transform({dx, dy, 1.0F, 1.0F});
  if (std::abs(near[3]) <= epsilon || std::abs(far[3]) <= epsilon) return std::nullopt;
  const base::Vec3 a = xyz(near) / near[3];
  const base::Vec3 b = xyz(far) / far[3];
  const base::Vec3 d = b - a;
  const float reciprocal = 1.0F / d.length();
  // Coinciding points give an infinite reciprocal, an infinite length gives 0, and NaN fails the
  // comparison; none of these yields a direction.
  if (!(reciprocal > 0.0F) || !std::isfinite(reciprocal)) return std::nullopt;
  return Ray{a, d * reciprocal};
}

std::optional<Pick> pick(const domain::Scene& scene, std::span<const SceneMesh> meshes, const Ray& ray) {
  std::vector<std::optional<WorldBox>> boxes;
  boxes.reserve(meshes.size());
  for (const auto& mesh : meshes) boxes.push_back(local_box(mesh));
  std::optional<std::size_t> best;
  float best_t = 0.0F;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const SceneMesh& mesh = meshes[i];
    if (!boxes[i].has_value() || !chain_pickable(scene, mesh.node)) continue;
    const base::Mat4 inv = inverse(mesh.model);
    if (!all_finite(inv)) continue;
    const base::Vec3 o = inv.transform_point(ray.origin);
    // Keep this unnormalised: t then means the same in local and world space. With a model scaling
    // by 2, an origin 10 away becomes 5 away and the direction 0.5 long, so t is still 10.
    const base::Vec3 d = inv.transform_vector(ray.direction);
    if (!(d.length_squared() > 0.0F)) continue;
    const WorldBox& box = *boxes[i];
    float entry = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    const float los[3] = {box.min.x, box.min.y, box.min.z};
    const float his[3] = {box.max.x, box.max.y, box.max.z};
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    for (int k = 0; k < 3; ++k) {
      // Slab test: the ray is inside the box between the latest entry and the earliest exit over
      // the three axes. A zero component gives infinities that either span the whole ray or rule
      // the box out.
      const float t0 = (los[k] - os[k]) / ds[k];
      const float t1 = (his[k] - os[k]) / ds[k];
      entry = nan_max(entry, nan_min(t0, t1));
      exit = nan_min(exit, nan_max(t0, t1));
    }
    // An exit below 0 puts the whole box behind the origin.
    if (!(exit >= entry) || !(exit >= 0.0F)) continue;
    const float near = std::max(entry, 0.0F);
    // The box encloses the triangles, so no hit can be closer than near. Skipping on equality
    // leaves a tie with the earlier mesh.
    if (best.has_value() && near >= best_t) continue;
    const auto t = nearest_triangle(*mesh.geometry, o, d);
    if (!t.has_value()) continue;
    if (!best.has_value() || *t < best_t) {
      best = i;
      best_t = *t;
    }
  }
  if (!best.has_value()) return std::nullopt;
  const base::Vec3 point = ray.origin + best_t * ray.direction;
  const domain::NodeId& node = meshes[*best].node;
  // The mesh that was hit has positions, so node_bounds finds at least its box; the point-sized
  // box merely completes value_or.
  return Pick{node, node_bounds(meshes, node).value_or(WorldBox{point, point}), best_t, point};
}

std::optional<WorldBox> node_bounds(std::span<const SceneMesh> meshes, const domain::NodeId& node) {
  std::optional<WorldBox> out;
  for (const auto& mesh : meshes) {
    if (mesh.node != node) continue;
    const auto box = local_box(mesh);
    if (!box.has_value()) continue;
    // Bits 1, 2 and 4 of c choose max over min for x, y and z; c = 5 is max x, min y, max z. A
    // rotation can make any corner the outermost, so all eight are transformed.
    for (int c = 0; c < 8; ++c) {
      const base::Vec3 corner{(c & 1) != 0 ? box->max.x : box->min.x, (c & 2) != 0 ? box->max.y : box->min.y,
                              (c & 4) != 0 ? box->max.z : box->min.z};
      const base::Vec3 w = mesh.model.transform_point(corner);
      if (!out.has_value()) {
        out = WorldBox{w, w};
        continue;
      }
      out->min = {std::min(out->min.x, w.x), std::min(out->min.y, w.y), std::min(out->min.z, w.z)};
      out->max = {std::max(out->max.x, w.x), std::max(out->max.y, w.y), std::max(out->max.z, w.z)};
    }
  }
  return out;
}

}  // namespace florn::renderer::pick
