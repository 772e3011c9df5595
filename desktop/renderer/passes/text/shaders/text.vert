#version 450
// Glyph quads: one tile of a glyph's coverage mask per instance, placed in
// physical pixels and rotated about its run's origin. The quad grows by
// QUAD_GUARD_PX on every side so the rasterised triangles never miss a pixel
// whose centre lies inside the tile; the fragment stage trims it back.

const float QUAD_GUARD_PX = 1.0;

layout(set = 0, binding = 0) uniform Screen {
  vec2 resolution;
  vec2 _padding;
} screen_info;

layout(location = 0) in vec4 placement;
layout(location = 1) in vec4 shape;
layout(location = 2) in vec4 uv;
layout(location = 3) in vec4 color;

layout(location = 0) flat out vec4 f_placement;
layout(location = 1) flat out vec4 f_shape;
layout(location = 2) flat out vec4 f_uv;
layout(location = 3) flat out vec4 f_color;

void main() {
  uint index = uint(gl_VertexIndex);
  vec2 corner = vec2(float(index & 1u), float((index >> 1u) & 1u));
  vec2 along = placement.zw - vec2(QUAD_GUARD_PX) + corner * (shape.xy + vec2(2.0 * QUAD_GUARD_PX));
  vec2 rotated = vec2(along.x * shape.z - along.y * shape.w, along.x * shape.w + along.y * shape.z);
  vec2 screen = placement.xy + rotated;
  gl_Position = vec4(screen.x / screen_info.resolution.x * 2.0 - 1.0,
                     1.0 - screen.y / screen_info.resolution.y * 2.0, 0.0, 1.0);
  f_placement = placement;
  f_shape = shape;
  f_uv = uv;
  f_color = color;
}
