#version 450
// The sum of a colour from set 0 and one from set 1.
layout(set = 0, binding = 0) uniform First { vec4 colour; } first;
layout(set = 1, binding = 0) uniform Second { vec4 colour; } second;
layout(location = 0) out vec4 out_colour;

void main() { out_colour = first.colour + second.colour; }
