#version 450
#extension GL_GOOGLE_include_directive : require
// The canvas colour with a lattice of dots anchored in scene space; each dot
// keeps its size on screen and the lattice fades out as it crowds together.
#include "grid_uniform.glsl"
#include "dot_grid_colour.glsl"

layout(location = 0) out vec4 colour;

void main() { colour = vec4(dot_grid_colour(gl_FragCoord.xy), 1.0); }
