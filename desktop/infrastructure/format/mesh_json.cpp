/*
 * Turns mesh payloads into JSON values and builds the readers that turn JSON back into domain
 * objects. Writing starts at `mesh_members_to_json` and goes down through a `std::visit` over the
 * source or texture kind, whose visitors put the "type" tag on through one shared helper. Reading
 * runs through function-local static tables: `mesh_reader` refers to `read_mesh_source` and
 * `material_reader`, which in turn refers to `read_texture_source`. Tags and member names are
 * spelled out separately on the two sides, so a rename in a writer needs the same rename in its
 * reader.
 */
#include "infrastructure/format/mesh_json.hpp"

#include <string>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Material;
using domain::Mesh;
using domain::MeshSource;
using domain::TextureSource;
using json::Value;

// The tag is pushed after the members, yet this order does not show in the text: compact output
// sorts members by name, so a sphere prints as radius, segments, type.
Value tagged(std::string_view type, Value::Object members) {
  members.push_back({"type", Value::string(std::string(type))});
  return Value::object(std::move(members));
}

Value asset_value(const domain::AssetId& asset) { return Value::string(asset.to_string()); }

// `std::visit` needs an overload for each alternative of `MeshSource::Kind`, so a new source kind
// does not compile until it is given a writer here. Its reader entry has no such check and must be
// added by hand.
struct SourceWriter {
  Value operator()(const MeshSource::Imported& imported) const {
    return tagged("imported", {{"asset", asset_value(imported.asset)}});
  }
  Value operator()(const MeshSource::Box& box) const { return tagged("box", {{"size", vec3_value(box.size)}}); }
  Value operator()(const MeshSource::Sphere& sphere) const {
    return tagged("sphere",
                  {{"radius", f32_value(sphere.radius)}, {"segments", Value::unsigned_integer(sphere.segments)}});
  }
  Value operator()(const MeshSource::Plane& plane) const {
    return tagged("plane", {{"size", vec2_value(plane.size)}});
  }
};

struct TextureWriter {
  Value operator()(const TextureSource::None&) const { return tagged("none", {}); }
  Value operator()(const TextureSource::Image& image) const {
    return tagged("image", {{"asset", asset_value(image.asset)}});
  }
  Value operator()(const TextureSource::Scene& scene) const {
    // An absent artboard is written as an explicit null, not left out. The reader takes both
    // forms, since "artboard" is optional there.
    return tagged("scene", {{"scene", id_value(scene.scene)},
                            {"artboard", scene.artboard ? id_value(*scene.artboard) : Value::null()}});
  }
};

// "b3-" and 64 lower-case hexadecimal digits; another kind "a string".
const auto kAssetReader = json::parsed_text(&domain::AssetId::from_str);

