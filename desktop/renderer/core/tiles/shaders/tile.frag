#version 450
#extension GL_GOOGLE_include_directive : require
// The tile's texel over the canvas background, written opaque: the tile is
// the background's one pass, so it blends here rather than over a dot grid
// drawn first. Tiles are drawn at their own size on whole pixels, so the
// nearest sample copies texels one to one.
#define GRID_BINDING 1
#include "../../../passes/grid/shaders/grid_uniform.glsl"
#include "../../../passes/grid/shaders/dot_grid_colour.glsl"

layout(set = 1, binding = 0) uniform texture2D tile_texture;
layout(set = 1, binding = 1) uniform sampler tile_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
  const vec4 tile = texture(sampler2D(tile_texture, tile_sampler), v_uv);
  out_color = tile + (1.0 - tile.a) * vec4(dot_grid_colour(gl_FragCoord.xy), 1.0);
}
