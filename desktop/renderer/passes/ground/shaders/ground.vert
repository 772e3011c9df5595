#version 450
// One triangle covering the screen on the far plane; the fragments find the floor.
layout(location = 0) out vec2 v_ndc;

void main() {
  int i = gl_VertexIndex;
  vec2 ndc = vec2(float(((i << 1) & 2) * 2 - 1), float((i & 2) * 2 - 1));
  gl_Position = vec4(ndc, 1.0, 1.0);
  v_ndc = ndc;
}
