// The grid block shared by the dot grid and the pixel grid (64 bytes).
// GRID_BINDING, when defined before the include, moves it off binding 0.
#ifndef GRID_BINDING
#define GRID_BINDING 0
#endif
layout(set = 0, binding = GRID_BINDING, std140) uniform Grid {
  vec2 resolution;  // viewport in physical pixels
  vec2 center;      // scene point at the viewport's middle
  float zoom;       // physical pixels per scene unit
  float size;       // lattice spacing in scene units
  float dot_value;  // dot radius in pixels, or the pixel grid's line opacity
  float padding;
  vec4 background;  // sRGB-encoded
  vec4 dot_color;   // sRGB-encoded; alpha is the pixel grid's opacity
} grid;
