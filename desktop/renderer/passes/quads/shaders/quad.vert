#version 450
// Rounded-rectangle quads: one instance a rectangle, a ten-vertex strip
// expanded here from the instance's world affine and size. A filled quad
// is its rectangle, the first four vertices, the rest folded onto the
// fourth. A stroked quad with room inside its ring is the ring's band only:
// outer and inner corners in turn around it, the middle, where the ring
// covers nothing, left out. A draw of four vertices per instance gets the
// whole rectangle of a quad without a stroke.

layout(set = 0, binding = 0) uniform Camera {
  vec2 resolution;
  vec2 center;
  float zoom;
  float padding;
} camera;

layout(location = 0) in vec4 axes;
layout(location = 1) in vec4 place;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 radius;
layout(location = 4) in float softness;
layout(location = 5) in float stroke_width;
layout(location = 6) in uvec2 paint;

layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_offset;
layout(location = 2) out vec2 v_half;
layout(location = 3) out vec4 v_radius;
layout(location = 4) out float v_softness;
layout(location = 5) out float v_stroke;
layout(location = 6) flat out uvec2 v_paint;
layout(location = 7) out float v_ppu;

// How far the hole of a ring lies inside each edge, in local units; none
// (0) without a stroke or when the ring leaves no room. Past it the ring's
// coverage (quad_coverage.glsl) is zero by half its edge falloff, and one
// more pixel keeps every sample of a pixel whose centre has coverage.
vec2 ring_hole_inset(vec2 size) {
  if (!(stroke_width > 0.0)) return vec2(0.0);
  vec2 half_size = size * 0.5;
  vec2 shape_half = max(half_size - softness * 0.5, vec2(0.0));
  vec2 inner_half = max(shape_half - stroke_width, vec2(0.0));
  vec4 inner_radii = max(radius - stroke_width, vec4(0.0));
  float inner_radius = max(max(inner_radii.x, inner_radii.y), max(inner_radii.z, inner_radii.w));
  float ppu = max(length(axes.xy) * camera.zoom, 0.0001);
  float falloff = max(softness * ppu, 1.0);
  // The least stretch of the affine: one screen pixel is at most this many
  // local units in any direction.
  float frobenius = dot(axes.xy, axes.xy) + dot(axes.zw, axes.zw);
  float det = abs(axes.x * axes.w - axes.y * axes.z);
  float least = sqrt(max(0.5 * (frobenius - sqrt(max(frobenius * frobenius - 4.0 * det * det, 0.0))), 0.0));
  float pixel = 1.0 / max(least * camera.zoom, 0.0001);
  vec2 hole_half = inner_half - inner_radius - falloff * 0.5 / ppu - pixel;
  if (!(hole_half.x > 0.0 && hole_half.y > 0.0)) return vec2(0.0);
  return half_size - hole_half;
}

void main() {
  int i = gl_VertexIndex;
  vec2 size = place.zw;
  vec2 inset = ring_hole_inset(size);
  vec2 local;
  if (inset.x > 0.0) {
    // Around the band clockwise from the top left, back to it.
    int k = (i >> 1) & 3;
    vec2 corner = vec2(k == 1 || k == 2 ? 1.0 : 0.0, k >= 2 ? 1.0 : 0.0);
    local = (i & 1) == 0 ? corner * size : inset + corner * (size - 2.0 * inset);
  } else {
    int j = min(i, 3);
    local = vec2(float(j & 1), float((j >> 1) & 1)) * size;
  }
  vec2 scene = mat2(axes.xy, axes.zw) * local + place.xy;
  vec2 screen = (scene - camera.center) * camera.zoom + camera.resolution * 0.5;
  gl_Position = vec4(screen.x / camera.resolution.x * 2.0 - 1.0, 1.0 - screen.y / camera.resolution.y * 2.0, 0.0, 1.0);
  v_color = color;
  v_offset = local - size * 0.5;
  v_half = size * 0.5;
  v_radius = radius;
  v_softness = softness;
  v_stroke = stroke_width;
  v_paint = paint;
  v_ppu = length(axes.xy) * camera.zoom;
}
