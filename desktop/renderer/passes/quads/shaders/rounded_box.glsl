// Signed distance to a rounded rectangle centred on the origin, negative
// inside; the corner radius is picked by quadrant, clockwise from top left.
float corner_radius(vec2 p, vec4 radii) {
  if (p.y <= 0.0) return p.x <= 0.0 ? radii.x : radii.y;
  return p.x <= 0.0 ? radii.w : radii.z;
}

float rounded_box(vec2 p, vec2 half_size, vec4 radii) {
  float r = min(corner_radius(p, radii), min(half_size.x, half_size.y));
  vec2 q = abs(p) - (half_size - r);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}
