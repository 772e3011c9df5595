/*
 * Converts a scene instance to JSON members and back. Writing appends to an object the caller
 * owns; reading goes through one shared record that ties each name to a field and its reader. The
 * two sides must agree: a member skipped on writing has to be defaulted on reading, or a plain
 * instance could not be read back.
 */
#include "infrastructure/format/scene_instance_json.hpp"

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/layout_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/overrides_json.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "infrastructure/format/stroke_json.hpp"

namespace florn::infrastructure::format {

using json::Value;

// Appends without clearing and adds no "type" member, so the tag is left to the caller.
void scene_instance_members_to_json(const domain::SceneInstance& instance,
                                    json::Value::Object& object) {
  object.push_back({"scene", id_value(instance.scene)});
  object.push_back({"size", vec2_value(instance.size)});
  object.push_back({"interaction", name_value(instance.interaction)});
  // Written as null when unset, so the member is present in either case.
  object.push_back({"autoRotateSeconds",
                    instance.auto_rotate_seconds ? f32_value(*instance.auto_rotate_seconds) : Value::null()});
  object.push_back({"background", background_to_json_value(instance.background)});
  object.push_back({"quality", name_value(instance.quality)});
  if (!instance.strokes.empty()) strokes_member_to_json(object, instance.strokes);
  // Compares by value, so a corner of -0.0 counts as square and writes nothing.
  if (!corner_radius_is_zero(instance.corner_radius)) {
    object.push_back({"cornerRadius", corner_radius_to_json_value(instance.corner_radius)});
  }
  if (!instance.overrides.empty()) object.push_back({"overrides", overrides_to_json_value(instance.overrides)});
}

const json::Record<domain::SceneInstance>& scene_instance_reader() {
  using domain::SceneInstance;
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. A new field needs an entry here as well as in the writer above.
  static const json::Record<SceneInstance> record{
      "SceneInstance",
      {json::required("scene", &SceneInstance::scene, &read_scene_id),
       json::required("size", &SceneInstance::size, &read_vec2),
       json::required("interaction", &SceneInstance::interaction, names_of<domain::InstanceInteraction>()),
       json::optional("autoRotateSeconds", &SceneInstance::auto_rotate_seconds),
       json::required("background", &SceneInstance::background,
                      [](json::Source& in) { return read_background(in, true); }),
       json::required("quality", &SceneInstance::quality, names_of<domain::InstanceQuality>()),
       json::defaulted("strokes", &SceneInstance::strokes, &read_strokes),
       json::defaulted("cornerRadius", &SceneInstance::corner_radius, corner_radius_reader()),
       json::defaulted("overrides", &SceneInstance::overrides, &read_overrides)},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
