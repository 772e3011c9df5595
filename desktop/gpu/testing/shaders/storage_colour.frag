#version 450
// The colour comes from a read-only storage buffer.
layout(set = 0, binding = 0) readonly buffer Paint { vec4 colour; } paint;
layout(location = 0) out vec4 out_colour;

void main() { out_colour = paint.colour; }
