#version 450
#extension GL_GOOGLE_include_directive : require
// The floor y = 0: each fragment meets its view ray with the plane, draws
// grid lines whose spacing follows the view, fades with distance, takes the
// key light's shadow as a dark tint, and writes the plane's depth.
#include "../../shadow/shaders/key_light.glsl"
#include "../../shadow/shaders/shadow_receive.glsl"
#include "../../paint_params/shaders/srgb.glsl"

layout(set = 0, binding = 0) uniform GroundCamera {
  mat4 inverse_view_projection;
  mat4 view_projection;
  vec4 eye;         // xyz the camera, w the view scale
  vec4 line_color;  // rgb linear, a the base grid unit
} ground;

layout(location = 0) in vec2 v_ndc;
layout(location = 0) out vec4 out_color;

const float FADE_RADII = 12.0;
const float CELL_SCALE = 0.125;
const float CELL_PIXELS = 16.0;
const float SHADOW_OPACITY = 0.45;

vec3 unproject(vec2 ndc, float z) {
  vec4 p = ground.inverse_view_projection * vec4(ndc, z, 1.0);
  return p.xyz / p.w;
}

float coverage(vec2 hit, vec2 footprint, float spacing) {
  vec2 cell = hit / spacing;
  vec2 width = max(footprint / spacing, vec2(1e-6));
  vec2 to_line = abs(fract(cell - 0.5) - 0.5) / width;
  return 1.0 - min(min(to_line.x, to_line.y), 1.0);
}

void main() {
  vec3 near = unproject(v_ndc, 0.0);
  vec3 far = unproject(v_ndc, 1.0);
  vec3 direction = far - near;
  bool parallel = abs(direction.y) < 1e-6;
  // Everything up to the derivatives runs for every fragment, so the
  // derivatives stay defined; the discards come after.
  float t = -near.y / (parallel ? 1.0 : direction.y);
  vec3 hit = near + direction * t;
  vec2 footprint = fwidth(hit.xz);
  if (parallel || t < 0.0) discard;

  float scale = max(ground.eye.w, 1e-4);
  float radius = scale * FADE_RADII;
  float ground_distance = length(hit.xz - ground.eye.xz);
  if (ground_distance > radius) discard;

  float unit = max(ground.line_color.a, 0.001);
  float wanted = max(scale * CELL_SCALE, max(footprint.x, footprint.y) * CELL_PIXELS);
  float level = max(log2(wanted / unit), 0.0);
  float coarsening = floor(level);
  float blend = level - coarsening;
  float fine = unit * exp2(coarsening);
  float line = max(coverage(hit.xz, footprint, fine * 2.0), coverage(hit.xz, footprint, fine) * (1.0 - blend));
  float fade = 1.0 - min(ground_distance / radius, 1.0);

  float shade = shadow_factor(hit, vec3(0.0, 1.0, 0.0), max(key_direction().y, 0.0));
  float shadow = 1.0 - shade;
  float line_alpha = line * fade;
  float tint = SHADOW_OPACITY * shadow * fade;
  vec3 lit_line = ground.line_color.rgb * (1.0 - SHADOW_OPACITY * shadow);
  float alpha = line_alpha + tint * (1.0 - line_alpha);
  out_color = vec4(encode_srgb(clamp(lit_line * line_alpha / max(alpha, 1e-4), 0.0, 1.0)), alpha);

  vec4 clip = ground.view_projection * vec4(hit, 1.0);
  gl_FragDepth = clamp(clip.z / clip.w, 0.0, 1.0);
}
