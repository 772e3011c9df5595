#version 450
#extension GL_GOOGLE_include_directive : require
// One-physical-pixel lines on the boundaries between scene pixels.
#include "grid_uniform.glsl"

layout(location = 0) out vec4 colour;

void main() {
  const vec2 p = gl_FragCoord.xy;
  const vec2 scene = (p - grid.resolution * 0.5) / grid.zoom + grid.center;
  const vec2 boundary = roundEven((roundEven(scene) - grid.center) * grid.zoom + grid.resolution * 0.5);
  if (floor(p.x) != boundary.x && floor(p.y) != boundary.y) discard;
  colour = grid.dot_color;
}
