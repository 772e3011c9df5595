/*
 * Reads the four identifier types through one template that parses a UUID and wraps it in the
 * requested type.
 */
#include "infrastructure/format/id_json.hpp"

#include "base/json/readers.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::infrastructure::format {

namespace {

template <domain::Identity Id>
json::Read<Id> read_id(json::Source& in) {
  auto uuid = json::read_uuid(in);
  if (!uuid) return std::unexpected(std::move(uuid).error());
  return Id::from_uuid(*uuid);
}

}  // namespace

// Plain functions give each type an address to pass as a field reader, as the frame's scroll start
// does with &read_node_id.
json::Read<domain::NodeId> read_node_id(json::Source& in) { return read_id<domain::NodeId>(in); }
json::Read<domain::SceneId> read_scene_id(json::Source& in) { return read_id<domain::SceneId>(in); }
json::Read<domain::StyleId> read_style_id(json::Source& in) { return read_id<domain::StyleId>(in); }
json::Read<domain::DocumentId> read_document_id(json::Source& in) { return read_id<domain::DocumentId>(in); }

}  // namespace florn::infrastructure::format
