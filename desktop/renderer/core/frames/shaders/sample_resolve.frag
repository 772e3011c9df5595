#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The mean of the four samples under this pixel, for a target that holds
// encoded values as they are (sample_resolve_decode.frag serves a target
// that encodes what it is given).

layout(set = 0, binding = 0) uniform texture2DMS samples;

layout(location = 0) out vec4 colour;

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  colour = (texelFetch(samples, at, 0) + texelFetch(samples, at, 1) + texelFetch(samples, at, 2) +
            texelFetch(samples, at, 3)) * 0.25;
}
