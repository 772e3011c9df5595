/*
 * Converts a node's payload to and from JSON by picking the kind from its "type". On writing, the
 * position of the held alternative selects the wire name and a visitor lets the kind's own writer
 * append the members. On reading, a known name sends the payload through the union of known kinds,
 * and another name keeps the whole object as an `UnknownNode`. The name table, the visitor and the
 * union must agree on the kinds, so a new kind has to be added to all three.
 */
#include "infrastructure/format/node_data_json.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/tree_source.hpp"
#include "infrastructure/format/camera_json.hpp"
#include "infrastructure/format/environment_json.hpp"
#include "infrastructure/format/frame_json.hpp"
#include "infrastructure/format/image_json.hpp"
#include "infrastructure/format/light_json.hpp"
#include "infrastructure/format/mesh_json.hpp"
#include "infrastructure/format/note_json.hpp"
#include "infrastructure/format/path_json.hpp"
#include "infrastructure/format/scene_instance_json.hpp"
#include "infrastructure/format/text_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::NodeData;
using json::Value;

// The wire names in `NodeData::Kind` order after `UnknownNode`.
constexpr std::array<std::string_view, 11> kKindNames{"group", "frame",  "text",        "note",
                                                      "path",  "image",  "mesh",        "light",
                                                      "camera", "environment", "sceneInstance"};

// Compares exactly, case included: "Mesh" is not a known name and would be kept as an unknown
// node.
bool is_known_kind(std::string_view name) {
  for (std::string_view known : kKindNames) {
    if (known == name) return true;
  }
  return false;
}

// Writes the members of a known kind after its "type". A kind without a
// writer yet refuses, so that a save never drops what it cannot write.
struct PayloadWriter {
  // A reference, so the const call operators can still append to the caller's object, which must
  // outlive the visitor.
  Value::Object& object;

  // Present because `std::visit` needs an overload for this alternative too.
  // `node_data_to_json_value` returns before visiting an unknown node; reaching this line would be
  // undefined behaviour.
  base::Result<void, DocumentWriteError> operator()(const domain::UnknownNode&) const { std::unreachable(); }
  // A group has no members of its own, so its payload is just {"type":"group"}.
  base::Result<void, DocumentWriteError> operator()(const domain::Group&) const { return {}; }
  base::Result<void, DocumentWriteError> operator()(const domain::Frame& frame) const {
    frame_members_to_json(frame, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Text& text) const {
    text_members_to_json(text, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Note& note) const {
    note_members_to_json(note, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Path& path) const {
    path_members_to_json(path, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Image& image) const {
    image_members_to_json(image, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Mesh& mesh) const {
    mesh_members_to_json(mesh, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Light& light) const {
    light_members_to_json(light, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Camera& camera) const {
    camera_members_to_json(camera, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::Environment& environment) const {
    environment_members_to_json(environment, object);
    return {};
  }
  base::Result<void, DocumentWriteError> operator()(const domain::SceneInstance& instance) const {
    scene_instance_members_to_json(instance, object);
    return {};
  }
};

base::Result<Value, DocumentWriteError> unknown_to_json_value(const domain::UnknownNode& unknown) {
  // Only an object has room for the "type" member that is set below.
  if (unknown.payload.kind() != Value::Kind::Object) {
    return std::unexpected(DocumentWriteError{DocumentWriteError::Kind::UnknownPayloadNotObject});
  }
  Value out = unknown.payload;
  // The kept kind name replaces a kept member named "type".
  out.set("type", Value::string(unknown.type_name));
  return out;
}

}  // namespace

base::Result<json::Value, DocumentWriteError> node_data_to_json_value(const domain::NodeData& data) {
  // Has to come before the index is computed: `UnknownNode` is alternative 0, and 0 - 1 would wrap
  // round to a huge unsigned value.
  if (const auto* unknown = data.get_if<domain::UnknownNode>()) return unknown_to_json_value(*unknown);
  // Shifts past `UnknownNode` to line up with the names: `Group` is alternative 1 and takes name
  // 0, `Mesh` is alternative 7 and takes name 6. Reordering the variant without the table would
  // save nodes under the wrong name.
  const std::size_t index = data.kind.index() - 1;
  Value::Object object;
  object.push_back({"type", Value::string(std::string(kKindNames[index]))});
  FLORN_TRY_VOID(std::visit(PayloadWriter{object}, data.kind));
  return Value::object(std::move(object));
}

// The names repeat those in `kKindNames`, which decides whether this union is consulted at all. A
// name listed only here would be kept as unknown, and one listed only there would fail to read.
const json::Union<domain::NodeData::Kind>& known_node_data_reader() {
  using Kind = NodeData::Kind;
  static const json::Union<Kind> reader{
      "KnownNodeData",
      {
          json::unit_variant<Kind>("group", Kind{domain::Group{}}),
          json::variant<Kind>("frame", frame_reader()),
          json::variant<Kind>("text", text_reader()),
          json::variant_with<Kind>("note", &read_note),
          json::variant_with<Kind>("path", &read_path),
          json::variant<Kind>("image", image_reader()),
          json::variant<Kind>("mesh", mesh_reader()),
          json::variant<Kind>("light", light_reader()),
          json::variant<Kind>("camera", camera_reader()),
          json::variant<Kind>("environment", environment_reader()),
          json::variant<Kind>("sceneInstance", scene_instance_reader()),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  return reader;
}

json::Read<domain::NodeData> read_node_data(json::Source& in) {
  // Tree and buffered inputs are read in place; text is taken whole first.
  Value taken;
  // In-memory input is read through a pointer, but `skip` must still move the source past the
  // value, or the caller would meet it again. For text, `payload` points at `taken`, which is why
  // that is declared outside the branch.
  const Value* payload = in.in_memory();
  if (payload == nullptr) {
    auto value = in.value();
    if (!value) return std::unexpected(std::move(value).error());
    taken = std::move(*value);
    payload = &taken;
  } else if (auto skipped = in.skip(); !skipped) {
    return std::unexpected(std::move(skipped).error());
  }
  // A payload that is no object, has no "type" or has one such as 5 ends in the same error. It is
  // not kept as unknown, since there is no kind name to keep.
  const Value* type = payload->kind() == Value::Kind::Object ? payload->find("type") : nullptr;
  if (type == nullptr || type->kind() != Value::Kind::String) {
    return std::unexpected(in.locate(json::Error::custom("node data requires a string type")));
  }
  if (is_known_kind(type->as_string())) {
    // A known kind is read as buffered content, and never falls back to an
    // unknown one.
    json::TreeSource content = json::TreeSource::of(*payload, json::Origin::Buffered, json::NullWord::Null);
    auto kind = known_node_data_reader()(content);
    // The error arose in the separate `content` source, so it is given its place in the outer
    // input here.
    if (!kind) return std::unexpected(in.locate(std::move(kind).error()));
    return NodeData{std::move(*kind)};
  }
  // The name and the payload are copied first, so removing "type" from the copy leaves the input
  // untouched. For {"type": "widget", "a": 1} the node holds the name "widget" and the payload
  // {"a": 1}, and the writer joins the two again.
  domain::UnknownNode unknown{std::string(type->as_string()), *payload};
  unknown.payload.remove("type");
  return NodeData{std::move(unknown)};
}

}  // namespace florn::infrastructure::format
