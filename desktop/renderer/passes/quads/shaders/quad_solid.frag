#version 450
#extension GL_GOOGLE_include_directive : require
// The quad shader for runs of quads without gradient or mesh paints: the
// same coverage, the instance colour as the paint. A software rasteriser
// runs every branch of a shader under a lane mask, so the paint evaluation
// of the general shader costs solid fills nearly as much as gradients.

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
  out_color = vec4(v_color.rgb, v_color.a * coverage);
}
