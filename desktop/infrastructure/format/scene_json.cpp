/*
 * Turns a scene with its camera, prototype device and backgrounds into JSON values and back.
 * Writing runs down from the scene, with std::visit choosing the object for the alternative a
 * camera or background holds. Reading goes through record and union tables that are function-local
 * statics, built on the first call and then handed out by reference. A scene is gathered in a
 * plain record first and becomes a domain scene once all of its members have been read.
 * Backgrounds and devices have two tables each: one takes names alone, the other also takes
 * numeric indexes.
 */
#include "infrastructure/format/scene_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/node_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Background;
using domain::SceneCamera;
using json::Value;

// There is one overload per camera alternative, so a new alternative without a writer fails to
// compile in std::visit. The "type" words must stay equal to the tags in scene_camera_reader, or a
// written camera can't be read back.
struct CameraWriter {
  Value operator()(const SceneCamera::Orthographic& camera) const {
    return Value::object({{"type", Value::string("orthographic")},
                          {"center", vec2_value(camera.center)},
                          {"zoom", f32_value(camera.zoom)}});
  }
  // "field_of_view_y" is spelled in snake case, unlike "prototypeDevice" and "statusBar" elsewhere
  // in the scene. The reader's table uses the same spelling, so a rename has to be made on both
  // sides.
  Value operator()(const SceneCamera::Perspective& camera) const {
    return Value::object({{"type", Value::string("perspective")},
                          {"position", vec3_value(camera.position)},
                          {"target", vec3_value(camera.target)},
                          {"field_of_view_y", f32_value(camera.field_of_view_y)},
                          {"near", f32_value(camera.near)},
                          {"far", f32_value(camera.far)}});
  }
};

// Like the camera writer, it must cover each alternative and share its tag words with the reader's
// table.
struct BackgroundWriter {
  Value operator()(const Background::Transparent&) const {
    return Value::object({{"type", Value::string("transparent")}});
  }
  // The word "color" appears twice: as the tag's value and as the member that holds the colour,
  // giving {"type": "color", "color": ...}.
  Value operator()(const Background::Color& color) const {
    return Value::object({{"type", Value::string("color")}, {"color", rgba_to_json_value(color.color)}});
  }
  Value operator()(const Background::Hdri&) const { return Value::object({{"type", Value::string("hdri")}}); }
};

// The two tables differ in index_tags alone. A variant's position in the list is its index, so 0
// is transparent, 1 is color and 2 is hdri; inserting or reordering variants would change what
// stored indexes mean.
const json::Union<Background::Kind>& background_kind_reader(bool index_tags) {
  using Kind = Background::Kind;
  auto make = [](bool indexes) {
    return json::Union<Kind>{
        "Background",
        {
            json::unit_variant<Kind>("transparent", Kind{Background::Transparent{}}),
            json::variant<Kind>("color", background_color_reader()),
            json::unit_variant<Kind>("hdri", Kind{Background::Hdri{}}),
        },
        {.tag = "type", .index_tags = indexes, .null_word = json::NullWord::Null}};
  };
  // Both tables are built on the first call, whichever one it asks for. They live until the
  // program ends, so callers may keep the returned reference.
  static const json::Union<Kind> with_indexes = make(true);
  static const json::Union<Kind> by_name = make(false);
  return index_tags ? with_indexes : by_name;
}

// Binds index_tags to false and gives json::optional a reader that takes just the source. A device
// background therefore needs its tag as a word, even inside the device reader that accepts indexes
// for its enum members.
json::Read<Background> read_device_background(json::Source& in) { return read_background(in, false); }

