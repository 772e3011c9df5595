#version 450
#extension GL_GOOGLE_include_directive : require
// One axis of a separable Gaussian blur; sigma 0 copies the source.
#include "blur_common.glsl"

const float MAX_BLUR_TAPS = 64.0;

void main() {
  if (params.sigma <= 0.0) {
    out_color = textureLod(sampler2D(source_texture, source_sampler), v_uv, 0.0);
    return;
  }
  vec2 step_uv = params.direction / params.resolution;
  vec4 sum = textureLod(sampler2D(source_texture, source_sampler), v_uv, 0.0);
  float total = 1.0;
  for (float tap = 1.0; tap <= params.radius && tap <= MAX_BLUR_TAPS; tap += 1.0) {
    float weight = exp(-(tap * tap) / (2.0 * params.sigma * params.sigma));
    sum += textureLod(sampler2D(source_texture, source_sampler), v_uv + tap * step_uv, 0.0) * weight;
    sum += textureLod(sampler2D(source_texture, source_sampler), v_uv - tap * step_uv, 0.0) * weight;
    total += 2.0 * weight;
  }
  out_color = sum / total;
}
