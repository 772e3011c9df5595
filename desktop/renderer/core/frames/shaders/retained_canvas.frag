#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The retained canvas's texel under this pixel, unfiltered: both sides use
// the format without sRGB encoding, so the bytes arrive unchanged in every
// sample.

layout(set = 0, binding = 0) uniform texture2D canvas;

layout(location = 0) out vec4 colour;

void main() {
  colour = texelFetch(canvas, ivec2(gl_FragCoord.xy), 0);
}
