#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The mean of the four encoded samples under this pixel, decoded for a
// target in an sRGB format, whose encoding gives the same bytes back.
#include "../../../passes/paint_params/shaders/srgb.glsl"

layout(set = 0, binding = 0) uniform texture2DMS samples;

layout(location = 0) out vec4 colour;

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const vec4 mean = (texelFetch(samples, at, 0) + texelFetch(samples, at, 1) + texelFetch(samples, at, 2) +
                     texelFetch(samples, at, 3)) * 0.25;
  colour = vec4(decode_srgb(mean.rgb), mean.a);
}
