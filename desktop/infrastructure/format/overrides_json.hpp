#pragma once
// A scene instance's override table in the document's JSON form: the
// member "overrides", one entry per (path, property) in table order, each
// {"node": id} or {"path": [ids]} beside the value tagged by "type"
// ("text", "fill", "visible", "opacity", "cornerRadius"). A fill of enabled
// solid paints is written as "colors", any other as "paints".

#include <vector>

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/scene/overrides.hpp"

namespace florn::infrastructure::format {

// One entry object per override, in table order; [] for none.
json::Value overrides_to_json_value(const domain::Overrides& overrides);

// Reads every entry first, then addresses them in order: a "path" must name
// one or two nodes ("an override path names no node, or more of them than
// one may name"), else "node" names the one node ("an override addresses
// neither a node nor a path"); a (path, property) met twice is refused
// with "two overrides address the same node and property".
json::Read<domain::Overrides> read_overrides(json::Source& in);

}  // namespace florn::infrastructure::format
