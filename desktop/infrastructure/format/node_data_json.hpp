#pragma once
// A node's payload ("data") in the document's JSON form. Known kinds are
// written as {"type": name, members...} and read strictly from a buffered
// copy of the object; a payload whose "type" is no known name is kept as an
// `UnknownNode` and written back unchanged. The eleven kinds dispatch here:
// a kind's own file (frame_json.hpp, ...) supplies its members' writer and
// its record reader.

#include "base/error/error.hpp"
#include "base/json/source.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/scene/node_data.hpp"
#include "infrastructure/format/document_write_error.hpp"

namespace florn::infrastructure::format {

// The payload object; fails only for an unknown payload that is not an
// object.
[[nodiscard]] base::Result<json::Value, DocumentWriteError> node_data_to_json_value(const domain::NodeData& data);

// The union of the eleven known kinds, read from the whole payload object
// ("type" included) as buffered content; never gives an `UnknownNode`.
const json::Union<domain::NodeData::Kind>& known_node_data_reader();

// A node record's "data": an object whose "type" is a string, else "node
// data requires a string type"; a known name goes to
// `known_node_data_reader`, any other becomes an `UnknownNode`.
json::Read<domain::NodeData> read_node_data(json::Source& in);

}  // namespace florn::infrastructure::format
