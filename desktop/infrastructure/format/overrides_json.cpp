/*
 * Converts a scene instance's override table to and from a JSON array of entries. Both directions
 * pass through `OverrideValueWire`, where a fill may carry colours, paints or both; the
 * conversions to and from `OverrideValue` settle which is used. Reading has two stages: the whole
 * list is parsed into `OverrideEntry` records, and only then is each entry given its path and put
 * in the table. A malformed entry late in the list is therefore reported before an addressing
 * fault in an earlier one.
 */
#include "infrastructure/format/overrides_json.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/layout_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::OverrideValue;
using domain::OverrideValueWire;
using json::Value;

// Visitor that appends the "type" tag and the value's own members to an object that already holds
// the address. The tags must match the variant names in `wire_reader()`, or written files could
// not be read back.
struct WireWriter {
  Value::Object& object;

  void operator()(const OverrideValue::Text& text) const {
    object.push_back({"type", Value::string("text")});
    object.push_back({"content", Value::string(text.text)});
  }
  void operator()(const OverrideValueWire::Fill& fill) const {
    object.push_back({"type", Value::string("fill")});
    // Tests presence, not size: a fill without paints has an empty colour list and is written as
    // "colors":[], not left out.
    if (fill.colors) {
      Value::Array colors;
      colors.reserve(fill.colors->size());
      for (const domain::Rgba& color : *fill.colors) colors.push_back(rgba_to_json_value(color));
      object.push_back({"colors", Value::array(std::move(colors))});
    }
    if (fill.paints) object.push_back({"paints", paints_to_json_value(*fill.paints)});
  }
  void operator()(const OverrideValue::Visible& visible) const {
    object.push_back({"type", Value::string("visible")});
    object.push_back({"visible", Value::boolean(visible.visible)});
  }
  void operator()(const OverrideValue::Opacity& opacity) const {
    object.push_back({"type", Value::string("opacity")});
    object.push_back({"opacity", f32_value(opacity.opacity)});
  }
  void operator()(const OverrideValue::CornerRadius& radius) const {
    object.push_back({"type", Value::string("cornerRadius")});
    object.push_back({"radius", corner_radius_to_json_value(radius.radius)});
  }
};

const json::Union<OverrideValueWire::Kind>& wire_reader() {
  using Kind = OverrideValueWire::Kind;
  // The order of the variants is part of the format: with `index_tags` an integer "type" selects
  // by position, so 2 means "visible". Inserting or moving a variant would change what such
  // numbers mean.
  static const json::Union<Kind> reader{
      "OverrideValueWire",
      {
          json::variant<Kind>("text", json::Record<OverrideValue::Text>{
                                          "OverrideValueWire::Text",
                                          {json::required("content", &OverrideValue::Text::text)},
                                          kTaggedVariant}),
          json::variant<Kind>("fill", json::Record<OverrideValueWire::Fill>{
                                          "OverrideValueWire::Fill",
                                          {json::optional("colors", &OverrideValueWire::Fill::colors, &read_colors),
                                           json::optional("paints", &OverrideValueWire::Fill::paints, &read_paints)},
                                          kTaggedVariant}),
          json::variant<Kind>("visible", json::Record<OverrideValue::Visible>{
                                             "OverrideValueWire::Visible",
                                             {json::required("visible", &OverrideValue::Visible::visible)},
                                             kTaggedVariant}),
          json::variant<Kind>("opacity", json::Record<OverrideValue::Opacity>{
                                             "OverrideValueWire::Opacity",
                                             {json::required("opacity", &OverrideValue::Opacity::opacity)},
                                             kTaggedVariant}),
          json::variant<Kind>("cornerRadius",
                              json::Record<OverrideValue::CornerRadius>{
                                  "OverrideValueWire::CornerRadius",
                                  {json::required("radius", &OverrideValue::CornerRadius::radius,
                                                  corner_radius_reader())},
                                  kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

// The union yields the wire form, and `OverrideValue::from` turns it into the value the table
// keeps. For a fill, "paints" win over "colors" when both are given, and neither gives an empty
// fill.
json::Read<OverrideValue> read_override_value(json::Source& in) {
  auto wire = wire_reader()(in);
  if (!wire) return std::unexpected(std::move(wire).error());
  return OverrideValue::from(OverrideValueWire{std::move(*wire)});
}

// One element as read, before it is addressed.
struct OverrideEntry {
  // Both addresses are kept as read, since the choice between them is made later in
  // `read_overrides`. A null counts as absent for either.
  std::optional<domain::NodeId> node;
  std::optional<std::vector<domain::NodeId>> path;
  OverrideValue value;
};

const json::Record<OverrideEntry>& entry_reader() {
  // The value is flattened: its "type" and other members lie in the same object as "node" and
  // "path", not in a nested one.
  static const json::Record<OverrideEntry> record{
      "OverrideEntry",
      {json::optional("node", &OverrideEntry::node, &read_node_id),
       json::optional("path", &OverrideEntry::path, json::list(&read_node_id)),
       json::flattened(&OverrideEntry::value, &read_override_value)},
      kTaggedRecord};
  return record;
}

}  // namespace

json::Value overrides_to_json_value(const domain::Overrides& overrides) {
  Value::Array out;
  out.reserve(overrides.size());
  for (const auto& [entry, value] : overrides) {
    Value::Object object;
    // A path of one node takes the shorter "node" form; `read_overrides` turns it back into a path
    // of one, so nothing is lost.
    if (entry.path.size() == 1) {
      object.push_back({"node", id_value(entry.path.front())});
    } else {
      Value::Array path;
      path.reserve(entry.path.size());
      for (const domain::NodeId& id : entry.path) path.push_back(id_value(id));
      object.push_back({"path", Value::array(std::move(path))});
    }
    // The address is already in `object` and the visitor adds the value beside it, so `object` may
    // be moved out only after this call.
    std::visit(WireWriter{object}, OverrideValueWire::from(value).kind);
    out.push_back(Value::object(std::move(object)));
  }
  return Value::array(std::move(out));
}

json::Read<domain::Overrides> read_overrides(json::Source& in) {
  static const auto entries_reader = json::list(entry_reader());
  auto entries = entries_reader(in);
  if (!entries) return std::unexpected(std::move(entries).error());
  domain::Overrides table;
  for (OverrideEntry& entry : *entries) {
    domain::OverridePath path;
    if (entry.path) {
      // A path that is present decides alone. An empty one is refused even if "node" is given too,
      // and three nodes are one too many.
      if (entry.path->empty() || entry.path->size() > 2) {
        return std::unexpected(in.locate(
            json::Error::custom("an override path names no node, or more of them than one may name")));
      }
      path = std::move(*entry.path);
    } else if (entry.node) {
      // A lone node becomes a path of one, so {"node": a} and {"path": [a]} address the same thing
      // and count as duplicates for the same property.
      path.push_back(*entry.node);
    } else {
      return std::unexpected(in.locate(json::Error::custom("an override addresses neither a node nor a path")));
    }
    // A true result means the table already had a value for this path and property. The whole list
    // is then refused, and the table built so far is dropped with it.
    if (table.set(std::move(path), std::move(entry.value))) {
      return std::unexpected(in.locate(json::Error::custom("two overrides address the same node and property")));
    }
  }
  return table;
}

}  // namespace florn::infrastructure::format
