#pragma once
// The mesh payload in the document's JSON form: the geometry source
// ("imported", "box", "sphere", "plane", tagged by "type"), the material
// with its base colour texture ("none", "image", "scene") and the shading.
// Every member is always written and always required; the readers work in
// the tagged-record context, where a found null reads "null" and a tag may
// be given as its variant's index.

#include <vector>

#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/scene/mesh.hpp"

namespace florn::infrastructure::format {

// Adds "source", "material" and "shading" after the payload's "type".
void mesh_members_to_json(const domain::Mesh& mesh, json::Value::Object& object);
json::Value mesh_source_to_json_value(const domain::MeshSource& source);
json::Value material_to_json_value(const domain::Material& material);
json::Value texture_source_to_json_value(const domain::TextureSource& texture);

// "struct Mesh": source, material and shading, all required.
const json::Record<domain::Mesh>& mesh_reader();
json::Read<domain::MeshSource> read_mesh_source(json::Source& in);
// "struct Material": all six members required, unknown ones skipped.
const json::Record<domain::Material>& material_reader();
json::Read<domain::TextureSource> read_texture_source(json::Source& in);

}  // namespace florn::infrastructure::format