// A value name; with `indexes`, buffered content may give the value's index
// instead ("variant index 0 <= i < N" beyond the names).
template <typename E>
auto name_or_index(const json::Names<E>& names, bool indexes) {
  // The names table is captured by reference and must outlive the returned reader; the callers
  // below pass the shared tables from names_of. The flag is copied.
  return [&names, indexes](json::Source& in) -> json::Read<E> {
    // Outside buffered content a number isn't treated as an index and goes to the names reader
    // like any other value.
    if (indexes && in.origin() == json::Origin::Buffered) {
      auto shape = in.peek();
      if (!shape) return std::unexpected(std::move(shape).error());
      if (*shape == json::Shape::Number) {
        // The names give the range: with three of them, 0 to 2 pass and 3 is an error. The lookup
        // after it runs only for an index that was accepted.
        auto index = json::read_variant_index(in, names.names(), true);
        if (!index) return std::unexpected(std::move(index).error());
        return names.value(*index);
      }
    }
    // Reached for words and for the other forms a name may take, and for everything when indexes
    // are off.
    return names(in);
  };
}

// Wraps the union's variant in a SceneCamera so that the scene record can store it; a read error
// is passed on as it came.
json::Read<SceneCamera> read_scene_camera(json::Source& in) {
  auto kind = scene_camera_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return SceneCamera{std::move(*kind)};
}

// The scene's members before they become a `Scene`.
struct SceneRecord {
  domain::SceneId id;
  std::string name;
  // Only a placeholder so that the record can be default-constructed: "kind" is required, so a
  // record that read successfully has its value from the input.
  domain::SceneKind kind = domain::SceneKind::TwoD;
  // A camera has no default; the member is required.
  std::optional<SceneCamera> camera;
  // Left as constructed when the member is absent. That is the same default device which the
  // writer compares against when it leaves the member out.
  domain::PrototypeDevice prototype_device;
  domain::NodeId root;
  domain::OrderedNodes nodes;
};

// "prototypeDevice" is the one member that may be absent, to match the writer; the other six are
// errors when missing. The device reader is called without an argument, so its enum members are
// accepted by name only here.
const json::Record<SceneRecord>& scene_record_reader() {
  static const json::Record<SceneRecord> record{
      "Scene",
      {json::required("id", &SceneRecord::id, &read_scene_id), json::required("name", &SceneRecord::name),
       json::required("kind", &SceneRecord::kind, scene_kind_reader()),
       json::required("camera", &SceneRecord::camera, &read_scene_camera),
       json::defaulted("prototypeDevice", &SceneRecord::prototype_device, prototype_device_reader()),
       json::required("root", &SceneRecord::root, &read_node_id),
       json::required("nodes", &SceneRecord::nodes, &read_nodes)}};
  return record;
}

}  // namespace

base::Result<json::Value, DocumentWriteError> scene_to_json_value(const domain::Scene& scene) {
  Value::Object object;
  object.push_back({"id", id_value(scene.id())});
  object.push_back({"name", Value::string(scene.name())});
  object.push_back({"kind", name_value(scene.kind())});
  object.push_back({"camera", scene_camera_to_json_value(scene.camera())});
  // The test is on the whole device: if just the finish differs from the default, all six members
  // are written, not the finish alone.
  if (scene.prototype_device() != domain::PrototypeDevice{}) {
    object.push_back({"prototypeDevice", prototype_device_to_json_value(scene.prototype_device())});
  }
  object.push_back({"root", id_value(scene.root())});
  // The one step that can fail. On an error the macro returns it from here and the partly filled
  // object is dropped, so a caller never gets a scene without its nodes.
  FLORN_TRY_VOID(nodes_member_to_json(object, "nodes", scene.nodes()));
  return Value::object(std::move(object));
}

json::Value scene_camera_to_json_value(const domain::SceneCamera& camera) {
  return std::visit(CameraWriter{}, camera.kind);
}

json::Value prototype_device_to_json_value(const domain::PrototypeDevice& device) {
  // Null stands for no model or no background, and the optional readers turn it back into none.
  // Leaving out a default device is decided in scene_to_json_value, not here.
  return Value::object({
      {"model", device.model ? Value::string(*device.model) : Value::null()},
      {"finish", Value::string(device.finish)},
      {"orientation", name_value(device.orientation)},
      {"show", name_value(device.show)},
      {"statusBar", name_value(device.status_bar)},
      {"background", device.background ? background_to_json_value(*device.background) : Value::null()},
  });
}

json::Value background_to_json_value(const domain::Background& background) {
  return std::visit(BackgroundWriter{}, background.kind);
}

