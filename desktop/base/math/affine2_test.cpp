/*
 * Checks Affine2 with small matrices whose results can be worked out by hand: mapping, order of
 * composition, inverse and the singular case. Exact equality is used where the arithmetic has no
 * rounding, and expect_near where a division rounds.
 */
#include "base/math/affine2.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace florn::base {
namespace FLORN_UNIT {

constexpr float kTolerance = 1e-6f;

void expect_near(const Affine2& actual, const Affine2& expected) {
  const float a[] = {actual.a, actual.b, actual.c, actual.d, actual.e, actual.f};
  const float e[] = {expected.a, expected.b, expected.c, expected.d, expected.e, expected.f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(a[i], e[i], kTolerance) << "entry " << i << ": " << a[i] << " vs " << e[i];
  }
}

const Affine2 kQuarterTurn{0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f};  // x axis onto y (clockwise on screen)
const Affine2 kShiftX{1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f};

TEST(Affine2, MapsPointsAndVectors) {
  const Affine2 m{2.0f, 0.5f, -1.0f, 3.0f, 5.0f, 7.0f};
  EXPECT_EQ(m.transform_point({1.0f, 1.0f}), (Vec2{6.0f, 10.5f}));
  EXPECT_EQ(m.transform_vector({1.0f, 1.0f}), (Vec2{1.0f, 3.5f}));
  EXPECT_EQ(m.x_axis(), (Vec2{2.0f, 0.5f}));
  EXPECT_EQ(m.y_axis(), (Vec2{-1.0f, 3.0f}));
  EXPECT_EQ(m.translation(), (Vec2{5.0f, 7.0f}));
  EXPECT_EQ(Affine2::identity().transform_point({3.0f, -4.0f}), (Vec2{3.0f, -4.0f}));
}

TEST(Affine2, ProductAppliesTheRightOperandFirst) {
  // The shift moves the origin to (10, 0) and the turn then carries it to (0, 10). In the other
  // order the turn leaves the origin in place, so only the shift shows.
  EXPECT_EQ((kQuarterTurn * kShiftX).transform_point({0.0f, 0.0f}), (Vec2{0.0f, 10.0f}));
  EXPECT_EQ((kShiftX * kQuarterTurn).transform_point({0.0f, 0.0f}), (Vec2{10.0f, 0.0f}));
  const Affine2 m{2.0f, 0.5f, -1.0f, 3.0f, 5.0f, 7.0f};
  const Vec2 p{-2.0f, 4.0f};
  EXPECT_EQ((m * kQuarterTurn).transform_point(p), m.transform_point(kQuarterTurn.transform_point(p)));
}

TEST(Affine2, InverseUndoesTheTransform) {
  // The determinant is 8, so the linear part is 4/8 and 2/8, and the translation is -(0.5 × 6) and
  // -(0.25 × 8), all exact in f32.
  EXPECT_EQ((Affine2{2.0f, 0.0f, 0.0f, 4.0f, 6.0f, 8.0f}.inverse()),
            (Affine2{0.5f, 0.0f, 0.0f, 0.25f, -3.0f, -2.0f}));
  const Affine2 m{2.0f, 0.5f, -1.0f, 3.0f, 5.0f, 7.0f};
  // Here the determinant is 6.5, so the quotients round and only a near match can be expected.
  expect_near(m * m.inverse(), Affine2::identity());
  expect_near(m.inverse() * m, Affine2::identity());
  EXPECT_EQ(m.linear().translation(), (Vec2{0.0f, 0.0f}));
}

TEST(Affine2, SingularInverseIsNotFinite) {
  // The determinant is 1 × 4 - 2 × 2 = 0, so the entry a becomes 4 / 0, an infinity.
  const Affine2 inverse = Affine2{1.0f, 2.0f, 2.0f, 4.0f, 1.0f, 1.0f}.inverse();
  EXPECT_FALSE(std::isfinite(inverse.a));
  const Vec2 p = inverse.transform_point({1.0f, 0.0f});
  EXPECT_FALSE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
}  // namespace florn::base
