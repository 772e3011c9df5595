// The key light as every 3D shader sees it (96 bytes).
struct Light {
  mat4 view_projection;
  vec4 direction;  // xyz towards the light, w the depth bias
  vec4 kernel;     // normal offset, one texel in uv, 1 when the map holds geometry, 0
};
