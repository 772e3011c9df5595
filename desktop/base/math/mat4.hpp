#pragma once
// Mat4: a 4×4 f32 matrix in column-major order (four columns of four), as the
// 3D renderer hands it to the GPU. The default value is the identity.
// Products sum their terms column by column in index order.

#include <array>

#include "base/math/vec3.hpp"

namespace florn::base {

struct Mat4 {
  using Column = std::array<float, 4>;

  // Element (column c, row r) is elements[c * 4 + r].
  std::array<float, 16> elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Mat4 identity() { return {}; }
  static constexpr Mat4 from_columns(const Column& c0, const Column& c1, const Column& c2, const Column& c3) {
    return {{c0[0], c0[1], c0[2], c0[3], c1[0], c1[1], c1[2], c1[3],  //
             c2[0], c2[1], c2[2], c2[3], c3[0], c3[1], c3[2], c3[3]}};
  }

  constexpr float at(int column, int row) const {
    return elements[static_cast<std::size_t>(column * 4 + row)];
  }
  constexpr Column column(int index) const {
    return {at(index, 0), at(index, 1), at(index, 2), at(index, 3)};
  }

  // M · v for a 4-vector: column 0 × v0 + column 1 × v1 + column 2 × v2 + column 3 × v3.
  constexpr Column transform(const Column& v) const {
    Column out{};
    for (int r = 0; r < 4; ++r) {
      out[static_cast<std::size_t>(r)] =
          at(0, r) * v[0] + at(1, r) * v[1] + at(2, r) * v[2] + at(3, r) * v[3];
    }
    return out;
  }
  // A point (w = 1, no perspective divide).
  constexpr Vec3 transform_point(Vec3 p) const {
    return {at(0, 0) * p.x + at(1, 0) * p.y + at(2, 0) * p.z + at(3, 0),
            at(0, 1) * p.x + at(1, 1) * p.y + at(2, 1) * p.z + at(3, 1),
            at(0, 2) * p.x + at(1, 2) * p.y + at(2, 2) * p.z + at(3, 2)};
  }
  // A direction (w = 0): the translation column is ignored.
  constexpr Vec3 transform_vector(Vec3 v) const {
    return {at(0, 0) * v.x + at(1, 0) * v.y + at(2, 0) * v.z,
            at(0, 1) * v.x + at(1, 1) * v.y + at(2, 1) * v.z,
            at(0, 2) * v.x + at(1, 2) * v.y + at(2, 2) * v.z};
  }

  // Composition: (l * r) applies r first, then l.
  friend constexpr Mat4 operator*(const Mat4& l, const Mat4& r) {
    return from_columns(l.transform(r.column(0)), l.transform(r.column(1)), l.transform(r.column(2)),
                        l.transform(r.column(3)));
  }
  friend constexpr bool operator==(const Mat4&, const Mat4&) = default;
};

}  // namespace florn::base
