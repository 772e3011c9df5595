#pragma once
// The frame payload in the document's JSON form: its members as the
// payload writer puts them (after "type"), and its record reader, which the
// payload union of node_data_json.cpp calls for "type": "frame". Also the
// scroll start record ("top", or "layer" with its node).

#include <vector>

#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/scene/frame.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::infrastructure::format {

// Adds the frame's members, each under its omission rule.
void frame_members_to_json(const domain::Frame& frame, json::Value::Object& object);

// "struct variant"-less record "Frame": size, fill, cornerRadius and
// clipsContent required; the rest defaulted or optional.
const json::Record<domain::Frame>& frame_reader();
const json::Union<domain::ScrollStart::Kind>& scroll_start_reader();

}  // namespace florn::infrastructure::format
