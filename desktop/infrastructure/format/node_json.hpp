#pragma once
// The node record in the document's JSON form and a scene's "nodes" object
// of them: the writer puts every member under its omission rule, the
// reader (from the document value) gives absent members their defaults.
// Members with records of their own are written and read by their files
// (node_data_json, effect_json, layout_json, prototype_json).

#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/ordered_nodes.hpp"
#include "domain/scene/scene_nodes.hpp"
#include "infrastructure/format/document_write_error.hpp"

namespace florn::infrastructure::format {

// One node record; fails only through its payload.
[[nodiscard]] base::Result<json::Value, DocumentWriteError> node_to_json_value(const domain::Node& node);
// Puts `name` on `object`: one member per node, named by its id text. A
// container whose indexes disagree fails before any record is built; on
// failure nothing is put.
[[nodiscard]] base::Result<void, DocumentWriteError> nodes_member_to_json(json::Value::Object& object,
                                                                          std::string name,
                                                                          const domain::OrderedNodes& nodes);

// "struct Node", read from the document value.
const json::Record<domain::Node>& node_reader();
// A scene's "nodes": an object from node id texts to records ("a map from
// unique node identifiers to nodes"); two names spelling one id give
// "duplicate node identifier {}".
json::Read<domain::OrderedNodes> read_nodes(json::Source& in);

}  // namespace florn::infrastructure::format
