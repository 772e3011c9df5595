#version 450
#extension GL_GOOGLE_include_directive : require
// The canvas colour with a lattice of dots anchored in scene space; each dot
// keeps its size on screen and the lattice fades out as it crowds together.
#include "grid_uniform.glsl"

layout(location = 0) out vec4 colour;

void main() {
  const vec2 p = gl_FragCoord.xy;
  const float spacing = max(grid.size, 0.001);
  const vec2 scene = (p - grid.resolution * 0.5) / grid.zoom + grid.center;
  const vec2 nearest = spacing * roundEven(scene / spacing);
  const float pixels = length(scene - nearest) * grid.zoom;
  const float coverage = 1.0 - smoothstep(grid.dot_value - 0.6, grid.dot_value + 0.6, pixels);
  const float fade = smoothstep(4.0, 14.0, spacing * grid.zoom);
  colour = vec4(mix(grid.background.rgb, grid.dot_color.rgb, coverage * fade), 1.0);
}
