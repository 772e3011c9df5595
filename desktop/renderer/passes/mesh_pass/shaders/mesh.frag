#version 450
#extension GL_GOOGLE_include_directive : require
// Cook-Torrance GGX under the key light (shadowed) plus an analytic
// two-colour environment for the ambient terms, in linear light; the
// target takes the encoded result, and scene textures hold encoded colour.
#include "../../shadow/shaders/key_light.glsl"
#include "../../shadow/shaders/shadow_receive.glsl"
#include "mesh_scene.glsl"
#include "../../paint_params/shaders/srgb.glsl"

layout(set = 2, binding = 0) uniform texture2D base_texture;
layout(set = 2, binding = 1) uniform sampler base_sampler;

layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec4 v_color;
layout(location = 2) in vec2 v_material;
layout(location = 3) in vec2 v_uv;
layout(location = 4) in vec3 v_world;

layout(location = 0) out vec4 out_color;

const float PI = 3.14159265;
const float KEY_RADIANCE = 2.5;
const float MIN_ROUGHNESS = 0.045;
const float DIFFUSE_SHRINK = 2.0 / 3.0;

// A linear ramp from the ground colour straight down to the zenith straight up.
vec3 environment(float up) { return mix(scene.ground.rgb, scene.zenith.rgb, clamp(up * 0.5 + 0.5, 0.0, 1.0)); }

void main() {
  vec3 N = normalize(v_normal);
  vec3 V = normalize(scene.eye.xyz - v_world);
  vec3 L = key_direction();
  vec3 H = normalize(V + L);
  float metallic = clamp(v_material.x, 0.0, 1.0);
  float roughness = clamp(v_material.y, MIN_ROUGHNESS, 1.0);

  vec4 base = texture(sampler2D(base_texture, base_sampler), v_uv);
  vec3 albedo = v_color.rgb * decode_srgb(base.rgb);
  vec3 F0 = mix(vec3(0.04), albedo, metallic);

  float NdotL = max(dot(N, L), 0.0);
  float NdotV = max(dot(N, V), 0.0001);
  float NdotH = max(dot(N, H), 0.0);

  float a = roughness * roughness;
  float a2 = a * a;
  float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
  float D = a2 / max(PI * d * d, 1e-7);

  float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
  float G = (NdotV / (NdotV * (1.0 - k) + k)) * (NdotL / (NdotL * (1.0 - k) + k));

  float t = clamp(1.0 - max(dot(H, V), 0.0), 0.0, 1.0);
  vec3 F = F0 + (vec3(1.0) - F0) * pow(t, 5.0);

  vec3 specular = D * G * F / max(4.0 * NdotV * NdotL, 0.0001);
  vec3 diffuse = (vec3(1.0) - F) * (1.0 - metallic) * albedo / PI;
  float shade = shadow_factor(v_world, N, NdotL);
  vec3 direct = (diffuse + specular) * KEY_RADIANCE * NdotL * shade;

  vec3 ambient_diffuse = environment(N.y * DIFFUSE_SHRINK) * albedo * (1.0 - metallic);
  vec3 R = reflect(-V, N);
  vec3 prefiltered = environment(R.y * (1.0 - (1.0 / 3.0) * pow(roughness, 1.5)));

  // Split-sum environment factor, analytic fit.
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
  vec2 scale_bias = vec2(-1.04, 1.04) * a004 + r.zw;
  vec3 factor = F0 * scale_bias.x + scale_bias.y;
  vec3 ambient_specular = prefiltered * factor;

  out_color = vec4(encode_srgb(clamp(direct + ambient_diffuse + ambient_specular, 0.0, 1.0)), v_color.a);
}
