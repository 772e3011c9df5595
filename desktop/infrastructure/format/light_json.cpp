/*
 * Writes a light's members into an object the caller supplies and reads them back as a record. The
 * light kind is a nested object with its own "type" tag, written by a visitor and read through a
 * tagged union. Nothing is left out at a default value, which is why the reader can require every
 * member.
 */
#include "infrastructure/format/light_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "base/json/tagged_union.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Light;
using domain::LightKind;
using json::Value;

// std::visit needs an overload for each alternative, so a new light kind does not compile until it
// is written here. The union below gives no such warning and must be extended by hand.
struct KindWriter {
  Value operator()(const LightKind::Directional&) const {
    return Value::object({{"type", Value::string("directional")}});
  }
  Value operator()(const LightKind::Point& point) const {
    return Value::object({{"type", Value::string("point")}, {"range", f32_value(point.range)}});
  }
  Value operator()(const LightKind::Spot& spot) const {
    // The snake-case "cone_angle" is part of the format, unlike "castsShadows" on the light
    // itself. The reader looks for this exact spelling, and "coneAngle" ends in a missing field.
    return Value::object({{"type", Value::string("spot")},
                          {"range", f32_value(spot.range)},
                          {"cone_angle", f32_value(spot.cone_angle)}});
  }
};

// With index_tags on, a number can stand for the name: 0 is directional, 1 point and 2 spot. The
// order of this list is therefore part of the format, and new kinds belong at the end.
const json::Union<LightKind::Kind>& light_kind_union() {
  using Kind = LightKind::Kind;
  static const json::Union<Kind> reader{
      "LightKind",
      {
          json::unit_variant<Kind>("directional", Kind{LightKind::Directional{}}),
          json::variant<Kind>("point", json::Record<LightKind::Point>{
                                           "LightKind::Point",
                                           {json::required("range", &LightKind::Point::range)},
                                           kTaggedVariant}),
          json::variant<Kind>("spot", json::Record<LightKind::Spot>{
                                          "LightKind::Spot",
                                          {json::required("range", &LightKind::Spot::range),
                                           json::required("cone_angle", &LightKind::Spot::cone_angle)},
                                          kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

}  // namespace

void light_members_to_json(const domain::Light& light, json::Value::Object& object) {
  object.push_back({"kind", std::visit(KindWriter{}, light.kind.kind)});
  object.push_back({"color", rgba_to_json_value(light.color)});
  object.push_back({"intensity", f32_value(light.intensity)});
  object.push_back({"castsShadows", Value::boolean(light.casts_shadows)});
}

// The union yields the bare variant, so success is wrapped in LightKind and an error is passed on.
json::Read<domain::LightKind> read_light_kind(json::Source& in) {
  auto kind = light_kind_union()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return LightKind{std::move(*kind)};
}

const json::Record<domain::Light>& light_reader() {
  static const json::Record<Light> record{
      "Light",
      {json::required("kind", &Light::kind, &read_light_kind), json::required("color", &Light::color, rgba_reader()),
       json::required("intensity", &Light::intensity), json::required("castsShadows", &Light::casts_shadows)},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
