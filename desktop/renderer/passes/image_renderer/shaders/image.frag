#version 450
// Samples the image inside its source span with rounded corners; outside
// the source nothing is drawn, which leaves a fitted image's bars clear.

layout(set = 1, binding = 0) uniform texture2D image_texture;
layout(set = 1, binding = 1) uniform sampler image_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_local;
layout(location = 2) in vec2 v_half;
layout(location = 3) in vec4 v_radius;
layout(location = 4) in float v_opacity;

layout(location = 0) out vec4 out_color;

void main() {
  if (v_uv.x < 0.0 || v_uv.x > 1.0 || v_uv.y < 0.0 || v_uv.y > 1.0) discard;
  vec2 p = v_local;
  float top = p.x < 0.0 ? v_radius.x : v_radius.y;
  float bottom = p.x < 0.0 ? v_radius.w : v_radius.z;
  float r = p.y < 0.0 ? top : bottom;
  float rc = min(r, min(v_half.x, v_half.y));
  vec2 q = abs(p) - v_half + rc;
  float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - rc;
  float aa = max(fwidth(d), 0.0001);
  float coverage = r <= 0.0 ? 1.0 : 1.0 - smoothstep(-aa * 0.5, aa * 0.5, d);
  vec4 texel = texture(sampler2D(image_texture, image_sampler), v_uv);
  out_color = vec4(texel.rgb, texel.a * v_opacity * coverage);
}
