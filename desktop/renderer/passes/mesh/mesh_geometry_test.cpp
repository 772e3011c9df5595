/*
 * Checks the counts, corner layout and flat shading of tessellate, and how flatten treats short
 * input, against values worked out by hand. Exact float comparison works because the expected
 * values are small whole numbers or plain copies.
 */
#include "renderer/passes/mesh/mesh_geometry.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::mesh {
namespace FLORN_UNIT {

domain::MeshSource sphere(float radius, std::uint32_t segments) {
  return {domain::MeshSource::Sphere{radius, segments}};
}

TEST(MeshTessellate, SphereCounts) {
  struct Case {
    std::uint32_t segments;
    std::size_t vertices;
    std::size_t indices;
  };
  // The cases are the lower limit, an even count, an odd count whose half rounds down, and the
  // cap: 100000 segments become 1024 columns and 512 rows, hence 513 * 1025 vertices.
  for (const Case c : {Case{3, 12, 36}, Case{12, 91, 432}, Case{7, 4 * 8, 3 * 7 * 6},
                       Case{100000, 513 * 1025, 512 * 1024 * 6}}) {
    SCOPED_TRACE(c.segments);
    const MeshGeometry g = tessellate(sphere(1.0F, c.segments), false);
    EXPECT_EQ(g.positions.size(), c.vertices);
    EXPECT_EQ(g.normals.size(), c.vertices);
    EXPECT_EQ(g.uvs.size(), c.vertices);
    EXPECT_EQ(g.indices.size(), c.indices);
  }
  EXPECT_TRUE(tessellate(sphere(0.0F, 12), false).empty());
  EXPECT_TRUE(tessellate(sphere(-1.0F, 12), false).empty());
}

TEST(MeshTessellate, FlatSphereHasOneNormalPerTriangle) {
  const MeshGeometry g = tessellate(sphere(1.0F, 4), true);
  // 4 columns and 2 rows give 2 * 4 * 6 = 48 indices. Flattening leaves one position per index,
  // where the shared grid has 3 * 5 = 15.
  ASSERT_EQ(g.indices.size(), 48U);
  ASSERT_EQ(g.positions.size(), 48U);
  for (std::size_t t = 0; t < 16; ++t) {
    EXPECT_EQ(g.normals[3 * t], g.normals[3 * t + 1]);
    EXPECT_EQ(g.normals[3 * t], g.normals[3 * t + 2]);
  }
  // The first triangle touches the north pole with two coincident corners.
  EXPECT_EQ(g.normals[0], (std::array<float, 3>{0, 1, 0}));
}

TEST(MeshTessellate, BoxAndPlaneLayout) {
  const MeshGeometry box = tessellate({domain::MeshSource::Box{{2, 4, 6}}}, false);
  ASSERT_EQ(box.positions.size(), 24U);
  EXPECT_EQ(box.indices.size(), 36U);
  EXPECT_EQ(box.positions[0], (std::array<float, 3>{1, -2, 3}));
  EXPECT_EQ(box.uvs[0], (std::array<float, 2>{0, 1}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box.positions[i][0], 1.0F);
  // Asking for flat shading must leave a box exactly as it was.
  EXPECT_EQ(tessellate({domain::MeshSource::Box{{2, 4, 6}}}, true), box);

  const MeshGeometry plane = tessellate({domain::MeshSource::Plane{{4, 2}}}, false);
  EXPECT_EQ(plane.positions[0], (std::array<float, 3>{-2, -1, 0}));
  EXPECT_EQ(plane.normals[0], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(tessellate({domain::MeshSource::Plane{{4, 2}}}, true), plane);
  EXPECT_TRUE(tessellate({domain::MeshSource::Imported{}}, false).empty());
}

TEST(MeshFlatten, DropsAPartialTriangleAndFillsMissingUvs) {
  MeshGeometry g;
  g.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  g.uvs = {{0.5F, 0.5F}};
  // Two triangles and a leftover index that flatten drops. Only vertex 0 has a texture coordinate.
  // The second triangle has edges (0, 1, 0) and (0, 0, 1), whose cross product is (1, 0, 0).
  g.indices = {0, 1, 2, 0, 2, 3, 1};
  const MeshGeometry flat = flatten(g);
  ASSERT_EQ(flat.indices.size(), 6U);
  EXPECT_EQ(flat.normals[0], (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(flat.normals[3], (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(flat.uvs[0], (std::array<float, 2>{0.5F, 0.5F}));
  EXPECT_EQ(flat.uvs[1], (std::array<float, 2>{0, 0}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::mesh
