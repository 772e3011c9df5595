#pragma once
// Path geometry and the path payload in the document's JSON form: segments
// (tagged by "type": "line", "quadratic", "cubic"), subpaths (a plain
// record of start, segments and closed) and the path payload's members as
// the payload writer puts them (after "type"), with their readers. The
// payload union of node_data_json.cpp calls `read_path` for
// "type": "path". Shapes are in shape_json.hpp.

#include <span>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/source.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/segment.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::infrastructure::format {

// Every point written, each coordinate by the f32 rule (null when not
// finite); nothing is left out.
json::Value segment_to_json_value(const domain::Segment& segment);
json::Value subpath_to_json_value(const domain::Subpath& subpath);
// One subpath object per subpath, in order; [] for none.
json::Value subpaths_to_json_value(std::span<const domain::Subpath> subpaths);
// Adds the path's members: "subpaths" and "fill" always, the others only
// when they differ from what an absent member reads as.
void path_members_to_json(const domain::Path& path, json::Value::Object& object);

// "internally tagged enum Segment"; every member of a variant required.
const json::Union<domain::Segment::Kind>& segment_kind_reader();
json::Read<domain::Segment> read_segment(json::Source& in);
// "struct Subpath": start, segments and closed, all required.
const json::Record<domain::Subpath>& subpath_reader();
// An array of subpaths ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::Subpath>> read_subpaths(json::Source& in);
// The payload record "Path": subpaths and fill required, absent "nonzero"
// is the even-odd rule.
json::Read<domain::Path> read_path(json::Source& in);

}  // namespace florn::infrastructure::format
