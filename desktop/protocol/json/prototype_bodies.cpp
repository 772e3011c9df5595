/*
 * Turns a scene's prototype settings, and single edits to them, into compact JSON text and back.
 * Writing emits the members one by one through a json::Writer, so the order of the calls is the
 * order in the text. Reading hands the text to json::decode_text with record and union readers
 * that are built on first use and then shared. Both bodies write the device through
 * prototype_device_member and share the scroll helpers, so a change there reaches both. Tags and
 * member names are spelled once for writing and once for reading, and the two spellings must stay
 * equal for text to read back.
 */
#include "protocol/json/prototype_bodies.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "protocol/json/body_writer.hpp"
#include "protocol/json/scroll_records.hpp"

namespace florn::protocol {

namespace {

using infrastructure::format::read_node_id;

// A transparent or HDRI background is its tag alone; a colour adds a nested object, as in
// {"type":"color","color":{"red":1.0,"green":0.25,"blue":0.0,"alpha":0.5}}.
void write_background(json::Writer& out, const domain::Background& background) {
  out.begin_object();
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, domain::Background::Transparent>) {
          string_member(out, "type", "transparent");
        } else if constexpr (std::is_same_v<T, domain::Background::Hdri>) {
          string_member(out, "type", "hdri");
        } else {
          // The last branch takes whatever the earlier ones did not, so this assert makes a new
          // kind of background fail to compile instead of being written as a colour.
          static_assert(std::is_same_v<T, domain::Background::Color>);
          string_member(out, "type", "color");
          out.key("color");
          out.begin_object();
          float_member(out, "red", kind.color.red);
          float_member(out, "green", kind.color.green);
          float_member(out, "blue", kind.color.blue);
          float_member(out, "alpha", kind.color.alpha);
          out.end_object();
        }
      },
      background.kind);
  out.end_object();
}

// No options are given, so unknown members of an entry are skipped:
// {"node":…,"scrollPosition":…,"x":1} reads. A null "scrollBehaviour" gives none, just as a
// missing one does.
const json::Record<PrototypeNodeSettings>& node_settings_reader() {
  static const json::Record<PrototypeNodeSettings> record{
      "PrototypeNodeSettings",
      {json::required("node", &PrototypeNodeSettings::node, &read_node_id),
       json::required("scrollPosition", &PrototypeNodeSettings::scroll_position, &read_scroll_position),
       json::optional("scrollBehaviour", &PrototypeNodeSettings::scroll_behaviour, &read_frame_scroll_behaviour)}};
  return record;
}

// A function-local static is initialised once, on the first call, even with several threads. The
// device reader is taken without its argument here, so "orientation":1 is refused and names must
// be spelled out.
const json::Record<PrototypeSettings>& settings_reader() {
  static const json::Record<PrototypeSettings> record{
      "PrototypeSettings",
      {json::required("scene", &PrototypeSettings::scene, &infrastructure::format::read_scene_id),
       json::required("prototypeDevice", &PrototypeSettings::prototype_device,
                      infrastructure::format::prototype_device_reader()),
       json::required("nodes", &PrototypeSettings::nodes, json::list(node_settings_reader()))}};
  return record;
}

