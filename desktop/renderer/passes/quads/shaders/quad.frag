#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// Analytic edge coverage from the rounded-box distance, rings, and paints.

#include "../../paint_params/shaders/paint.glsl"
#include "rounded_box.glsl"
#include "quad_coverage.glsl"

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
  float coverage = quad_coverage(v_offset, v_half, v_radius, v_softness, v_stroke, v_ppu);
  vec2 uv = (v_offset + v_half) / max(v_half * 2.0, vec2(0.000001));
  vec4 paint = paint_color(v_paint, uv, v_color);
  out_color = vec4(paint.rgb, paint.a * coverage);
}
