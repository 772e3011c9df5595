/*
 * Converts effects between the domain's variant type and JSON objects tagged by "type". The four
 * alternatives come in two shapes, shadow and blur, so each shape has one writer template and one
 * record template that serve two types. Writing visits the variant; reading lets a union choose
 * the record by its tag and then wraps the result in an `Effect`. The tags are spelt out on both
 * sides and have to stay the same.
 */
#include "infrastructure/format/effect_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Effect;
using json::Value;

// Both shadow types must keep the same member names for this template to fit them. Every member is
// written, even for a disabled effect, because the matching record requires them all.
template <typename Shadow>
Value shadow_to_json_value(std::string_view type, const Shadow& shadow) {
  return Value::object({{"type", Value::string(std::string(type))},
                        {"offset", vec2_value(shadow.offset)},
                        {"blur", f32_value(shadow.blur)},
                        {"spread", f32_value(shadow.spread)},
                        {"color", rgba_to_json_value(shadow.color)},
                        {"enabled", Value::boolean(shadow.enabled)}});
}

template <typename Blur>
Value blur_to_json_value(std::string_view type, const Blur& blur) {
  return Value::object({{"type", Value::string(std::string(type))},
                        {"radius", f32_value(blur.radius)},
                        {"enabled", Value::boolean(blur.enabled)}});
}

// `std::visit` needs an overload for every alternative, so a new kind of effect does not compile
// until it has a writer here.
struct EffectWriter {
  Value operator()(const Effect::DropShadow& shadow) const { return shadow_to_json_value("dropShadow", shadow); }
  Value operator()(const Effect::InnerShadow& shadow) const { return shadow_to_json_value("innerShadow", shadow); }
  Value operator()(const Effect::LayerBlur& blur) const { return blur_to_json_value("layerBlur", blur); }
  Value operator()(const Effect::BackgroundBlur& blur) const { return blur_to_json_value("backgroundBlur", blur); }
};

// Lists the members that `shadow_to_json_value` writes, apart from "type", which the union deals
// with when it chooses the record.
template <typename Shadow>
json::Record<Shadow> shadow_record(std::string_view name) {
  return json::Record<Shadow>{name,
                              {json::required("offset", &Shadow::offset, &read_vec2),
                               json::required("blur", &Shadow::blur), json::required("spread", &Shadow::spread),
                               json::required("color", &Shadow::color, rgba_reader()),
                               json::required("enabled", &Shadow::enabled)},
                              kTaggedVariant};
}

template <typename Blur>
json::Record<Blur> blur_record(std::string_view name) {
  return json::Record<Blur>{
      name, {json::required("radius", &Blur::radius), json::required("enabled", &Blur::enabled)}, kTaggedVariant};
}

}  // namespace

json::Value effect_to_json_value(const domain::Effect& effect) { return std::visit(EffectWriter{}, effect.kind); }

// Adds the member even when the span is empty, as "effects": []. A caller that wants it left out
// has to test for that before calling.
void effects_member_to_json(json::Value::Object& object, std::span<const domain::Effect> effects) {
  Value::Array out;
  out.reserve(effects.size());
  for (const Effect& effect : effects) out.push_back(effect_to_json_value(effect));
  object.push_back({"effects", Value::array(std::move(out))});
}

const json::Union<domain::Effect::Kind>& effect_kind_reader() {
  using Kind = Effect::Kind;
  // The four records are built as part of this static union, so the templates run on the first
  // call only.
  static const json::Union<Kind> reader{
      "Effect",
      {
          json::variant<Kind>("dropShadow", shadow_record<Effect::DropShadow>("Effect::DropShadow")),
          json::variant<Kind>("innerShadow", shadow_record<Effect::InnerShadow>("Effect::InnerShadow")),
          json::variant<Kind>("layerBlur", blur_record<Effect::LayerBlur>("Effect::LayerBlur")),
          json::variant<Kind>("backgroundBlur", blur_record<Effect::BackgroundBlur>("Effect::BackgroundBlur")),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

json::Read<domain::Effect> read_effect(json::Source& in) {
  // The union yields just the inner variant, so a good result still has to be wrapped, while an
  // error is passed on unchanged.
  auto kind = effect_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Effect{std::move(*kind)};
}

json::Read<std::vector<domain::Effect>> read_effects(json::Source& in) {
  // The list reader is built once and then reused; it applies `read_effect` to each element, in
  // the order of the array.
  static const auto reader = json::list(&read_effect);
  return reader(in);
}

}  // namespace florn::infrastructure::format
