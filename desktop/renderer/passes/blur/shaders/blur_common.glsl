// The blur parameter block and the source texture of the blur passes.
#include "blur_params.glsl"

layout(set = 1, binding = 0) uniform texture2D source_texture;
layout(set = 1, binding = 1) uniform sampler source_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

bool inside_unit(vec2 uv) { return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0; }
