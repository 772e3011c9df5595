#pragma once
// The image payload in the document's JSON form: its members as the
// payload writer puts them (after "type") and its record reader, which the
// payload union of node_data_json.cpp calls for "type": "image". The asset
// and the source name are checked as they are read.

#include <vector>

#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/image.hpp"

namespace florn::infrastructure::format {

// "asset" and "size" always; "sourceName", "strokes" and "cornerRadius"
// only when there is something to say.
void image_members_to_json(const domain::Image& image, json::Value::Object& object);

// The payload record "Image": asset and size required.
const json::Record<domain::Image>& image_reader();

}  // namespace florn::infrastructure::format
