#version 450
// Copies the texel under each pixel from the bound texture.
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(location = 0) out vec4 out_colour;

void main() {
  vec2 size = vec2(textureSize(sampler2D(source, source_sampler), 0));
  out_colour = texture(sampler2D(source, source_sampler), gl_FragCoord.xy / size);
}
