#pragma once
// The scene object in the document's JSON form with its camera, prototype
// device and background records: the writer (the device only when it is
// not the default device) and the reader of a scene record from the
// document value.

#include <vector>

#include "base/error/error.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "base/json/value_names.hpp"
#include "domain/scene/background.hpp"
#include "domain/scene/scene.hpp"
#include "infrastructure/format/document_write_error.hpp"

namespace florn::infrastructure::format {

// The whole scene object; fails only through its node records.
[[nodiscard]] base::Result<json::Value, DocumentWriteError> scene_to_json_value(const domain::Scene& scene);
json::Value scene_camera_to_json_value(const domain::SceneCamera& camera);
// All six members.
json::Value prototype_device_to_json_value(const domain::PrototypeDevice& device);
json::Value background_to_json_value(const domain::Background& background);

// "struct Scene", read from the document value.
json::Read<domain::Scene> read_scene(json::Source& in);
// "twoD" or "threeD", or a one-member object naming one with null.
const json::Names<domain::SceneKind>& scene_kind_reader();
const json::Union<domain::SceneCamera::Kind>& scene_camera_reader();
// "struct PrototypeDevice": unknown members refused, absent ones defaulted.
// With `index_names`, buffered content may also give "orientation", "show"
// and "statusBar" as the value's index (a control line's device edit).
const json::Record<domain::PrototypeDevice>& prototype_device_reader(bool index_names = false);
// A background ("internally tagged enum Background"). Inside a payload
// the tag may also be an index; as the device's background it may not.
json::Read<domain::Background> read_background(json::Source& in, bool index_tags);
// The members of the "color" variant, after its tag was read.
const json::Record<domain::Background::Color>& background_color_reader();

}  // namespace florn::infrastructure::format
