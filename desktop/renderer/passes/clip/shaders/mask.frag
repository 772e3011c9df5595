#version 450
// Stencil only: the colour is never written.
layout(location = 0) out vec4 out_color;

void main() { out_color = vec4(1.0); }
