#version 450
// Mask triangles in scene space, placed with the camera like the quads.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec2 position;

void main() {
  vec2 screen = (position - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
}
