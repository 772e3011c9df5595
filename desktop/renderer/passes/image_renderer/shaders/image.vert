#version 450
// Image quads: one instance an image, a four-vertex strip placed by the
// world affine, texture coordinates spanning the part of the image shown.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec4 axes;
layout(location = 1) in vec4 place;
layout(location = 2) in vec4 radius;
layout(location = 3) in vec2 source_span;
layout(location = 4) in float opacity;

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec2 v_local;
layout(location = 2) out vec2 v_half;
layout(location = 3) out vec4 v_radius;
layout(location = 4) out float v_opacity;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float(i & 1), float((i >> 1) & 1));
  vec2 size = max(place.zw, vec2(0.000001));
  vec2 local = corner * size;
  vec2 scene = mat2(axes.xy, axes.zw) * local + place.xy;
  vec2 screen = (scene - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_uv = (corner - 0.5) * source_span + 0.5;
  v_local = local - size * 0.5;
  v_half = size * 0.5;
  v_radius = radius;
  v_opacity = opacity;
}
