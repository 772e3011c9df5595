/*
 * Converts whole nodes, and the map of nodes keyed by id, to and from JSON. `nodes_member_to_json`
 * calls `node_to_json_value` for each entry, and `read_nodes` runs `node_reader` on each value in
 * the same way. Some members are written whatever they hold, others only when they differ from a
 * plain state such as empty or false. The latter must stay `defaulted` in the reader, or files
 * written here would no longer load. The first error ends the whole conversion, so no partly
 * filled result is returned.
 */
#include "infrastructure/format/node_json.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "base/json/readers.hpp"
#include "base/shared/shared.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"
#include "infrastructure/format/effect_json.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/layout_json.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/prototype_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Node;
using json::Value;

// ---------------------------------------------------------------------------
// Writing

Value transform_to_json_value(const domain::Transform3& transform) {
  return Value::object({{"translation", vec3_value(transform.translation)},
                        {"rotation", quat_value(transform.rotation)},
                        {"scale", vec3_value(transform.scale)}});
}

// Keeps the order of the list, so children come back in the order they had.
Value ids_value(const std::vector<domain::NodeId>& ids) {
  Value::Array out;
  out.reserve(ids.size());
  for (const domain::NodeId& id : ids) out.push_back(id_value(id));
  return Value::array(std::move(out));
}

// An empty set leaves "styles" out altogether, and the reader's default stands in for it. The keys
// come from the same `names_of` table that `read_style_refs` searches, which keeps the two sides
// in step.
void styles_member_to_json(Value::Object& object, const domain::StyleRefs& styles) {
  if (styles.empty()) return;
  Value::Object members;
  for (const auto& [kind, id] : styles) {
    members.push_back({std::string(names_of<domain::StyleKind>().name(kind)), id_value(id)});
  }
  object.push_back({"styles", Value::object(std::move(members))});
}

void exports_member_to_json(Value::Object& object, const std::vector<domain::ExportSetting>& exports) {
  if (exports.empty()) return;
  Value::Array out;
  out.reserve(exports.size());
  for (const domain::ExportSetting& setting : exports) {
    Value::Object members{{"format", name_value(setting.format)}, {"scale", f32_value(setting.scale)}};
    // "suffix" is left out when empty, to match its `defaulted` entry in `export_setting_reader`;
    // format and scale are required there and so are written for each setting.
    if (!setting.suffix.empty()) members.push_back({"suffix", Value::string(setting.suffix)});
    out.push_back(Value::object(std::move(members)));
  }
  object.push_back({"exports", Value::array(std::move(out))});
}

void texts_member_to_json(Value::Object& object, std::string name,
                          const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  Value::Array out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(Value::string(text));
  object.push_back({std::move(name), Value::array(std::move(out))});
}

// The keys are free text taken from the map, not a fixed set of names, and a `std::map` hands them
// over in sorted order.
void source_member_to_json(Value::Object& object, const std::map<std::string, std::string>& source) {
  if (source.empty()) return;
  Value::Object members;
  for (const auto& [key, text] : source) members.push_back({key, Value::string(text)});
  object.push_back({"source", Value::object(std::move(members))});
}

// ---------------------------------------------------------------------------
// Reading

const json::Record<domain::Transform3>& transform_reader() {
  using domain::Transform3;
  // None of the three parts has a default, so a transform without "scale", for example, is refused
  // rather than read as unscaled.
  static const json::Record<Transform3> record{"Transform3",
                                               {json::required("translation", &Transform3::translation, &read_vec3),
                                                json::required("rotation", &Transform3::rotation, &read_quat),
                                                json::required("scale", &Transform3::scale, &read_vec3)}};
  return record;
}

const json::Record<domain::ExportSetting>& export_setting_reader() {
  using domain::ExportSetting;
  static const json::Record<ExportSetting> record{
      "ExportSetting",
      {json::required("format", &ExportSetting::format, names_of<domain::ExportFormat>()),
       json::required("scale", &ExportSetting::scale), json::defaulted("suffix", &ExportSetting::suffix)}};
  return record;
}

