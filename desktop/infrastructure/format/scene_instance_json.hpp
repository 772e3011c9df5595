#pragma once
// The scene-instance payload in the document's JSON form: the main scene,
// size, interaction, auto-rotation (null when none), background and quality,
// always written; "strokes", "cornerRadius" and "overrides" only when they
// differ from what the reader supplies for an absent member (no strokes,
// square corners, no overrides).

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/scene_instance.hpp"

namespace florn::infrastructure::format {

void scene_instance_members_to_json(const domain::SceneInstance& instance, json::Value::Object& object);
// "struct SceneInstance": scene, size, interaction, background and quality
// required, checked in that order.
const json::Record<domain::SceneInstance>& scene_instance_reader();

}  // namespace florn::infrastructure::format
