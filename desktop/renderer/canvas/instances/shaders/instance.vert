#version 450
// Textured quads from the scene texture cache, placed by a world affine.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec4 axes;
layout(location = 1) in vec4 place;
layout(location = 2) in vec4 tint;

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float(i & 1), float((i >> 1) & 1));
  vec2 local = corner * place.zw;
  vec2 scene = mat2(axes.xy, axes.zw) * local + place.xy;
  vec2 screen = (scene - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_uv = corner;
  v_tint = tint;
}
