#version 450
// One rectangle an instance, as a strip of two triangles: its corners in
// normalised device coordinates (left, top, right, bottom).
layout(location = 0) in vec4 corners;

void main() {
  const int i = gl_VertexIndex;
  gl_Position = vec4((i & 1) != 0 ? corners.z : corners.x, (i & 2) != 0 ? corners.w : corners.y, 0.0, 1.0);
}
