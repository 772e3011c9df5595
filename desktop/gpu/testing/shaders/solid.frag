#version 450
// A colour from a uniform buffer.
layout(set = 0, binding = 0) uniform Solid { vec4 colour; } solid;
layout(location = 0) out vec4 out_colour;

void main() { out_colour = solid.colour; }
