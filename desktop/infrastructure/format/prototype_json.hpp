#pragma once
// A node's prototype behaviour in the document's JSON form: its
// interactions (trigger, action, transition) and its scroll position
// ("scrollWithParent", "fixed" or "sticky"). The node record writer puts
// each only when it differs from the default; the readers give absent
// members their defaults.

#include <span>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::infrastructure::format {

json::Value interaction_to_json_value(const domain::Interaction& interaction);
// Puts "interactions" when there is at least one.
void interactions_member_to_json(json::Value::Object& object,
                                 std::span<const domain::Interaction> interactions);
// Puts "scrollPosition" unless it is scroll-with-parent.
void scroll_position_member_to_json(json::Value::Object& object, const domain::ScrollPosition& position);

const json::Record<domain::Interaction>& interaction_reader();
// An array of interactions ("a sequence").
json::Read<std::vector<domain::Interaction>> read_interactions(json::Source& in);
// A sticky offset outside 0..=10000 (or not finite) is refused with
// "scroll_position.offset must be finite and in 0..=10000".
json::Read<domain::ScrollPosition> read_scroll_position(json::Source& in);

}  // namespace florn::infrastructure::format