// The tag picks the record that reads the remaining members and so the alternative that results.
// The list order also shows in the refusal of an unknown tag, which names the tags in this order.
// Passing true to the device reader lets names be given by index, so "orientation":1 reads as
// landscape inside an edit.
const json::Union<PrototypeEdit::Variant>& edit_reader() {
  using Variant = PrototypeEdit::Variant;
  using Behaviour = PrototypeEdit::FrameScrollBehaviour;
  using Position = PrototypeEdit::ScrollPosition;
  using Device = PrototypeEdit::PrototypeDevice;
  // Unlike the settings records, an edit refuses members its variant does not have, so a "node"
  // beside "device" is an error. In the array form the tag is not counted: ["scrollPosition",node]
  // fails as length 1 where 2 are expected.
  static constexpr json::RecordOptions kVariant{.deny_unknown = true, .variant = true};
  static const json::Union<Variant> reader{
      "PrototypeEdit",
      {
          json::variant<Variant>("frameScrollBehaviour",
                                 json::Record<Behaviour>{"PrototypeEdit::FrameScrollBehaviour",
                                                         {json::required("node", &Behaviour::node, &read_node_id),
                                                          json::required("behaviour", &Behaviour::behaviour,
                                                                         &read_frame_scroll_behaviour)},
                                                         kVariant}),
          json::variant<Variant>("scrollPosition",
                                 json::Record<Position>{"PrototypeEdit::ScrollPosition",
                                                        {json::required("node", &Position::node, &read_node_id),
                                                         json::required("position", &Position::position,
                                                                        &read_scroll_position)},
                                                        kVariant}),
          json::variant<Variant>(
              "prototypeDevice",
              json::Record<Device>{"PrototypeEdit::PrototypeDevice",
                                   {json::required("device", &Device::device,
                                                   infrastructure::format::prototype_device_reader(true))},
                                   kVariant}),
      },
      {.tag = "type"}};
  return reader;
}

}  // namespace

// Emits a key and a complete object, so the caller must have an object open and must still close
// it.
void prototype_device_member(json::Writer& out, std::string_view key, const domain::PrototypeDevice& device) {
  out.key(key);
  out.begin_object();
  opt_string_member(out, "model", device.model);
  string_member(out, "finish", device.finish);
  name_member(out, "orientation", device.orientation);
  name_member(out, "show", device.show);
  name_member(out, "statusBar", device.status_bar);
  out.key("background");
  write_or_null(out, device.background, write_background);
  out.end_object();
}

std::string prototype_settings_to_json(const PrototypeSettings& settings) {
  json::Writer out = body_writer();
  out.begin_object();
  id_member(out, "scene", settings.scene);
  prototype_device_member(out, "prototypeDevice", settings.prototype_device);
  out.key("nodes");
  out.begin_array();
  for (const PrototypeNodeSettings& node : settings.nodes) {
    out.begin_object();
    id_member(out, "node", node.node);
    out.key("scrollPosition");
    write_scroll_position(out, node.scroll_position);
    out.key("scrollBehaviour");
    // Null is written out when there is no behaviour, so each entry has the same three members.
    write_or_null(out, node.scroll_behaviour, write_frame_scroll_behaviour);
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

base::Result<PrototypeSettings, json::Error> prototype_settings_from_json(std::string_view text) {
  return json::decode_text(text, settings_reader());
}

std::string prototype_edit_to_json(const PrototypeEdit& edit) {
  json::Writer out = body_writer();
  out.begin_object();
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, PrototypeEdit::FrameScrollBehaviour>) {
          string_member(out, "type", "frameScrollBehaviour");
          id_member(out, "node", kind.node);
          out.key("behaviour");
          write_frame_scroll_behaviour(out, kind.behaviour);
        } else if constexpr (std::is_same_v<T, PrototypeEdit::ScrollPosition>) {
          string_member(out, "type", "scrollPosition");
          id_member(out, "node", kind.node);
          out.key("position");
          write_scroll_position(out, kind.position);
        } else {
          // Keeps a fourth alternative of the variant from being written as a device edit.
          static_assert(std::is_same_v<T, PrototypeEdit::PrototypeDevice>);
          string_member(out, "type", "prototypeDevice");
          prototype_device_member(out, "device", kind.device);
        }
      },
      edit.value);
  out.end_object();
  return out.take();
}

base::Result<PrototypeEdit, json::Error> prototype_edit_from_json(std::string_view text) {
  // The union reader yields the bare variant, which is why the result is unpacked here and wrapped
  // in PrototypeEdit, with an error passed on unchanged. The settings reader already yields the
  // final type and needs no such step.
  auto read = json::decode_text(text, edit_reader());
  if (!read) return std::unexpected(std::move(read).error());
  return PrototypeEdit{std::move(*read)};
}

}  // namespace florn::protocol
