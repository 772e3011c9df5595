/*
 * Writes a camera's three floats into an object the caller has already begun, and reads them back
 * through a record that requires all three.
 */
#include "infrastructure/format/camera_json.hpp"

#include "base/json/readers.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

void camera_members_to_json(const domain::Camera& camera, json::Value::Object& object) {
  object.push_back({"fieldOfViewY", f32_value(camera.field_of_view_y)});
  object.push_back({"near", f32_value(camera.near)});
  object.push_back({"far", f32_value(camera.far)});
}

const json::Record<domain::Camera>& camera_reader() {
  using domain::Camera;
  // Built on the first call and shared by reference afterwards. The names here must match those
  // pushed by the writer, or written cameras no longer read back.
  static const json::Record<Camera> record{"Camera",
                                           {json::required("fieldOfViewY", &Camera::field_of_view_y),
                                            json::required("near", &Camera::near),
                                            json::required("far", &Camera::far)},
                                           kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