json::Read<domain::Scene> read_scene(json::Source& in) {
  auto record = scene_record_reader()(in);
  if (!record) return std::unexpected(std::move(record).error());
  // The camera may be dereferenced without a check because it is a required member, so a
  // successful record holds one. The larger parts are moved out since the record is local and not
  // used again.
  return domain::Scene(record->id, std::move(record->name), record->kind, std::move(*record->camera),
                       std::move(record->prototype_device), record->root, std::move(record->nodes));
}

const json::Names<domain::SceneKind>& scene_kind_reader() { return names_of<domain::SceneKind>(); }

// Index tags are off, so a camera's type is accepted as a word only. Each member in both bodies is
// required, as the camera writer puts out each of them.
const json::Union<domain::SceneCamera::Kind>& scene_camera_reader() {
  using Kind = SceneCamera::Kind;
  using Orthographic = SceneCamera::Orthographic;
  using Perspective = SceneCamera::Perspective;
  static const json::Union<Kind> reader{
      "SceneCamera",
      {
          json::variant<Kind>("orthographic",
                              json::Record<Orthographic>{"SceneCamera::Orthographic",
                                                         {json::required("center", &Orthographic::center, &read_vec2),
                                                          json::required("zoom", &Orthographic::zoom)},
                                                         kTaggedVariant}),
          json::variant<Kind>(
              "perspective",
              json::Record<Perspective>{"SceneCamera::Perspective",
                                        {json::required("position", &Perspective::position, &read_vec3),
                                         json::required("target", &Perspective::target, &read_vec3),
                                         json::required("field_of_view_y", &Perspective::field_of_view_y),
                                         json::required("near", &Perspective::near),
                                         json::required("far", &Perspective::far)},
                                        kTaggedVariant}),
      },
      {.tag = "type", .index_tags = false, .null_word = json::NullWord::Null}};
  return reader;
}

// The two tables differ only in how "orientation", "show" and "statusBar" are read. Because absent
// members are defaulted, a misspelt name would pass unnoticed if deny_unknown were not set.
const json::Record<domain::PrototypeDevice>& prototype_device_reader(bool index_names) {
  using domain::PrototypeDevice;
  // "model" and "background" take null as none and may be cut off the array
  // form, so they are defaulted members read through an optional reader.
  auto make = [](bool indexes) {
    // The order of the entries is also the order of the array form, from "model" first to
    // "background" last, so a new member belongs at the end.
    return json::Record<PrototypeDevice>{
        "PrototypeDevice",
        {json::defaulted("model", &PrototypeDevice::model, json::optional(&json::read_text)),
         json::defaulted("finish", &PrototypeDevice::finish),
         json::defaulted("orientation", &PrototypeDevice::orientation,
                         name_or_index(names_of<domain::DeviceOrientation>(), indexes)),
         json::defaulted("show", &PrototypeDevice::show, name_or_index(names_of<domain::DeviceShow>(), indexes)),
         json::defaulted("statusBar", &PrototypeDevice::status_bar,
                         name_or_index(names_of<domain::StatusBar>(), indexes)),
         json::defaulted("background", &PrototypeDevice::background, json::optional(&read_device_background))},
        {.deny_unknown = true}};
  };
  static const json::Record<PrototypeDevice> by_name = make(false);
  static const json::Record<PrototypeDevice> with_indexes = make(true);
  return index_names ? with_indexes : by_name;
}

// Wraps the chosen union's result in a Background. The caller decides about index tags because the
// same background is read in places with different rules.
json::Read<domain::Background> read_background(json::Source& in, bool index_tags) {
  auto kind = background_kind_reader(index_tags)(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Background{std::move(*kind)};
}

// The "color" variant of background_kind_reader is built from this same record, so both routes
// take the same members.
const json::Record<domain::Background::Color>& background_color_reader() {
  static const json::Record<Background::Color> record{
      "Background::Color", {json::required("color", &Background::Color::color, rgba_reader())}, kTaggedVariant};
  return record;
}

}  // namespace florn::infrastructure::format
