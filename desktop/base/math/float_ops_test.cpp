/*
 * Runs tables of edge cases through the float helpers: NaN operands, infinities, range ends and
 * vectors whose length cannot be inverted. Expected values that may be NaN are compared through
 * same, because NaN is unequal to itself and EXPECT_EQ would fail on a correct result.
 */
#include "base/math/float_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace florn::base {
namespace FLORN_UNIT {

constexpr float kQuietNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Equal values, or both NaN.
bool same(float l, float r) { return (std::isnan(l) && std::isnan(r)) || l == r; }

// NaN is tried on each side, since the helpers test only the left operand explicitly and rely on a
// false comparison when the right one is NaN.
TEST(FloatOps, MinAndMaxLetNanLose) {
  const struct {
    float l, r, min, max;
  } cases[] = {
      {1.0f, 2.0f, 1.0f, 2.0f},    {2.0f, 1.0f, 1.0f, 2.0f}, {kQuietNan, 2.0f, 2.0f, 2.0f},
      {2.0f, kQuietNan, 2.0f, 2.0f},    {kQuietNan, kQuietNan, kQuietNan, kQuietNan}, {-kInfinity, 3.0f, -kInfinity, 3.0f},
      {kQuietNan, -kInfinity, -kInfinity, -kInfinity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << ", " << c.r);
    EXPECT_TRUE(same(min_ignoring_nan(c.l, c.r), c.min)) << min_ignoring_nan(c.l, c.r);
    EXPECT_TRUE(same(max_ignoring_nan(c.l, c.r), c.max)) << max_ignoring_nan(c.l, c.r);
  }
  EXPECT_EQ(max_ignoring_nan(std::numeric_limits<double>::quiet_NaN(), 0.5), 0.5);
}

TEST(FloatOps, ClampPassesNanThrough) {
  const struct {
    float value, clamped;
  } cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}, {kInfinity, 1.0f}, {-kInfinity, 0.0f}, {kQuietNan, kQuietNan}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(same(clamp_passing_nan(c.value, 0.0f, 1.0f), c.clamped));
  }
}

// The same input goes to three integer types, because each saturates at its own limit. For u8 the
// limit is 256: 255.9 is below it and truncates to 255, while 300 is above it and also gives 255.
// For unsigned types -0.5 is not <= -1, so it reaches the plain cast and truncates to 0.
TEST(FloatOps, SaturatingCastsTruncateAndSaturate) {
  constexpr auto i32_max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i32_min = std::numeric_limits<std::int32_t>::min();
  const struct {
    float value;
    std::int32_t i32;
    std::uint8_t u8;
    std::uint32_t u32;
  } cases[] = {
      {kQuietNan, 0, 0, 0},
      {2.9f, 2, 2, 2},
      {-2.9f, -2, 0, 0},
      {-0.5f, 0, 0, 0},
      {255.9f, 255, 255, 255},
      {300.0f, 300, 255, 300},
      {1e10f, i32_max, 255, 4294967295u},
      {-1e10f, i32_min, 0, 0},
      {kInfinity, i32_max, 255, 4294967295u},
      {-kInfinity, i32_min, 0, 0},
      {2147483520.0f, 2147483520, 255, 2147483520u},  // largest f32 below 2^31
      {2147483648.0f, i32_max, 255, 2147483648u},
      {-2147483648.0f, i32_min, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.i32);
    EXPECT_EQ(saturating_cast<std::uint8_t>(c.value), c.u8);
    EXPECT_EQ(saturating_cast<std::uint32_t>(c.value), c.u32);
  }
  // 9.3e18 lies just above 2^63, about 9.22e18, so it saturates. -2^63 is exactly the minimum, and
  // 2^62 is in range and converts exactly.
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_cast<std::int64_t>(-0x1p63), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturating_cast<std::int64_t>(0x1p62), std::int64_t{1} << 62);
  EXPECT_EQ(saturating_cast<std::uint64_t>(0x1p64f), std::numeric_limits<std::uint64_t>::max());
}

TEST(FloatOps, NormalizeOrZeroGivesZeroWhenTheReciprocalFails) {
  const struct {
    const char* name;
    Vec2 v;
    Vec2 normal;
  } cases[] = {
      {"3-4-5", {3.0f, 4.0f}, {0.6f, 0.8f}},
      {"axis", {0.0f, -2.0f}, {0.0f, -1.0f}},
      {"zero", {0.0f, 0.0f}, {0.0f, 0.0f}},
      {"length underflows", {1e-30f, 0.0f}, {0.0f, 0.0f}},
      {"length overflows", {1e30f, 1e30f}, {0.0f, 0.0f}},
      {"infinite", {kInfinity, 0.0f}, {0.0f, 0.0f}},
      {"NaN", {kQuietNan, 1.0f}, {0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 normal = normalize_or_zero(c.v);
    EXPECT_EQ(normal, c.normal) << normal.x << ", " << normal.y;
  }
  EXPECT_EQ(normalize_or_zero(Vec3{0.0f, 0.0f, 2.0f}), (Vec3{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(normalize_or_zero(Vec3{kQuietNan, 0.0f, 1.0f}), Vec3{});
  EXPECT_EQ(normalize_or_zero(Vec3{}), Vec3{});
}

}  // namespace
}  // namespace florn::base
