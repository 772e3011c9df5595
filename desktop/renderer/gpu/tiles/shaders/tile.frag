#version 450
// The tile's texel: tiles are drawn at their own size on whole pixels, so the
// nearest sample copies texels one to one.

layout(set = 1, binding = 0) uniform texture2D tile_texture;
layout(set = 1, binding = 1) uniform sampler tile_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
  out_color = texture(sampler2D(tile_texture, tile_sampler), v_uv);
}
