#pragma once
// The text payload in the document's JSON form, with its spans and its
// line height (tagged by "type": "auto", "multiple", "absolute"): the
// payload's members as the payload writer puts them (after "type") and the
// readers, which the payload union of node_data_json.cpp calls for
// "type": "text". The style inside each span is text_style_json.hpp's.

#include <span>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/source.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/scene/text.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::infrastructure::format {

// "text" and "style" always, "colorStyle" only when there is one.
json::Value text_span_to_json_value(const domain::TextSpan& span);
// {"type": "multiple", "factor": f} or {"type": "absolute", "value": v};
// auto is {"type": "auto"}, which the payload writer never puts down.
json::Value line_height_to_json_value(const domain::LineHeight& line_height);
// Adds the text's members: "spans" always, every other one only when it
// differs from what an absent member reads as.
void text_members_to_json(const domain::Text& text, json::Value::Object& object);

// "struct TextSpan": text and style required; colorStyle null or absent is
// none, and the array form may end before it.
const json::Record<domain::TextSpan>& text_span_reader();
// An array of spans ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::TextSpan>> read_text_spans(json::Source& in);
// "internally tagged enum LineHeight"; null is no way to say auto.
json::Read<domain::LineHeight> read_line_height(json::Source& in);
// The payload record "Text": spans required, the rest defaulted.
const json::Record<domain::Text>& text_reader();

}  // namespace florn::infrastructure::format
