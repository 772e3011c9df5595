// The 64-byte parameter block of every blur and composite pass.
layout(set = 0, binding = 0) uniform Blur {
  vec4 color;
  vec2 offset;
  vec2 direction;
  float sigma;
  float radius;
  vec2 resolution;
  float spread;
  float outside;
  vec2 padding;
} params;
