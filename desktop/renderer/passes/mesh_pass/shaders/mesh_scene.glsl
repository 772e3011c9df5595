// The mesh pass's scene uniform (112 bytes): camera and environment.
layout(set = 0, binding = 0) uniform MeshScene {
  mat4 view_projection;
  vec4 eye;     // xyz the camera position, w 1
  vec4 zenith;  // radiance straight up, linear rgb
  vec4 ground;  // radiance straight down, linear rgb
} scene;
