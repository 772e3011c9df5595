#version 450
#extension GL_GOOGLE_include_directive : require
// The offset silhouette of a layer, or its inverse.
#include "blur_common.glsl"

void main() {
  vec2 uv = v_uv - params.offset / params.resolution;
  float a = inside_unit(uv) ? textureLod(sampler2D(source_texture, source_sampler), uv, 0.0).a : 0.0;
  out_color = vec4(0.0, 0.0, 0.0, params.outside > 0.0 ? 1.0 - a : a);
}
