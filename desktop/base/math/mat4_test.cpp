/*
 * Checks the column-major storage of Mat4 and its order of composition, using a translation and a
 * scale whose products differ when swapped.
 */
#include "base/math/mat4.hpp"

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

const Mat4 kTranslate = Mat4::from_columns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1});
const Mat4 kScale = Mat4::from_columns({2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1});

TEST(Mat4, StoresColumnsOneAfterAnother) {
  EXPECT_EQ(kTranslate.elements[12], 1.0f);
  EXPECT_EQ(kTranslate.elements[13], 2.0f);
  EXPECT_EQ(kTranslate.elements[14], 3.0f);
  // Column 3, row 2 is index 3 × 4 + 2 = 14.
  EXPECT_EQ(kTranslate.at(3, 2), 3.0f);
  EXPECT_EQ(Mat4{}, Mat4::identity());
}

TEST(Mat4, ProductAppliesTheRightOperandFirst) {
  const Vec3 p{1.0f, 1.0f, 1.0f};
  // Scaling first gives (2, 3, 4), then the shift adds (1, 2, 3). Swapped, the shifted point (2,
  // 3, 4) is scaled to (4, 9, 16).
  EXPECT_EQ((kTranslate * kScale).transform_point(p), (Vec3{3.0f, 5.0f, 7.0f}));
  EXPECT_EQ((kScale * kTranslate).transform_point(p), (Vec3{4.0f, 9.0f, 16.0f}));
  EXPECT_EQ((kTranslate * kScale).transform_vector(p), (Vec3{2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(kScale * Mat4::identity(), kScale);
  EXPECT_EQ(Mat4::identity() * kScale, kScale);
  const Mat4::Column moved = kTranslate.transform({1.0f, 1.0f, 1.0f, 1.0f});
  EXPECT_EQ(moved, (Mat4::Column{2.0f, 3.0f, 4.0f, 1.0f}));
}

}  // namespace
}  // namespace florn::base
