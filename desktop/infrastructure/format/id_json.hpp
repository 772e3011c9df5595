#pragma once
// Identifiers in the document's JSON form: written as the 36-character
// hyphenated lower-case text, read from any of the four UUID text forms
// ("a formatted UUID string"; a string that is no UUID gives "UUID parsing
// failed: " and the parser's reason).

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "domain/scene/ids.hpp"

namespace florn::infrastructure::format {

template <domain::Identity Id>
json::Value id_value(const Id& id) {
  return json::Value::string(id.to_string());
}

json::Read<domain::NodeId> read_node_id(json::Source& in);
json::Read<domain::SceneId> read_scene_id(json::Source& in);
json::Read<domain::StyleId> read_style_id(json::Source& in);
json::Read<domain::DocumentId> read_document_id(json::Source& in);

}  // namespace florn::infrastructure::format
