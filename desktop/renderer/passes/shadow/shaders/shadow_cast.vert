#version 450
#extension GL_GOOGLE_include_directive : require
// Casters into the shadow map: world positions through the light's projection.
#include "key_light.glsl"

layout(set = 0, binding = 0) uniform KeyLight { Light light; };

layout(location = 0) in vec3 position;

void main() { gl_Position = light.view_projection * vec4(position, 1.0); }
