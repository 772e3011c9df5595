#pragma once
// Quat: a rotation quaternion of four f32 stored x, y, z, w (w last). The
// default value is the identity rotation (0, 0, 0, 1). Values are kept as
// given, never normalised behind the caller's back.

namespace florn::base {

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quat identity() { return {}; }

  friend constexpr bool operator==(const Quat&, const Quat&) = default;
};

}  // namespace florn::base
