#pragma once
// The environment payload in the document's JSON form: "hdri" (an asset id,
// written null when there is none), "intensity", "rotation" and
// "background", always written. On reading, an absent or null "hdri" is
// none and the other three are required.

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/environment.hpp"

namespace florn::infrastructure::format {

void environment_members_to_json(const domain::Environment& environment, json::Value::Object& object);
// "struct Environment"; the background's tag may also be its index.
const json::Record<domain::Environment>& environment_reader();

}  // namespace florn::infrastructure::format