// An object from slot names to style ids ("a map"); a name is checked
// before its value is read.
json::Read<domain::StyleRefs> read_style_refs(json::Source& in) {
  // The shape is checked before the object is entered, so these early errors can return directly.
  // Once `enter_object` has succeeded, failures in the loop go through `fail`, which abandons the
  // object first and then locates the error.
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Object) return std::unexpected(in.invalid_type("a map"));
  if (auto entered = in.enter_object(); !entered) return std::unexpected(std::move(entered).error());
  auto fail = [&](json::Error error) -> json::Read<domain::StyleRefs> {
    in.abandon_object();
    return std::unexpected(in.locate(std::move(error)));
  };
  const auto names = names_of<domain::StyleKind>().names();
  domain::StyleRefs refs;
  while (true) {
    auto key = in.next_key();
    if (!key) return fail(std::move(key).error());
    // The result has two layers: the outer one tells whether reading the key failed, and an empty
    // inner one marks the end of the object.
    if (!*key) break;
    const auto found = std::find(names.begin(), names.end(), **key);
    if (found == names.end()) return fail(json::Error::unknown_variant(**key, names));
    // The position in the name list becomes the enum value, so the third name gives value 2. This
    // holds as long as the names are listed in enumerator order, counting from 0.
    const auto kind = static_cast<domain::StyleKind>(found - names.begin());
    auto id = read_style_id(in);
    if (!id) return fail(std::move(id).error());
    refs.set(kind, *id);
  }
  if (auto left = in.leave_object(); !left) return std::unexpected(std::move(left).error());
  return refs;
}

}  // namespace

// Members up to "data" are needed by the reader, apart from "mask" and "parent"; the ones after it
// depend on the node's state. An error from the payload returns at once and drops the object built
// so far.
base::Result<json::Value, DocumentWriteError> node_to_json_value(const domain::Node& node) {
  Value::Object object;
  object.push_back({"id", id_value(node.id)});
  object.push_back({"name", Value::string(node.name)});
  object.push_back({"transform", transform_to_json_value(node.transform)});
  object.push_back({"visible", Value::boolean(node.visible)});
  object.push_back({"locked", Value::boolean(node.locked)});
  // Written only when true; a node without a mask has no such member, and the reader fills in the
  // default.
  if (node.mask) object.push_back({"mask", Value::boolean(true)});
  // A node without a parent gets an explicit null, so the member is present in the output for
  // roots as well.
  object.push_back({"parent", node.parent ? id_value(*node.parent) : Value::null()});
  object.push_back({"children", ids_value(node.children)});
  FLORN_TRY(Value data, node_data_to_json_value(node.data));
  object.push_back({"data", std::move(data)});
  interactions_member_to_json(object, node.interactions);
  scroll_position_member_to_json(object, node.scroll_position);
  // NaN differs from 1.0 and is written, as null.
  if (!(node.opacity == 1.0F)) object.push_back({"opacity", f32_value(node.opacity)});
  if (node.blend_mode != domain::BlendMode::Normal) object.push_back({"blendMode", name_value(node.blend_mode)});
  if (!node.effects.empty()) effects_member_to_json(object, node.effects);
  sizing_member_to_json(object, node.sizing);
  // "layoutPosition" is written for `Absolute` alone; another position is expressed by leaving the
  // member out.
  if (node.layout_position == domain::LayoutPosition::Absolute) {
    object.push_back({"layoutPosition", name_value(node.layout_position)});
  }
  constraints_member_to_json(object, node.constraints);
  styles_member_to_json(object, node.styles);
  exports_member_to_json(object, node.exports);
  texts_member_to_json(object, "importWarnings", node.import_warnings);
  source_member_to_json(object, node.source);
  return Value::object(std::move(object));
}

