// The composite of one effect onto a layer: the current layer, the effect
// texture and the mask, all premultiplied.
#include "blur_params.glsl"

layout(set = 1, binding = 0) uniform texture2D current_texture;
layout(set = 1, binding = 1) uniform sampler current_sampler;
layout(set = 2, binding = 0) uniform texture2D effect_texture;
layout(set = 2, binding = 1) uniform sampler effect_sampler;
layout(set = 3, binding = 0) uniform texture2D mask_texture;
layout(set = 3, binding = 1) uniform sampler mask_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

vec4 current_at() { return textureLod(sampler2D(current_texture, current_sampler), v_uv, 0.0); }
vec4 effect_at() { return textureLod(sampler2D(effect_texture, effect_sampler), v_uv, 0.0); }
vec4 mask_at() { return textureLod(sampler2D(mask_texture, mask_sampler), v_uv, 0.0); }
