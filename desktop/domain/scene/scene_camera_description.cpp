/*
 * Writes a camera as one record named after its kind, with vectors as nested tuples.
 * `debug_description` runs `describe` on a fresh `Description` in the requested layout and takes
 * the text out; `describe` alone appends to a description the caller already has.
 */
#include "domain/scene/scene_camera_description.hpp"

namespace florn::domain {

namespace {

void describe_vec2(base::Description& out, base::Vec2 v) { out.tuple("Vec2").f32(v.x).f32(v.y).end(); }
void describe_vec3(base::Description& out, base::Vec3 v) { out.tuple("Vec3").f32(v.x).f32(v.y).f32(v.z).end(); }

}  // namespace

void describe(base::Description& out, const SceneCamera& camera) {
  if (const auto* o = std::get_if<SceneCamera::Orthographic>(&camera.kind)) {
    out.record("Orthographic").field("center");
    describe_vec2(out, o->center);
    out.field("zoom").f32(o->zoom).end();
    return;
  }
  // With two kinds in the variant, a camera that is not orthographic must be perspective.
  const auto& p = std::get<SceneCamera::Perspective>(camera.kind);
  out.record("Perspective").field("position");
  describe_vec3(out, p.position);
  out.field("target");
  describe_vec3(out, p.target);
  out.field("field_of_view_y").f32(p.field_of_view_y).field("near").f32(p.near).field("far").f32(p.far).end();
}

std::string debug_description(const SceneCamera& camera, base::DescriptionLayout layout) {
  base::Description out(layout);
  describe(out, camera);
  return out.take();
}

}  // namespace florn::domain
