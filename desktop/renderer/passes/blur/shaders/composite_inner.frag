#version 450
#extension GL_GOOGLE_include_directive : require
// An inner shadow inside the silhouette, in premultiplied coverage.
#include "composite_common.glsl"

void main() {
  vec4 current = current_at();
  float m = mask_at().a;
  float a = effect_at().a * params.color.a;
  float inside = a * min(m / max(current.a, 0.00001), 1.0);
  out_color = vec4(current.rgb * (1.0 - inside) + params.color.rgb * inside * current.a, current.a);
}
