#version 450
// One triangle covering the target; uv runs 0..1 with v pointing down.
layout(location = 0) out vec2 v_uv;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float((i << 1) & 2), float(i & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
  v_uv = vec2(corner.x, 1.0 - corner.y);
}
