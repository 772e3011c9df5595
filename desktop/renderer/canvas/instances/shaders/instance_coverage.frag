#version 450
// Shadow masks: only the coverage is read; the tint is the premultiplied
// shadow colour.

layout(set = 1, binding = 0) uniform texture2D scene_texture;
layout(set = 1, binding = 1) uniform sampler scene_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 out_color;

void main() { out_color = v_tint * texture(sampler2D(scene_texture, scene_sampler), v_uv).a; }
