/*
 * Converts strokes to and from JSON, one at a time or as a list. The writer drops most members
 * that are at their defaults and the reader fills them in again from a default-constructed stroke.
 * The two stay in step only while the constants tested in the writer equal the defaults of the
 * domain type.
 */
#include "infrastructure/format/stroke_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"

namespace florn::infrastructure::format {

using json::Value;

json::Value stroke_to_json_value(const domain::Stroke& stroke) {
  Value::Object members;
  members.push_back({"paints", paints_to_json_value(stroke.paints)});
  members.push_back({"width", f32_value(stroke.width)});
  // Always written, the default included.
  members.push_back({"alignment", name_value(stroke.alignment)});
  // Cap and join are left out at Butt and Miter. If the domain defaults changed without these
  // tests, a dropped member would come back as a different value.
  if (stroke.cap != domain::StrokeCap::Butt) members.push_back({"cap", name_value(stroke.cap)});
  if (stroke.join != domain::StrokeJoin::Miter) members.push_back({"join", name_value(stroke.join)});
  // NaN differs from 4.0 and is written, as null.
  if (!(stroke.miter_limit == 4.0F)) members.push_back({"miterLimit", f32_value(stroke.miter_limit)});
  // An empty list is left out and means the same as an absent member.
  if (!stroke.dashes.empty()) {
    Value::Array dashes;
    dashes.reserve(stroke.dashes.size());
    // Goes through f32_value like the single numbers, so a non-finite dash is written as null,
    // which the reader then refuses.
    for (float dash : stroke.dashes) dashes.push_back(f32_value(dash));
    members.push_back({"dashes", Value::array(std::move(dashes))});
  }
  // -0.0 counts as zero; NaN is written.
  if (!(stroke.dash_offset == 0.0F)) members.push_back({"dashOffset", f32_value(stroke.dash_offset)});
  return Value::object(std::move(members));
}

// Appends without looking for an existing "strokes" member, and writes an empty array for an empty
// span; leaving the member out is up to the caller.
void strokes_member_to_json(json::Value::Object& object, std::span<const domain::Stroke> strokes) {
  Value::Array out;
  out.reserve(strokes.size());
  for (const domain::Stroke& stroke : strokes) out.push_back(stroke_to_json_value(stroke));
  object.push_back({"strokes", Value::array(std::move(out))});
}

const json::Record<domain::Stroke>& stroke_reader() {
  using domain::Stroke;
  // The order is also that of the array form, so [[], 1] gives paints and width. The two required
  // members come first, which lets such an array stop after them.
  static const json::Record<Stroke> record{
      "Stroke",
      {json::required("paints", &Stroke::paints, &read_paints), json::required("width", &Stroke::width),
       json::defaulted("alignment", &Stroke::alignment, names_of<domain::StrokeAlignment>()),
       json::defaulted("cap", &Stroke::cap, names_of<domain::StrokeCap>()),
       json::defaulted("join", &Stroke::join, names_of<domain::StrokeJoin>()),
       json::defaulted("miterLimit", &Stroke::miter_limit), json::defaulted("dashes", &Stroke::dashes),
       json::defaulted("dashOffset", &Stroke::dash_offset)},
      kTaggedRecord};
  return record;
}

json::Read<std::vector<domain::Stroke>> read_strokes(json::Source& in) {
  // The list reader is built once around the shared stroke record and reused by later calls.
  static const auto reader = json::list(stroke_reader());
  return reader(in);
}

}  // namespace florn::infrastructure::format
