/*
 * Checks both readings of a placement, the 2D affine and the 4 × 4 matrix, against hand-worked
 * values and finally against each other. Rotations mostly come from `about_z`, which builds a unit
 * quaternion; others are written out to cover non-unit, ignored or vanishing components. Results
 * that pass through sine and cosine are compared by `expect_near`, and those that must come out
 * exactly by `EXPECT_EQ`.
 */
#include "domain/geometry/transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace florn::domain {
namespace FLORN_UNIT {

using base::Affine2;
using base::Mat4;
using base::Quat;
using base::Vec3;

// An absolute tolerance per entry, suited to the small values used here.
constexpr float kTolerance = 1e-6f;
constexpr float kPi = std::numbers::pi_v<float>;

// A turn by `angle` radians about z (clockwise on screen, y pointing down).
Quat about_z(float angle) { return {0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)}; }

void expect_near(const Affine2& actual, const Affine2& expected) {
  const float a[] = {actual.a, actual.b, actual.c, actual.d, actual.e, actual.f};
  const float e[] = {expected.a, expected.b, expected.c, expected.d, expected.e, expected.f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(a[i], e[i], kTolerance) << "entry "
                                        << "abcdef"[i] << ": " << a[i] << " vs " << e[i];
  }
}

// Elements are stored column by column, so index 7 is column 1, row 3.
void expect_near(const Mat4& actual, const Mat4& expected) {
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::size_t>(i);
    EXPECT_NEAR(actual.elements[at], expected.elements[at], kTolerance)
        << "column " << i / 4 << " row " << i % 4 << ": " << actual.elements[at] << " vs "
        << expected.elements[at];
  }
}

