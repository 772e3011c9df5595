#version 450
// Glyph coverage: the pixel centre taken into the tile's own frame, pixels
// outside the tile discarded (half-open, so neighbouring tiles of one glyph
// never both draw a seam pixel), the mask sampled at level 0 and the run's
// colour modulated by it.

layout(set = 0, binding = 1) uniform texture2D atlas;
layout(set = 0, binding = 2) uniform sampler atlas_sampler;

layout(location = 0) flat in vec4 f_placement;
layout(location = 1) flat in vec4 f_shape;
layout(location = 2) flat in vec4 f_uv;
layout(location = 3) flat in vec4 f_color;

layout(location = 0) out vec4 out_color;

void main() {
  vec2 p = gl_FragCoord.xy - f_placement.xy;
  float c = f_shape.z;
  float s = f_shape.w;
  vec2 local = vec2(c * p.x + s * p.y, -s * p.x + c * p.y) - f_placement.zw;
  if (local.x < 0.0 || local.y < 0.0 || local.x >= f_shape.x || local.y >= f_shape.y) {
    discard;
  }
  vec2 at = mix(f_uv.xy, f_uv.zw, local / f_shape.xy);
  float coverage = textureLod(sampler2D(atlas, atlas_sampler), at, 0.0).r;
  out_color = vec4(f_color.rgb, f_color.a * coverage);
}
