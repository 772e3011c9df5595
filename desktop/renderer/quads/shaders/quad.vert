#version 450
// Rounded-rectangle quads: one instance a rectangle, a four-vertex strip
// expanded here from the instance's world affine and size.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec4 axes;
layout(location = 1) in vec4 place;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 radius;
layout(location = 4) in float softness;
layout(location = 5) in float stroke_width;
layout(location = 6) in uvec2 paint;

layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_offset;
layout(location = 2) out vec2 v_half;
layout(location = 3) out vec4 v_radius;
layout(location = 4) out float v_softness;
layout(location = 5) out float v_stroke;
layout(location = 6) flat out uvec2 v_paint;
layout(location = 7) out float v_ppu;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float(i & 1), float((i >> 1) & 1));
  vec2 size = place.zw;
  vec2 local = corner * size;
  vec2 scene = mat2(axes.xy, axes.zw) * local + place.xy;
  vec2 screen = (scene - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_color = color;
  v_offset = local - size * 0.5;
  v_half = size * 0.5;
  v_radius = radius;
  v_softness = softness;
  v_stroke = stroke_width;
  v_paint = paint;
  v_ppu = length(axes.xy) * camera.zoom;
}
