#include "infrastructure/format/node_data_json.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/tree_source.hpp"
#include "infrastructure/format/frame_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::NodeData;
using json::Value;

// The wire names in `NodeData::Kind` order after `UnknownNode`.
constexpr std::array<std::string_view, 11> kKindNames{"group", "frame",  "text",        "note",
                                                      "path",  "image",  "mesh",        "light",
                                                      "camera", "environment", "sceneInstance"};

bool is_known_kind(std::string_view name) {
  for (std::string_view known : kKindNames) {
    if (known == name) return true;
  }
  return false;
}

// Writes the members of a known kind after its "type". A kind without a
// writer yet refuses, so that a save never drops what it cannot write.
struct PayloadWriter {
  std::vector<Value::Member>& object;

  base::Result<void, DocumentWriteError> operator()(const domain::UnknownNode&) const { std::unreachable(); }
  base::Result<void, DocumentWriteError> operator()(const domain::Group&) const { return {}; }
  base::Result<void, DocumentWriteError> operator()(const domain::Frame& frame) const {
    frame_members_to_json(frame, object);
    return {};
  }
  template <typename Other>
  base::Result<void, DocumentWriteError> operator()(const Other&) const {
    return std::unexpected(DocumentWriteError{DocumentWriteError::Kind::WithoutWriter,
                                              "the " + object.front().value.as_string() + " payload"});
  }
};

base::Result<Value, DocumentWriteError> unknown_to_json_value(const domain::UnknownNode& unknown) {
  if (unknown.payload.kind() != Value::Kind::Object) {
    return std::unexpected(DocumentWriteError{DocumentWriteError::Kind::UnknownPayloadNotObject, {}});
  }
  Value out = unknown.payload;
  // The kept kind name replaces a kept member named "type".
  out.set("type", Value::string(unknown.type_name));
  return out;
}

// A kind whose record has no reader in this build yet refuses its payload
// rather than dropping it.
json::Variant<NodeData::Kind> pending_kind(std::string_view name) {
  return json::variant_with<NodeData::Kind>(name, [name](json::Source&) -> json::Read<NodeData::Kind> {
    return std::unexpected(
        json::Error::custom(std::string("the ") + std::string(name) + " payload cannot be read by this build"));
  });
}

}  // namespace

base::Result<json::Value, DocumentWriteError> node_data_to_json_value(const domain::NodeData& data) {
  if (const auto* unknown = data.get_if<domain::UnknownNode>()) return unknown_to_json_value(*unknown);
  const std::size_t index = data.kind.index() - 1;
  std::vector<Value::Member> object;
  object.push_back({"type", Value::string(std::string(kKindNames[index]))});
  FLORN_TRY_VOID(std::visit(PayloadWriter{object}, data.kind));
  return Value::object(std::move(object));
}

const json::Union<domain::NodeData::Kind>& known_node_data_reader() {
  using Kind = NodeData::Kind;
  static const json::Union<Kind> reader{
      "KnownNodeData",
      {
          json::unit_variant<Kind>("group", Kind{domain::Group{}}),
          json::variant<Kind>("frame", frame_reader()),
          pending_kind("text"),
          pending_kind("note"),
          pending_kind("path"),
          pending_kind("image"),
          pending_kind("mesh"),
          pending_kind("light"),
          pending_kind("camera"),
          pending_kind("environment"),
          pending_kind("sceneInstance"),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  return reader;
}

json::Read<domain::NodeData> read_node_data(json::Source& in) {
  // Tree and buffered inputs are read in place; text is taken whole first.
  Value taken;
  const Value* payload = in.in_memory();
  if (payload == nullptr) {
    auto value = in.value();
    if (!value) return std::unexpected(std::move(value).error());
    taken = std::move(*value);
    payload = &taken;
  } else if (auto skipped = in.skip(); !skipped) {
    return std::unexpected(std::move(skipped).error());
  }
  const Value* type = payload->kind() == Value::Kind::Object ? payload->find("type") : nullptr;
  if (type == nullptr || type->kind() != Value::Kind::String) {
    return std::unexpected(in.locate(json::Error::custom("node data requires a string type")));
  }
  if (is_known_kind(type->as_string())) {
    // A known kind is read as buffered content, and never falls back to an
    // unknown one.
    json::TreeSource content = json::TreeSource::of(*payload, json::Origin::Buffered, json::NullWord::Null);
    auto kind = known_node_data_reader()(content);
    if (!kind) return std::unexpected(in.locate(std::move(kind).error()));
    return NodeData{std::move(*kind)};
  }
  domain::UnknownNode unknown{type->as_string(), *payload};
  unknown.payload.remove("type");
  return NodeData{std::move(unknown)};
}

}  // namespace florn::infrastructure::format
