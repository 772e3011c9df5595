#version 450
// Textured quads from the scene texture cache, placed by a world affine.
// Vertices 0-3 strip the quad; vertices 4-13 strip the ring of eight
// triangles between its edges and a hole in it (a rectangle of its unit
// square), each corner of either computed alike wherever it recurs.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec4 axes;
layout(location = 1) in vec4 place;
layout(location = 2) in vec4 tint;
layout(location = 3) in vec4 hole;

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float(i & 1), float((i >> 1) & 1));
  if (i >= 4) {
    // Round the square from the top left: outer and inner corner in turn.
    int k = ((i - 4) >> 1) & 3;
    corner = vec2(float(k == 1 || k == 2), float(k >= 2));
    if (((i - 4) & 1) == 1) corner = vec2(corner.x == 0.0 ? hole.x : hole.z, corner.y == 0.0 ? hole.y : hole.w);
  }
  vec2 local = corner * place.zw;
  vec2 scene = mat2(axes.xy, axes.zw) * local + place.xy;
  vec2 screen = (scene - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_uv = corner;
  v_tint = tint;
}
