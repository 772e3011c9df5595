#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The mean of the four samples under this pixel. The samples are read
// through their own format, so sRGB samples are averaged in linear light and
// encoded again by the target.

layout(set = 0, binding = 0) uniform texture2DMS samples;

layout(location = 0) out vec4 colour;

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  colour = (texelFetch(samples, at, 0) + texelFetch(samples, at, 1) + texelFetch(samples, at, 2) +
            texelFetch(samples, at, 3)) * 0.25;
}
