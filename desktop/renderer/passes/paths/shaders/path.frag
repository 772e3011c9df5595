#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// Path paints: solid colours, gradients and mesh gradients from the arena,
// and image fills placed by their fit inside the item's box.

#include "../../paint_params/shaders/paint.glsl"

layout(set = 1, binding = 0) uniform texture2D image_texture;
layout(set = 1, binding = 1) uniform sampler image_sampler;

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_box_uv;
layout(location = 2) flat in uvec2 v_paint;

layout(location = 0) out vec4 out_color;

const float FIT_STRETCH = 0.0;
const float FIT_FIT = 2.0;

vec2 source_span(float fit, vec2 destination, vec2 source) {
  if (fit == FIT_STRETCH) return vec2(1.0);
  vec2 d = max(destination, vec2(0.000001));
  vec2 s = max(source, vec2(0.000001));
  vec2 ratio = d / s;
  float scale = fit == FIT_FIT ? min(ratio.x, ratio.y) : max(ratio.x, ratio.y);
  return d / (s * scale);
}

void main() {
  if (v_paint.x == PAINT_IMAGE) {
    vec4 header = paint_params[v_paint.y];
    vec2 size = vec2(textureSize(sampler2D(image_texture, image_sampler), 0));
    vec2 uv = (v_box_uv - 0.5) * source_span(header.x, header.yz, size) + 0.5;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
    vec4 texel = textureLod(sampler2D(image_texture, image_sampler), uv, 0.0);
    out_color = vec4(texel.rgb, texel.a * v_color.a);
    return;
  }
  out_color = paint_color(v_paint, v_box_uv, v_color);
}
