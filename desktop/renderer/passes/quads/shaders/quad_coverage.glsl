// The quad's analytic coverage: the rounded box's edge, anti-aliased over
// one pixel or the softness, cut to a ring when the quad is stroked.
// Include after rounded_box.glsl.
float quad_coverage(vec2 offset, vec2 half_size, vec4 radius, float softness, float stroke, float pixels_per_unit) {
  float ppu = max(pixels_per_unit, 0.0001);
  vec2 shape_half = max(half_size - softness * 0.5, vec2(0.0));
  float d = rounded_box(offset, shape_half, radius) * ppu;
  float falloff = max(softness * ppu, 1.0);
  float coverage = 1.0 - smoothstep(-falloff * 0.5, falloff * 0.5, d);
  if (stroke > 0.0) {
    vec2 inner_half = max(shape_half - stroke, vec2(0.0));
    vec4 inner_radii = max(radius - stroke, vec4(0.0));
    float inner = rounded_box(offset, inner_half, inner_radii) * ppu;
    coverage *= smoothstep(-falloff * 0.5, falloff * 0.5, inner);
  }
  return coverage;
}
