#pragma once
// Strokes in the document's JSON form: the stroke record (a plain record,
// "struct Stroke") with its writer, which leaves out the members at their
// defaults except "alignment", and its reader, which gives absent members
// those defaults.

#include <span>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::infrastructure::format {

json::Value stroke_to_json_value(const domain::Stroke& stroke);
// Sets "strokes" on `object` (one stroke object per stroke, in order); the
// payload writers call it only for a non-empty list.
void strokes_member_to_json(json::Value::Object& object, std::span<const domain::Stroke> strokes);

const json::Record<domain::Stroke>& stroke_reader();
// An array of strokes ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::Stroke>> read_strokes(json::Source& in);

}  // namespace florn::infrastructure::format
