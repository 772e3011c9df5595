#version 450
// One triangle covering the whole viewport (no diagonal seam).
void main() {
  const int i = gl_VertexIndex;
  gl_Position = vec4(float(i / 2) * 4.0 - 1.0, float(i % 2) * 4.0 - 1.0, 0.0, 1.0);
}
