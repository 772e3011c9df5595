#version 450
#extension GL_GOOGLE_include_directive : require
// The canvas background alone, where a tiled frame draws live content
// instead of a tile.
#define GRID_BINDING 1
#include "../../../passes/grid/shaders/grid_uniform.glsl"
#include "../../../passes/grid/shaders/dot_grid_colour.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() { out_color = vec4(dot_grid_colour(gl_FragCoord.xy), 1.0); }
