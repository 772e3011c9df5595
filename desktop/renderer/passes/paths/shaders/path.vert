#version 450
// Path vertices arrive in scene space; only the camera is applied here.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 box_uv;
layout(location = 3) in uvec2 paint;

layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_box_uv;
layout(location = 2) flat out uvec2 v_paint;

void main() {
  vec2 screen = (position - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_color = color;
  v_box_uv = box_uv;
  v_paint = paint;
}
