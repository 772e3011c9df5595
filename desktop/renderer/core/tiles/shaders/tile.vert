#version 450
// One cached tile placed on whole viewport pixels: four corners per instance
// from the tile's rectangle (top left origin, y down).

layout(set = 0, binding = 0) uniform TileFrame {
  vec2 viewport;
  vec2 padding;
} frame;

layout(location = 0) in vec4 rect;

layout(location = 0) out vec2 v_uv;

void main() {
  int i = gl_VertexIndex;
  vec2 corner = vec2(float(i & 1), float(i >> 1));
  vec2 p = rect.xy + (rect.zw - rect.xy) * corner;
  gl_Position = vec4(p.x / frame.viewport.x * 2.0 - 1.0, 1.0 - p.y / frame.viewport.y * 2.0, 0.0, 1.0);
  v_uv = corner;
}
