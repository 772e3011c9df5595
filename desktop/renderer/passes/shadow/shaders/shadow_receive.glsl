// Shadow lookup for the 3D receivers (mesh and ground): group 1 holds the
// key light, the shadow map and its comparison sampler.
layout(set = 1, binding = 0) uniform KeyLight { Light key_light; };
layout(set = 1, binding = 1) uniform texture2D shadow_map;
layout(set = 1, binding = 2) uniform samplerShadow shadow_sampler;

const float SLOPE_BIAS = 4.0;

vec3 key_direction() { return normalize(key_light.direction.xyz); }

// 1 fully lit, 0 fully shadowed; everything outside the map is lit.
float shadow_factor(vec3 world, vec3 normal, float n_dot_l) {
  if (key_light.kernel.z < 0.5) return 1.0;
  vec3 offset = world + normal * key_light.kernel.x;
  vec4 clip = key_light.view_projection * vec4(offset, 1.0);
  vec3 ndc = clip.xyz / clip.w;
  vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
  bool inside = uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && ndc.z >= 0.0 && ndc.z <= 1.0;
  if (!inside) return 1.0;
  float slope = 1.0 + SLOPE_BIAS * (1.0 - clamp(n_dot_l, 0.0, 1.0));
  float reference = ndc.z - key_light.direction.w * slope;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      vec2 at = uv + vec2(float(x), float(y)) * key_light.kernel.y;
      sum += textureLod(sampler2DShadow(shadow_map, shadow_sampler), vec3(at, reference), 0.0);
    }
  }
  return sum / 9.0;
}
