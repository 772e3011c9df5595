/*
 * Replaces the import warnings of a scene's root node by a detour through JSON: the scene is
 * written to a value, the root's member is set there, and the value is read back as a new scene.
 * Both conversions can refuse, and either message becomes the error.
 */
#include "protocol/json/import_annotation.hpp"

#include <algorithm>
#include <utility>

#include "base/json/decode.hpp"
#include "infrastructure/format/scene_json.hpp"

namespace florn::protocol {

namespace {

// The member of that name of an object, for changing in place; null when
// absent or not an object.
json::Value* member_of(json::Value& object, std::string_view name) {
  if (object.kind() != json::Value::Kind::Object) return nullptr;
  json::Value::Object& members = object.as_object();
  // The binary search relies on an object's members being sorted by name. It finds the first name
  // not less than the key, so equality still has to be checked.
  const auto found = std::lower_bound(members.begin(), members.end(), name,
                                      [](const json::Value::Member& member, std::string_view key) {
                                        return std::string_view(member.name) < key;
                                      });
  if (found == members.end() || found->name != name) return nullptr;
  return &found->value;
}

}  // namespace

base::Result<domain::Scene, ImportAnnotationError> scene_with_import_note(const domain::Scene& scene,
                                                                         std::string note) {
  auto value = infrastructure::format::scene_to_json_value(scene);
  if (!value) return std::unexpected(ImportAnnotationError{value.error().message()});
  json::Value* nodes = member_of(*value, "nodes");
  // The "nodes" object is keyed by node id in text form.
  json::Value* root = nodes == nullptr ? nullptr : member_of(*nodes, scene.root().to_string());
  // Without a root object nothing is set, and the value goes on to the reader as written.
  if (root != nullptr && root->kind() == json::Value::Kind::Object) {
    json::Value::Array warnings;
    warnings.push_back(json::Value::string(std::move(note)));
    root->set("importWarnings", json::Value::array(std::move(warnings)));
  }
  auto read = json::decode(*value, &infrastructure::format::read_scene);
  if (!read) return std::unexpected(ImportAnnotationError{read.error().message()});
  return std::move(*read);
}

base::Result<void, ImportAnnotationError> annotate_import(domain::Document& document, std::string note) {
  if (document.scenes().empty()) return {};
  const domain::SceneId first = document.scenes().front().id();
  // A failure returns here, before the assignment below, which is what leaves the document
  // unchanged.
  FLORN_TRY(domain::Scene annotated, scene_with_import_note(document.scenes().front(), std::move(note)));
  *document.scene_mut(first) = std::move(annotated);
  return {};
}

}  // namespace florn::protocol