base::Result<void, DocumentWriteError> nodes_member_to_json(json::Value::Object& object,
                                                            std::string name, const domain::OrderedNodes& nodes) {
  // Checked before anything is written, so a collection whose indexes contradict each other is
  // refused instead of saved.
  if (!nodes.indexes_agree()) return std::unexpected(DocumentWriteError{DocumentWriteError::Kind::IndexesDisagree});
  Value::Object records;
  records.reserve(nodes.size());
  for (const auto& entry : nodes) {
    FLORN_TRY(Value record, node_to_json_value(*entry.node));
    // The id goes out twice, as the key of the record here and as the "id" member inside it.
    records.push_back({entry.id.to_string(), std::move(record)});
  }
  // The caller's object is touched only now, after all records have succeeded. An error on the way
  // leaves it as it was.
  object.push_back({std::move(name), Value::object(std::move(records))});
  return {};
}

// `defaulted` entries answer to the members that `node_to_json_value` may leave out. Turning one
// into `required` would reject nodes saved in their plain state, and a new member that older files
// lack needs `defaulted` for the same reason.
const json::Record<domain::Node>& node_reader() {
  static const json::Record<Node> record{
      "Node",
      {
          json::required("id", &Node::id, &read_node_id),
          json::required("name", &Node::name),
          json::required("transform", &Node::transform, transform_reader()),
          json::required("visible", &Node::visible),
          json::required("locked", &Node::locked),
          json::defaulted("mask", &Node::mask),
          json::optional("parent", &Node::parent, &read_node_id),
          json::required("children", &Node::children, json::list(&read_node_id)),
          json::required("data", &Node::data, &read_node_data),
          json::defaulted("interactions", &Node::interactions, &read_interactions),
          json::defaulted("scrollPosition", &Node::scroll_position, &read_scroll_position),
          json::defaulted("opacity", &Node::opacity),
          json::defaulted("blendMode", &Node::blend_mode, names_of<domain::BlendMode>()),
          json::defaulted("effects", &Node::effects, &read_effects),
          json::defaulted("sizing", &Node::sizing, sizing_reader()),
          json::defaulted("layoutPosition", &Node::layout_position, names_of<domain::LayoutPosition>()),
          json::defaulted("constraints", &Node::constraints, constraints_reader()),
          json::defaulted("styles", &Node::styles, &read_style_refs),
          json::defaulted("exports", &Node::exports, json::list(export_setting_reader())),
          json::defaulted("importWarnings", &Node::import_warnings),
          json::defaulted("source", &Node::source),
      }};
  return record;
}

// Reads an object from id to node. It follows the same pattern as `read_style_refs`: look at the
// shape, enter, loop until the key is empty, leave, with failures inside the loop going through
// `fail`.
json::Read<domain::OrderedNodes> read_nodes(json::Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Object) {
    return std::unexpected(in.invalid_type("a map from unique node identifiers to nodes"));
  }
  if (auto entered = in.enter_object(); !entered) return std::unexpected(std::move(entered).error());
  domain::OrderedNodes nodes;
  auto fail = [&](json::Error error) -> json::Read<domain::OrderedNodes> {
    in.abandon_object();
    return std::unexpected(in.locate(std::move(error)));
  };
  while (true) {
    auto key = in.next_key();
    if (!key) return fail(std::move(key).error());
    if (!*key) break;
    // The name is an id before its value is looked at.
    auto uuid = base::Uuid::parse(**key);
    // A key that is no UUID stops the read here, before its node is parsed, so the message
    // concerns the key even when the node is also malformed.
    if (!uuid) return fail(json::Error::custom(fmt::format("UUID parsing failed: {}", uuid.error().message())));
    const domain::NodeId id = domain::NodeId::from_uuid(*uuid);
    auto node = node_reader()(in);
    if (!node) return fail(std::move(node).error());
    // Compares parsed ids rather than the key text. The test comes after the node has been read,
    // so a repeated entry that is itself malformed reports its own error, not the duplicate.
    // Without this test a repeated id would go straight to `insert`.
    if (nodes.contains_key(id)) return fail(json::Error::custom(fmt::format("duplicate node identifier {}", id)));
    nodes.insert(id, std::move(*node));
  }
  if (auto left = in.leave_object(); !left) return std::unexpected(std::move(left).error());
  return nodes;
}

}  // namespace florn::infrastructure::format
