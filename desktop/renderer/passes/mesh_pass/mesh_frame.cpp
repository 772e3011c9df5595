/*
 * Turns a list of mesh draws into one world-space vertex list, one index list and the batches that
 * cut the index list up by texture. The constructor fixes the environment part of the uniform, and
 * prepare rebuilds the rest from the camera and the draws on every call. prepare also raises the
 * geometry-changed flag, which stays up until the owner has uploaded the lists and clears it. Draw
 * order is kept throughout, so batches follow the order of the input.
 */
#include "renderer/passes/mesh_pass/mesh_frame.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "base/math/srgb.hpp"

namespace florn::renderer {

namespace {

std::array<float, 3> linear_of(std::array<std::uint8_t, 3> c) {
  return {base::decode_srgb(static_cast<float>(c[0]) / 255.0F), base::decode_srgb(static_cast<float>(c[1]) / 255.0F),
          base::decode_srgb(static_cast<float>(c[2]) / 255.0F)};
}

// The weights add up to 1, so white has luminance 1. They apply to linear values, hence the sRGB
// decoding in linear_of first.
float luminance(const std::array<float, 3>& c) { return 0.2126F * c[0] + 0.7152F * c[1] + 0.0722F * c[2]; }

// Inverse transpose of the upper-left 3×3, row-major: cofactors over the determinant.
std::array<float, 9> normal_matrix(const base::Mat4& m) {
  // Mat4::at takes the column first; this swaps the arguments so the formulas below read as row,
  // column.
  const auto a = [&](int r, int c) { return m.at(c, r); };
  const float det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                    a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                    a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
  std::array<float, 9> out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Wrapping the indices round gives each cofactor its sign without a separate factor. A scale
      // of 2 along x yields the diagonal (0.5, 1, 1). A determinant of 0 leaves infinities or NaN,
      // which prepare replaces with a fixed normal.
      const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
      out[static_cast<std::size_t>(r * 3 + c)] = (a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0)) / det;
    }
  }
  return out;
}

}  // namespace

Environment Environment::from_palette(std::array<std::uint8_t, 3> background, std::array<std::uint8_t, 3> dot) {
  const std::array<float, 3> b = linear_of(background);
  const std::array<float, 3> d = linear_of(dot);
  const bool dot_brighter = luminance(d) > luminance(b);
  const std::array<float, 3> zenith = dot_brighter ? d : b;
  const std::array<float, 3> ground = dot_brighter ? b : d;
  // The lower bound avoids dividing by zero: two black colours give k = 10000 and stay black. The
  // ground takes the same factor, which keeps the contrast between the two colours.
  const float k = 1.0F / std::max(luminance(zenith), 0.0001F);
  return {{zenith[0] * k, zenith[1] * k, zenith[2] * k}, {ground[0] * k, ground[1] * k, ground[2] * k}};
}

MeshFrame::MeshFrame(const Environment& environment) : environment_(environment) {
  uniform_.zenith = {environment.zenith[0], environment.zenith[1], environment.zenith[2], 0.0F};
  uniform_.ground = {environment.ground[0], environment.ground[1], environment.ground[2], 0.0F};
}

void MeshFrame::prepare(const camera::Camera3d& camera, std::span<const MeshDraw> draws) {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  geometry_changed_ = true;
  const base::Vec3 eye = camera.eye();
  uniform_.view_projection = camera.view_projection();
  uniform_.eye = {eye.x, eye.y, eye.z, 1.0F};
  for (const MeshDraw& draw : draws) {
    if (!draw.geometry) continue;
    const mesh::MeshGeometry& g = *draw.geometry;
    // Both checks run before anything is appended, so a skipped mesh leaves no stray vertices or
    // indices behind.
    if (g.normals.size() != g.positions.size()) {
      spdlog::warn("skipped a mesh whose normals do not match its positions positions={} normals={}",
                   g.positions.size(), g.normals.size());
      continue;
    }
    const auto past = std::find_if(g.indices.begin(), g.indices.end(),
                                   [&](std::uint32_t index) { return index >= g.positions.size(); });
    if (past != g.indices.end()) {
      spdlog::warn("skipped a mesh with an index past the end of its vertices index={} vertices={}", *past,
                   g.positions.size());
      continue;
    }
    // The mesh's indices count from its own first vertex, so they are shifted by the number of
    // vertices already baked. After one 24-vertex box the next mesh starts at 24.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const std::array<float, 9> nm = normal_matrix(draw.model);
    const std::array<float, 2> material{std::clamp(draw.metallic, 0.0F, 1.0F), std::clamp(draw.roughness, 0.0F, 1.0F)};
    for (std::size_t k = 0; k < g.positions.size(); ++k) {
      const auto& p = g.positions[k];
      const auto& n = g.normals[k];
      const base::Vec3 world = draw.model.transform_point({p[0], p[1], p[2]});
      std::array<float, 3> normal{nm[0] * n[0] + nm[1] * n[1] + nm[2] * n[2], nm[3] * n[0] + nm[4] * n[1] + nm[5] * n[2],
                                  nm[6] * n[0] + nm[7] * n[1] + nm[8] * n[2]};
      // Scaling in the model changes the length of the normal, so it is made unit length again.
      // Zero, overflowing and NaN lengths all fail the test and take the up vector.
      const float inverse = 1.0F / std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      if (std::isfinite(inverse) && inverse > 0.0F) {
        normal = {normal[0] * inverse, normal[1] * inverse, normal[2] * inverse};
      } else {
        normal = {0, 1, 0};
      }
      vertices_.push_back({{world.x, world.y, world.z},
                           normal,
                           {draw.base_color.red, draw.base_color.green, draw.base_color.blue, draw.base_color.alpha},
                           material,
                           k < g.uvs.size() ? g.uvs[k] : std::array<float, 2>{0, 0}});
    }
    const auto start = static_cast<std::uint32_t>(indices_.size());
    for (const std::uint32_t index : g.indices) indices_.push_back(index + base);
    const auto end = static_cast<std::uint32_t>(indices_.size());
    // Only neighbouring draws merge. Ranges are contiguous, so moving the end is enough to take in
    // the new indices. Textures none, none, b, a, b make four batches, as b is not joined across
    // a.
    if (!batches_.empty() && batches_.back().texture_scene == draw.texture_scene) {
      batches_.back().end = end;
    } else {
      batches_.push_back({start, end, draw.texture_scene});
    }
  }
}

std::vector<domain::SceneId> MeshFrame::bound_scenes() const {
  std::vector<domain::SceneId> scenes;
  for (const MeshBatch& batch : batches_) {
    if (batch.texture_scene) scenes.push_back(*batch.texture_scene);
  }
  // std::unique removes only adjacent repeats, so the sort has to come first.
  std::sort(scenes.begin(), scenes.end());
  scenes.erase(std::unique(scenes.begin(), scenes.end()), scenes.end());
  return scenes;
}

}  // namespace florn::renderer
