#version 450
// Compares a reference depth against a depth texture through a comparison
// sampler: white where the reference passes, black elsewhere.
layout(set = 0, binding = 0) uniform texture2D depth;
layout(set = 0, binding = 1) uniform samplerShadow compare;
layout(set = 0, binding = 2) uniform Reference { vec4 value; } reference;
layout(location = 0) out vec4 out_colour;

void main() {
  vec2 size = vec2(textureSize(sampler2DShadow(depth, compare), 0));
  float lit = texture(sampler2DShadow(depth, compare), vec3(gl_FragCoord.xy / size, reference.value.x));
  out_colour = vec4(lit, lit, lit, 1.0);
}
