#version 450
#extension GL_GOOGLE_include_directive : require
// A drop shadow under the node's own content, over earlier shadows.
#include "composite_common.glsl"

void main() {
  vec4 current = current_at();
  float a = effect_at().a * params.color.a;
  vec4 shadow = vec4(params.color.rgb * a, a);
  vec4 content = mask_at();
  out_color = current * (1.0 - a) + content * a + shadow * (1.0 - content.a);
}
