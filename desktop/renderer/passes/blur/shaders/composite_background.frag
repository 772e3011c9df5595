#version 450
#extension GL_GOOGLE_include_directive : require
// The blurred backdrop behind the shape, by its geometric coverage.
#include "composite_common.glsl"

void main() {
  vec4 current = current_at();
  vec4 backdrop = effect_at();
  float m = mask_at().a;
  out_color = current + backdrop * m * (1.0 - current.a);
}