TEST(Transform3, IdentityGivesIdentities) {
  EXPECT_EQ(Transform3{}, Transform3::identity());
  EXPECT_EQ(Transform3::identity().rotation, (Quat{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(Transform3::identity().scale, (Vec3{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(Transform3::identity().to_affine_2d(), Affine2::identity());
  EXPECT_EQ(Transform3::identity().matrix(), Mat4::identity());
}

TEST(Transform3, AffineTurnsByTheAngleAboutZ) {
  // The "not unit" case has equal z and w, so only their ratio matters and it is still a quarter
  // turn. In the last case x and y are as large as z and w, yet must not change the result.
  const struct {
    const char* name;
    Quat rotation;
    float angle;
  } cases[] = {
      {"quarter turn", about_z(kPi / 2.0f), kPi / 2.0f},
      {"back quarter turn", about_z(-kPi / 2.0f), -kPi / 2.0f},
      {"half turn", {0.0f, 0.0f, 1.0f, 0.0f}, kPi},
      {"thirty degrees", about_z(kPi / 6.0f), kPi / 6.0f},
      {"z and w not unit", {0.0f, 0.0f, 2.0f, 2.0f}, kPi / 2.0f},
      {"x and y ignored", {0.5f, 0.5f, 0.5f, 0.5f}, kPi / 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Transform3 transform{
        .translation = {5.0f, 6.0f, 7.0f}, .rotation = c.rotation, .scale = {2.0f, 3.0f, 4.0f}};
    const float cos_angle = std::cos(c.angle);
    const float sin_angle = std::sin(c.angle);
    // The x scale of 2 goes with the first pair and the y scale of 3 with the second. The z
    // translation 7 and z scale 4 must not show up.
    expect_near(transform.to_affine_2d(),
                {2.0f * cos_angle, 2.0f * sin_angle, -3.0f * sin_angle, 3.0f * cos_angle, 5.0f, 6.0f});
  }
}

TEST(Transform3, AffineOfAQuarterTurnMapsXOntoY) {
  // The turn takes (1, 0) to (0, 1), and the translation then gives (10, 21).
  const Transform3 transform{.translation = {10.0f, 20.0f, 0.0f}, .rotation = about_z(kPi / 2.0f)};
  const base::Vec2 p = transform.to_affine_2d().transform_point({1.0f, 0.0f});
  EXPECT_NEAR(p.x, 10.0f, kTolerance);
  EXPECT_NEAR(p.y, 21.0f, kTolerance);
}

// Without a usable z and w the affine is the plain scale and translation.
TEST(Transform3, AffineIgnoresATurnWithoutZAndW) {
  constexpr float kTiny = 0x1p-12f;  // kTiny² + kTiny² is exactly the f32 epsilon
  const struct {
    const char* name;
    Quat rotation;
  } cases[] = {
      {"half turn about x", {1.0f, 0.0f, 0.0f, 0.0f}},
      {"half turn about y", {0.0f, 1.0f, 0.0f, 0.0f}},
      {"all zero", {0.0f, 0.0f, 0.0f, 0.0f}},
      {"z and w tiny", {0.6f, 0.8f, 1e-4f, 1e-4f}},
      {"z² + w² at epsilon", {0.0f, 1.0f, kTiny, kTiny}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Transform3 transform{
        .translation = {5.0f, 6.0f, 7.0f}, .rotation = c.rotation, .scale = {2.0f, 3.0f, 4.0f}};
    // Exact equality holds because the angle stays exactly 0, with cosine 1 and sine 0.
    EXPECT_EQ(transform.to_affine_2d(), (Affine2{2.0f, 0.0f, 0.0f, 3.0f, 5.0f, 6.0f}));
  }
  // A slightly larger z lifts the sum over the threshold. The pair is then normalised and read as
  // almost a quarter turn, so b jumps from 0 to nearly 1.
  const Transform3 just_above{.rotation = {0.0f, 1.0f, kTiny * 1.01f, kTiny}};
  EXPECT_GT(just_above.to_affine_2d().b, 0.7f);
}

TEST(Transform3, MatrixIsTranslationRotationScale) {
  const Transform3 transform{
      .translation = {5.0f, 6.0f, 7.0f}, .rotation = about_z(kPi / 2.0f), .scale = {2.0f, 3.0f, 4.0f}};
  // The x axis, scaled by 2, lands on y; the y axis, scaled by 3, lands on minus x.
  expect_near(transform.matrix(),
              Mat4::from_columns({0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}));
  // (1, 1, 1) scales to (2, 3, 4), turns to (-3, 2, 4) and moves to (2, 8, 11). Another order of
  // steps would give another point.
  const Vec3 p = transform.matrix().transform_point({1.0f, 1.0f, 1.0f});
  EXPECT_NEAR(p.x, 2.0f, kTolerance);
  EXPECT_NEAR(p.y, 8.0f, kTolerance);
  EXPECT_NEAR(p.z, 11.0f, kTolerance);

  // A quarter turn about x takes y to z and z to minus y, covering the x terms that turns about z
  // leave at zero.
  const Transform3 about_x{.rotation = {std::sin(kPi / 4.0f), 0.0f, 0.0f, std::cos(kPi / 4.0f)}};
  expect_near(about_x.matrix(), Mat4::from_columns({1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}));
}

// A non-unit quaternion is used as stored, so it distorts instead of turning.
TEST(Transform3, MatrixUsesTheQuaternionAsStored) {
  // With x = w = 1, the diagonal entries are 1 - 2 = -1 and the w·x terms are ±2, so y maps to (0,
  // -1, 2).
  const Transform3 stretched{.rotation = {1.0f, 0.0f, 0.0f, 1.0f}};
  EXPECT_EQ(stretched.matrix(),
            Mat4::from_columns({1, 0, 0, 0}, {0, -1, 2, 0}, {0, -2, -1, 0}, {0, 0, 0, 1}));
  // w appears only in products with x, y or z, so its length has no effect when those are zero.
  const Transform3 long_w{.rotation = {0.0f, 0.0f, 0.0f, 2.0f}};
  EXPECT_EQ(long_w.matrix(), Mat4::identity());
}

TEST(Transform3, MatrixAndAffineAgreeForTurnsAboutZ) {
  for (const float angle : {0.3f, -1.2f, 2.5f}) {
    SCOPED_TRACE(angle);
    const Transform3 transform{
        .translation = {1.0f, -2.0f, 3.0f}, .rotation = about_z(angle), .scale = {1.5f, 0.5f, 2.0f}};
    const Affine2 affine = transform.to_affine_2d();
    const Mat4 matrix = transform.matrix();
    // `at` takes the column first, then the row: b is column 0, row 1, and the translation is
    // column 3.
    expect_near(affine, {matrix.at(0, 0), matrix.at(0, 1), matrix.at(1, 0), matrix.at(1, 1), matrix.at(3, 0),
                         matrix.at(3, 1)});
  }
}

}  // namespace
}  // namespace florn::domain
