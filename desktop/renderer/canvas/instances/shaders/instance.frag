#version 450
// A target drawn with straight-alpha blending holds colour multiplied by its
// alpha: the straight colour is restored before the tint.

layout(set = 1, binding = 0) uniform texture2D scene_texture;
layout(set = 1, binding = 1) uniform sampler scene_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 out_color;

void main() {
  vec4 s = texture(sampler2D(scene_texture, scene_sampler), v_uv);
  out_color = s.a > 0.000001 ? vec4(s.rgb / s.a, s.a) * v_tint : vec4(0.0);
}
