// Paint evaluation shared by the quad and path shaders: gradients and mesh
// gradients read from the paint parameter arena at set 0, binding 1.
// Include after declaring nothing else at that binding. Stops and mesh
// points arrive in linear light and are interpolated there; the result is
// encoded, like every other colour a 2D target takes.
//
// The mesh-gradient loops stay loops: unrolled, the Newton search alone
// grows every quad and path shader by a few thousand instructions, and a
// software driver spends most of a first frame compiling them.

layout(set = 0, binding = 1, std430) readonly buffer PaintParams {
  vec4 paint_params[];
};

#include "srgb.glsl"

const uint PAINT_SOLID = 0u;
const uint PAINT_GRADIENT = 1u;
const uint PAINT_IMAGE = 2u;
const uint PAINT_MESH = 3u;
const float GRADIENT_LINEAR = 0.0;
const float GRADIENT_RADIAL = 1.0;
const float GRADIENT_ANGULAR = 2.0;
const float TAU = 6.2831853;

float gradient_position(uint o, vec2 uv) {
  vec4 place = paint_params[o];
  vec4 info = paint_params[o + 1u];
  vec2 n = uv - place.xy;
  float c = cos(info.x);
  float s = sin(info.x);
  vec2 local = vec2(c * n.x + s * n.y, -s * n.x + c * n.y);
  if (info.y == GRADIENT_RADIAL) {
    return length(local / max(place.zw * 0.5, vec2(0.000001)));
  }
  if (info.y == GRADIENT_ANGULAR) {
    return fract(atan(local.x, -local.y) / TAU + 1.0);
  }
  float l = abs(place.w) > 0.000001 ? place.w : 0.000001;
  return 0.5 + local.y / l;
}

vec4 gradient_color(uint o, float t) {
  int n = int(paint_params[o + 1u].z);
  if (n == 0) return vec4(0.0);
  if (t <= paint_params[o + 3u].x) return paint_params[o + 2u];
  for (int i = 1; i < n; ++i) {
    uint at = o + 2u + 2u * uint(i);
    float position = paint_params[at + 1u].x;
    if (t <= position) {
      float previous = paint_params[at - 1u].x;
      float span = position - previous;
      float f = span <= 0.0 ? 1.0 : (t - previous) / span;
      return mix(paint_params[at - 2u], paint_params[at], f);
    }
  }
  return paint_params[o + 2u * uint(n)];
}

vec4 mesh_weights(float s) {
  float s2 = s * s;
  float s3 = s2 * s;
  return vec4(-0.5 * s + s2 - 0.5 * s3, 1.0 - 2.5 * s2 + 1.5 * s3, 0.5 * s + 2.0 * s2 - 1.5 * s3,
              -0.5 * s2 + 0.5 * s3);
}

// The patch at parameter a: positions (which = 1) or colours (which = 2).
vec4 mesh_value(uint o, vec2 a, uint which) {
  ivec2 grid = ivec2(int(paint_params[o].x), int(paint_params[o].y));
  vec2 scaled = clamp(a, 0.0, 1.0) * vec2(grid - 1);
  ivec2 cell = min(ivec2(floor(scaled)), grid - 2);
  vec2 t = scaled - vec2(cell);
  vec4 wx = mesh_weights(t.x);
  vec4 wy = mesh_weights(t.y);
  vec4 sum = vec4(0.0);
  [[dont_unroll]] for (int dy = -1; dy <= 2; ++dy) {
    [[dont_unroll]] for (int dx = -1; dx <= 2; ++dx) {
      ivec2 p = clamp(cell + ivec2(dx, dy), ivec2(0), grid - 1);
      uint k = uint(p.y * grid.x + p.x);
      sum += paint_params[o + which + 2u * k] * wx[dx + 1] * wy[dy + 1];
    }
  }
  return sum;
}

vec4 mesh_color(uint o, vec2 uv) {
  vec2 a = clamp(uv, 0.0, 1.0);
  [[dont_unroll]] for (int step = 0; step < 12; ++step) {
    vec2 p = mesh_value(o, a, 1u).xy;
    vec2 lo = max(a - 0.001, vec2(0.0));
    vec2 hi = min(a + 0.001, vec2(1.0));
    vec2 dx = (mesh_value(o, vec2(hi.x, a.y), 1u).xy - mesh_value(o, vec2(lo.x, a.y), 1u).xy) / (hi.x - lo.x);
    vec2 dy = (mesh_value(o, vec2(a.x, hi.y), 1u).xy - mesh_value(o, vec2(a.x, lo.y), 1u).xy) / (hi.y - lo.y);
    float det = dx.x * dy.y - dx.y * dy.x;
    if (abs(det) < 0.000001) break;
    vec2 e = p - uv;
    a = clamp(a - vec2(dy.y * e.x - dy.x * e.y, dx.x * e.y - dx.y * e.x) / det, 0.0, 1.0);
  }
  return clamp(mesh_value(o, a, 2u), 0.0, 1.0);
}

// The paint at box coordinate uv times the instance or vertex colour;
// solid paints (and anything this does not evaluate) give the colour alone.
vec4 encoded(vec4 linear) { return vec4(encode_srgb(clamp(linear.rgb, 0.0, 1.0)), linear.a); }

vec4 paint_color(uvec2 paint, vec2 uv, vec4 color) {
  if (paint.x == PAINT_MESH) return encoded(mesh_color(paint.y, uv)) * color;
  if (paint.x == PAINT_GRADIENT) {
    return encoded(gradient_color(paint.y, clamp(gradient_position(paint.y, uv), 0.0, 1.0))) * color;
  }
  return color;
}
