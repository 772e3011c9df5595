#pragma once
// Effects in the document's JSON form: the four variants "dropShadow",
// "innerShadow", "layerBlur" and "backgroundBlur", tagged by "type", every
// member always written and always required. The one union reader serves
// both places an effect list stands: in a node record the tag must be a
// name; in buffered content (an effect style) it may also be an index.

#include <span>
#include <vector>

#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/paint/effect.hpp"

namespace florn::infrastructure::format {

json::Value effect_to_json_value(const domain::Effect& effect);
// Sets "effects" on `object` to one effect object per effect, in order
// ([] for none: the node writer calls it only for a non-empty list).
void effects_member_to_json(json::Value::Object& object, std::span<const domain::Effect> effects);

const json::Union<domain::Effect::Kind>& effect_kind_reader();
// One effect ("internally tagged enum Effect").
json::Read<domain::Effect> read_effect(json::Source& in);
// An array of effects ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::Effect>> read_effects(json::Source& in);

}  // namespace florn::infrastructure::format
