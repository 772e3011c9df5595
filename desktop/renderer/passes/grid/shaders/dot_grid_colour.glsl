// The canvas colour with a lattice of dots anchored in scene space at the
// pixel whose centre is `p`; each dot keeps its size on screen and the
// lattice fades out as it crowds together. Needs the grid block.
vec3 dot_grid_colour(vec2 p) {
  const float spacing = max(grid.size, 0.001);
  const vec2 scene = (p - grid.resolution * 0.5) / grid.zoom + grid.center;
  const vec2 nearest = spacing * roundEven(scene / spacing);
  const float pixels = length(scene - nearest) * grid.zoom;
  const float coverage = 1.0 - smoothstep(grid.dot_value - 0.6, grid.dot_value + 0.6, pixels);
  const float fade = smoothstep(4.0, 14.0, spacing * grid.zoom);
  return mix(grid.background.rgb, grid.dot_color.rgb, coverage * fade);
}