// The order of the variants is part of the format, because `index_tags` lets a number stand for a
// name: {"type": 2} selects the sphere. A variant inserted before it would change what 2 means.
// The order of a record's members counts too, for the array form: ["sphere", 0.5, 16] gives radius
// 0.5 and segments 16.
const json::Union<MeshSource::Kind>& mesh_source_kind_reader() {
  using Kind = MeshSource::Kind;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const json::Union<Kind> reader{
      "MeshSource",
      {
          json::variant<Kind>("imported", json::Record<MeshSource::Imported>{
                                              "MeshSource::Imported",
                                              {json::required("asset", &MeshSource::Imported::asset, kAssetReader)},
                                              kTaggedVariant}),
          json::variant<Kind>("box", json::Record<MeshSource::Box>{
                                         "MeshSource::Box",
                                         {json::required("size", &MeshSource::Box::size, &read_vec3)},
                                         kTaggedVariant}),
          json::variant<Kind>("sphere", json::Record<MeshSource::Sphere>{
                                            "MeshSource::Sphere",
                                            {json::required("radius", &MeshSource::Sphere::radius),
                                             json::required("segments", &MeshSource::Sphere::segments)},
                                            kTaggedVariant}),
          json::variant<Kind>("plane", json::Record<MeshSource::Plane>{
                                           "MeshSource::Plane",
                                           {json::required("size", &MeshSource::Plane::size, &read_vec2)},
                                           kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

// Here index 0 is "none", 1 is "image" and 2 is "scene". "none" carries no record, and other
// members beside its tag are skipped: {"type": "none", "asset": 1} still reads as no texture.
const json::Union<TextureSource::Kind>& texture_source_kind_reader() {
  using Kind = TextureSource::Kind;
  static const json::Union<Kind> reader{
      "TextureSource",
      {
          json::unit_variant<Kind>("none", Kind{TextureSource::None{}}),
          json::variant<Kind>("image", json::Record<TextureSource::Image>{
                                           "TextureSource::Image",
                                           {json::required("asset", &TextureSource::Image::asset, kAssetReader)},
                                           kTaggedVariant}),
          json::variant<Kind>("scene", json::Record<TextureSource::Scene>{
                                           "TextureSource::Scene",
                                           {json::required("scene", &TextureSource::Scene::scene, &read_scene_id),
                                            json::optional("artboard", &TextureSource::Scene::artboard,
                                                           &read_node_id)},
                                           kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

}  // namespace

json::Value mesh_source_to_json_value(const domain::MeshSource& source) {
  return std::visit(SourceWriter{}, source.kind);
}

json::Value texture_source_to_json_value(const domain::TextureSource& texture) {
  return std::visit(TextureWriter{}, texture.kind);
}

// Numbers go out unchecked: a metallic of 2 is written as it is. A NaN becomes null, which
// `material_reader` then refuses, so such a material does not survive a round trip.
json::Value material_to_json_value(const domain::Material& material) {
  return Value::object({{"baseColor", rgba_to_json_value(material.base_color)},
                        {"baseColorTexture", texture_source_to_json_value(material.base_color_texture)},
                        {"metallic", f32_value(material.metallic)},
                        {"roughness", f32_value(material.roughness)},
                        {"emissive", rgba_to_json_value(material.emissive)},
                        {"opacity", f32_value(material.opacity)}});
}

void mesh_members_to_json(const domain::Mesh& mesh, json::Value::Object& object) {
  object.push_back({"source", mesh_source_to_json_value(mesh.source)});
  object.push_back({"material", material_to_json_value(mesh.material)});
  object.push_back({"shading", name_value(mesh.shading)});
}

// The union yields the bare `Kind` variant, and this function wraps it in the struct that holds
// it. That gives it the type of `Mesh::source`, so `mesh_reader` can use it as a member reader.
json::Read<domain::MeshSource> read_mesh_source(json::Source& in) {
  auto kind = mesh_source_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return MeshSource{std::move(*kind)};
}

json::Read<domain::TextureSource> read_texture_source(json::Source& in) {
  auto kind = texture_source_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return TextureSource{std::move(*kind)};
}

// A material may also come as an array, matched to the members in this order, so reordering them
// changes what such input means. Five elements instead of six are refused as an invalid length.
const json::Record<domain::Material>& material_reader() {
  static const json::Record<Material> record{
      "Material",
      {json::required("baseColor", &Material::base_color, rgba_reader()),
       json::required("baseColorTexture", &Material::base_color_texture, &read_texture_source),
       json::required("metallic", &Material::metallic), json::required("roughness", &Material::roughness),
       json::required("emissive", &Material::emissive, rgba_reader()),
       json::required("opacity", &Material::opacity)},
      kTaggedRecord};
  return record;
}

// Members are read as they come in the input, and absent ones are reported afterwards. With an
// empty material and no source, the error therefore names `baseColor`, not `source`.
const json::Record<domain::Mesh>& mesh_reader() {
  static const json::Record<Mesh> record{
      "Mesh",
      {json::required("source", &Mesh::source, &read_mesh_source),
       json::required("material", &Mesh::material, material_reader()),
       json::required("shading", &Mesh::shading, names_of<domain::MeshShading>())},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
