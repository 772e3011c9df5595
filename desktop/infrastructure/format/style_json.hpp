#pragma once
// Style values and the style table in the document's JSON form. A value is
// written in its stored form (`StyleValueWire`), tagged by "kind": "color"
// with "colors" (enabled solid paints only) or "paints", "text" with the
// text style, "effect" with the effect list. In the table the value's
// members stand flat beside the entry's "id" and "name"; in a theme style
// they are nested under "value" (theme_json.hpp).

#include <vector>

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/scene/style.hpp"

namespace florn::infrastructure::format {

// Adds "kind" and the kind's members to `object`.
void style_value_to_json_members(const domain::StyleValue& value, json::Value::Object& object);
// One entry per style in ascending id order; [] for an empty table.
json::Value styles_to_json_value(const domain::Styles& styles);

// A style value read straight from the document value (a theme style's
// "value"): an object carrying "kind", or an array of the kind and the
// kind's members; the kind must be a name.
json::Read<domain::StyleValue> read_style_value(json::Source& in);

// The document's "styles": every entry is read before any is put in the
// table, so an unreadable entry is reported before a repeated id ("two
// styles share one identifier"). A table entry's "kind" may also be the
// kind's index.
json::Read<domain::Styles> read_styles(json::Source& in);

}  // namespace florn::infrastructure::format
