#pragma once
// A path's parametric shape in the document's JSON form: an object tagged
// by "kind" ("ellipse", "polygon", "star", "line") holding every parameter
// of its variant. Ellipse, polygon and star refuse members they do not
// have; absent parameters take the shape defaults (a star's ratio 0.382).
// Start with `shape_to_json_value` and `read_shape`.

#include "base/json/source.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/geometry/shape.hpp"

namespace florn::infrastructure::format {

// {"kind": name, parameters...}; no parameter is ever left out.
json::Value shape_to_json_value(const domain::Shape& shape);

// "internally tagged enum Shape"; from buffered content the tag may also
// be the variant's index (0 to 3).
const json::Union<domain::Shape::Kind>& shape_kind_reader();
json::Read<domain::Shape> read_shape(json::Source& in);

}  // namespace florn::infrastructure::format
