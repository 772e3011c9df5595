#pragma once
// The light payload in the document's JSON form: the light kind
// ("directional", "point" with its range, "spot" with its range and
// "cone_angle", tagged by "type"), colour, intensity and shadows. Every
// member is always written and always required.

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/light.hpp"

namespace florn::infrastructure::format {

// Adds "kind", "color", "intensity" and "castsShadows" after "type".
void light_members_to_json(const domain::Light& light, json::Value::Object& object);

// "struct Light"; the kind's tag may also be its index.
const json::Record<domain::Light>& light_reader();
json::Read<domain::LightKind> read_light_kind(json::Source& in);

}  // namespace florn::infrastructure::format
