/*
 * Writes the environment's four members into an object the caller supplies, and reads them back
 * through a single record that ties each member name to its field.
 */
#include "infrastructure/format/environment_json.hpp"

#include "base/json/readers.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/scene_json.hpp"

namespace florn::infrastructure::format {

using json::Value;

void environment_members_to_json(const domain::Environment& environment, json::Value::Object& object) {
  // The key is written even without an asset, with null as its value, which the optional entry of
  // the reader takes back as none.
  object.push_back({"hdri", environment.hdri ? Value::string(environment.hdri->to_string()) : Value::null()});
  object.push_back({"intensity", f32_value(environment.intensity)});
  object.push_back({"rotation", f32_value(environment.rotation)});
  object.push_back({"background", background_to_json_value(environment.background)});
}

const json::Record<domain::Environment>& environment_reader() {
  using domain::Environment;
  // Built on the first call and shared afterwards. The lambda fixes the second argument of
  // read_background to true, which admits an index as the background's tag.
  static const json::Record<Environment> record{
      "Environment",
      {json::optional("hdri", &Environment::hdri, json::parsed_text(&domain::AssetId::from_str)),
       json::required("intensity", &Environment::intensity), json::required("rotation", &Environment::rotation),
       json::required("background", &Environment::background,
                      [](json::Source& in) { return read_background(in, true); })},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
