#version 450
#extension GL_GOOGLE_include_directive : require
// Clip shapes into the stencil: coverage only, turned into per-sample
// coverage by alpha-to-coverage while colour writes are off.

#include "rounded_box.glsl"

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_offset;
layout(location = 2) in vec2 v_half;
layout(location = 3) in vec4 v_radius;
layout(location = 4) in float v_softness;
layout(location = 5) in float v_stroke;
layout(location = 6) flat in uvec2 v_paint;
layout(location = 7) in float v_ppu;

layout(location = 0) out vec4 out_color;

void main() {
  float ppu = max(v_ppu, 0.0001);
  vec2 shape_half = max(v_half - v_softness * 0.5, vec2(0.0));
  float d = rounded_box(v_offset, shape_half, v_radius) * ppu;
  float falloff = max(v_softness * ppu, 1.0);
  float coverage = 1.0 - smoothstep(-falloff * 0.5, falloff * 0.5, d);
  if (coverage <= 0.0) discard;
  out_color = vec4(1.0, 1.0, 1.0, coverage);
}
