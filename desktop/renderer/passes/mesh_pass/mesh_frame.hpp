#pragma once
// The CPU side of the 3D mesh pass: every mesh of a frame baked into world
// space, batched into one vertex list and one index list by base-colour
// texture, with the scene uniform (camera and the two-colour environment).
// Start with `MeshFrame::prepare`.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/math/mat4.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/passes/mesh/mesh_geometry.hpp"

namespace florn::renderer {

// One mesh of a 3D frame as the 3D draw list hands it over.
struct MeshDraw {
  domain::NodeId node;
  base::Mat4 model;
  domain::Rgba base_color;  // linear
  std::shared_ptr<const mesh::MeshGeometry> geometry;
  float metallic = 0.0F;
  float roughness = 0.5F;
  std::optional<domain::SceneId> texture_scene;
  // The base-colour texture when the material names an image asset.
  std::optional<domain::AssetId> texture;
  // Stands for the geometry's content: equal for geometry made alike (the
  // same parametric source, the same part of one imported asset).
  std::uint64_t geometry_identity = 0;
};

struct MeshVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 4> color{};
  std::array<float, 2> material{};  // metallic, roughness
  std::array<float, 2> uv{};

  friend bool operator==(const MeshVertex&, const MeshVertex&) = default;
};
static_assert(sizeof(MeshVertex) == 56);

struct MeshBatch {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::optional<domain::SceneId> texture_scene;

  friend bool operator==(const MeshBatch&, const MeshBatch&) = default;
};

struct MeshSceneUniform {
  base::Mat4 view_projection;
  std::array<float, 4> eye{};
  std::array<float, 4> zenith{};
  std::array<float, 4> ground{};
};
static_assert(sizeof(MeshSceneUniform) == 112);

// The analytic sky: radiance straight up and straight down, linear RGB.
struct Environment {
  std::array<float, 3> zenith{};
  std::array<float, 3> ground{};

  // From the grid style's 8-bit sRGB background and dot colours: the
  // brighter is the zenith (the background on a tie), both scaled so the
  // zenith has luminance 1.
  [[nodiscard]] static Environment from_palette(std::array<std::uint8_t, 3> background,
                                                std::array<std::uint8_t, 3> dot);
};

class MeshFrame {
 public:
  explicit MeshFrame(const Environment& environment);

  // Rebuilds vertices, indices, batches and the scene uniform; meshes whose
  // normals or indices do not fit their positions are skipped with a warning.
  void prepare(const camera::Camera3d& camera, std::span<const MeshDraw> draws);

  // The scenes textured batches are bound to, ascending, without repeats.
  [[nodiscard]] std::vector<domain::SceneId> bound_scenes() const;

  [[nodiscard]] const std::vector<MeshVertex>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<std::uint32_t>& indices() const { return indices_; }
  [[nodiscard]] const std::vector<MeshBatch>& batches() const { return batches_; }
  [[nodiscard]] const MeshSceneUniform& uniform() const { return uniform_; }
  [[nodiscard]] bool geometry_changed() const { return geometry_changed_; }
  void clear_geometry_changed() { geometry_changed_ = false; }

 private:
  Environment environment_;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<MeshBatch> batches_;
  MeshSceneUniform uniform_;
  bool geometry_changed_ = false;
};

}  // namespace florn::renderer
