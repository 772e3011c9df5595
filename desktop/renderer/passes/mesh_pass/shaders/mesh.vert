#version 450
#extension GL_GOOGLE_include_directive : require
// Meshes arrive baked into world space: only the camera is applied.
#include "mesh_scene.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 material;
layout(location = 4) in vec2 uv;

layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec4 v_color;
layout(location = 2) out vec2 v_material;
layout(location = 3) out vec2 v_uv;
layout(location = 4) out vec3 v_world;

void main() {
  gl_Position = scene.view_projection * vec4(position, 1.0);
  v_normal = normal;
  v_color = color;
  v_material = material;
  v_uv = uv;
  v_world = position;
}
