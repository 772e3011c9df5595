#pragma once
// The camera payload in the document's JSON form: "fieldOfViewY", "near"
// and "far", always written and all required. The scene's own view camera
// is another record (scene_json.hpp).

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/camera.hpp"

namespace florn::infrastructure::format {

void camera_members_to_json(const domain::Camera& camera, json::Value::Object& object);
// "struct Camera".
const json::Record<domain::Camera>& camera_reader();

}  // namespace florn::infrastructure::format
