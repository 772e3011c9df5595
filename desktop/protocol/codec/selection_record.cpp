/*
 * Writes a selection as a run of separated fields and reads the same run back. The fields carry no
 * names, so both functions must keep one order: name, kind, five box values, count, opacity,
 * radii, three flags, blend mode, then the inspector block. The reader is all or nothing: the
 * first field that does not read ends it with nullopt.
 */
#include "protocol/codec/selection_record.hpp"

#include "base/text/format.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {

void append_selection(std::string& out, const Selection& selection) {
  append_field(out, escape_field(selection.name));
  append_field(out, selection.kind);
  for (float value : {selection.x, selection.y, selection.width, selection.height, selection.rotation}) {
    out += kUnitSeparator;
    append_fixed(out, value, 2);
  }
  append_number(out, selection.count);
  // Written whether or not an opacity follows: an absent value is an empty field, and without its
  // separator the later fields would move up one place.
  out += kUnitSeparator;
  if (selection.opacity) append_f32(out, *selection.opacity);
  out += kUnitSeparator;
  if (selection.corner_radius) out += encode_corner_radii(selection.corner_radius);
  for (const auto& flag : {selection.visible, selection.locked, selection.clips_content}) {
    append_field(out, flag ? flag_text(*flag) : "");
  }
  append_field(out, selection.blend_mode ? blend_mode_word(*selection.blend_mode) : "");
  encode_inspector_properties(out, selection.inspector);
}

std::optional<Selection> decode_selection(FieldIter& fields) {
  Selection selection;
  auto name = next_escaped(fields);
  const auto kind = fields.next();
  if (!name || !kind) return std::nullopt;
  selection.name = std::move(*name);
  selection.kind = std::string(*kind);
  for (float* value : {&selection.x, &selection.y, &selection.width, &selection.height, &selection.rotation}) {
    const auto read = next_f32_field(fields);
    if (!read) return std::nullopt;
    *value = *read;
  }
  const auto count = fields.next().and_then(parse_u64);
  const auto opacity = next_optional_finite_f32(fields);
  const auto radii = fields.next();
  // `opacity` is an optional inside an optional: the outer one empty refuses the record, the inner
  // one empty means no opacity.
  if (!count || *count == 0 || !opacity || !radii) return std::nullopt;
  selection.count = *count;
  selection.opacity = *opacity;
  if (!radii->empty()) {
    std::array<float, 4> corners{};
    FieldIter parts = split_fields(*radii, ',');
    for (float& corner : corners) {
      const auto read = parts.next().and_then(parse_finite_f32);
      if (!read) return std::nullopt;
      corner = *read;
    }
    // Exactly four radii: "1,2,3" fails on the fourth read, and "1,2,3,4,5" leaves a part over
    // here.
    if (!parts.done()) return std::nullopt;
    selection.corner_radius = corners;
  }
  for (auto* flag : {&selection.visible, &selection.locked, &selection.clips_content}) {
    const auto read = next_optional_flag(fields);
    if (!read) return std::nullopt;
    *flag = *read;
  }
  const auto blend = fields.next();
  if (!blend) return std::nullopt;
  if (!blend->empty()) {
    selection.blend_mode = blend_mode_from_wire(*blend);
    // An empty field means no blend mode, but an unknown word refuses the whole record.
    if (!selection.blend_mode) return std::nullopt;
  }
  auto inspector = decode_inspector_properties(fields);
  if (!inspector || !fields.done()) return std::nullopt;
  selection.inspector = std::move(*inspector);
  return selection;
}

}  // namespace florn::protocol
