#version 450
#extension GL_GOOGLE_include_directive : require
// One axis of a spread: dilate (spread ≥ 0) or erode a silhouette.
#include "blur_common.glsl"

float alpha_at(vec2 uv) {
  return inside_unit(uv) ? textureLod(sampler2D(source_texture, source_sampler), uv, 0.0).a : params.outside;
}

void main() {
  vec2 step_uv = params.direction * abs(params.spread) / params.resolution;
  float a = alpha_at(v_uv);
  float b = alpha_at(v_uv - step_uv);
  float c = alpha_at(v_uv + step_uv);
  float result = params.spread >= 0.0 ? max(a, max(b, c)) : min(a, min(b, c));
  out_color = vec4(0.0, 0.0, 0.0, result);
}
