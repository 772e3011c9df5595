#pragma once
// Layout records in the document's JSON form: a frame's auto layout and its
// padding, the corner radii of frames, images and scene instances, and a
// node's sizing and constraints. Auto layout, padding and corner radii are
// read inside payloads (the tagged-record context); sizing and constraints
// straight from the node record.

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/layout_settings.hpp"

namespace florn::infrastructure::format {

// Only the members that differ from their defaults; {} for the default.
json::Value auto_layout_to_json_value(const domain::AutoLayout& layout);
// All four radii, every time.
json::Value corner_radius_to_json_value(const domain::CornerRadius& radius);
// True when all four radii are zero (-0.0 included; NaN is not zero): the
// payloads that may leave "cornerRadius" out ask this.
bool corner_radius_is_zero(const domain::CornerRadius& radius);
// "mode" unless fixed, "min" and "max" when present.
json::Value axis_sizing_to_json_value(const domain::AxisSizing& axis);
// Puts "sizing" with the axes that differ from the default axis; nothing
// when both are at it.
void sizing_member_to_json(json::Value::Object& object, const domain::Sizing& sizing);
// Puts "constraints" with the anchors that are not start; nothing when
// both are.
void constraints_member_to_json(json::Value::Object& object, const domain::Constraints& constraints);

const json::Record<domain::AutoLayout>& auto_layout_reader();
const json::Record<domain::Padding>& padding_reader();
const json::Record<domain::CornerRadius>& corner_radius_reader();
const json::Record<domain::AxisSizing>& axis_sizing_reader();
const json::Record<domain::Sizing>& sizing_reader();
const json::Record<domain::Constraints>& constraints_reader();

}  // namespace florn::infrastructure::format
