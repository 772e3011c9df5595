/*
 * Converts between the delimited fields of an edit line and typed values. The reader draws text
 * from one iterator, hands it to a wire parser and passes the result through `take`, which turns a
 * refusal into the `failed_` flag plus a default value. Callers must therefore check the flag, or
 * `end`, before using what they read. The writer appends to one string, so its order of calls must
 * match the order in which the reader takes the fields.
 */
#include "protocol/codec/edit_fields.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {
namespace edit_field_detail {

constexpr std::size_t kMaxNameChars = 256;
constexpr std::size_t kMaxColours = 64;

}  // namespace edit_field_detail

std::optional<float> parse_positive(std::string_view text) {
  const auto value = parse_coordinate(text);
  // The negated comparison refuses whatever does not compare greater than zero, so 0 and -0 both
  // end here.
  if (!value || !(*value > 0.0f)) return std::nullopt;
  return value;
}

std::optional<float> parse_non_negative(std::string_view text) {
  const auto value = parse_coordinate(text);
  if (!value || !(*value >= 0.0f)) return std::nullopt;
  return value;
}

std::optional<float> parse_angle(std::string_view text) {
  const auto value = parse_finite_f32(text);
  // Exactly 180 and -180 are refused while 179.9 passes. This bound is far below the coordinate
  // limit, so finite parsing is enough.
  if (!value || !(std::fabs(*value) < 180.0f)) return std::nullopt;
  return value;
}

bool name_fits(std::string_view name) { return base::count_chars(name) <= edit_field_detail::kMaxNameChars; }

// ---------------------------------------------------------------------------
// EditReader

std::string_view EditReader::field() {
  const auto piece = fields_.next();
  if (!piece) {
    // A missing field and an empty one both come back as empty text; only this flag tells them
    // apart.
    failed_ = true;
    return {};
  }
  return *piece;
}

domain::NodeId EditReader::id() { return take(parse_node_id(field())); }

domain::StyleId EditReader::style_id() {
  auto style = domain::StyleId::from_str(field());
  if (!style) {
    failed_ = true;
    return {};
  }
  return *style;
}

domain::SceneId EditReader::scene_id() { return take(parse_scene_id(field())); }

std::optional<domain::NodeId> EditReader::parent() {
  const std::string_view text = field();
  if (text.empty()) return std::nullopt;
  // A malformed id still gives an engaged optional holding a default id, so `failed` is what tells
  // it from a real parent.
  return take(parse_node_id(text));
}

std::uint64_t EditReader::count() { return take(parse_u64(field())); }
float EditReader::coordinate() { return take(parse_coordinate(field())); }
float EditReader::positive() { return take(parse_positive(field())); }
float EditReader::non_negative() { return take(parse_non_negative(field())); }
float EditReader::finite() { return take(parse_finite_f32(field())); }
bool EditReader::flag() { return take(parse_flag(field())); }
std::string EditReader::escaped() { return unescape_field(field()); }

std::string EditReader::rest() { return take(join_remaining_fields(fields_)); }

std::vector<domain::NodeId> EditReader::ids(std::uint64_t min, std::uint64_t max) {
  const std::uint64_t n = count();
  std::vector<domain::NodeId> nodes;
  // The range is judged before `reserve`, so a huge count in the text cannot ask for memory beyond
  // `max` ids.
  if (failed_ || !require(n >= min && n <= max)) return nodes;
  nodes.reserve(n);
  // Stops at the first refused id: with a count of 4 and a bad second id, the vector ends with two
  // entries, the last a default.
  for (std::uint64_t i = 0; i < n && !failed_; ++i) nodes.push_back(id());
  return nodes;
}

domain::Rgba EditReader::colour() {
  const float red = take(parse_unit_interval(field()));
  const float green = take(parse_unit_interval(field()));
  const float blue = take(parse_unit_interval(field()));
  const float alpha = take(parse_unit_interval(field()));
  return {red, green, blue, alpha};
}

std::vector<domain::Rgba> EditReader::colours() {
  std::vector<domain::Rgba> out;
  while (!failed_ && !fields_.done()) {
    // Checked before reading, so 64 colours (256 fields) pass and a 65th fails without its fields
    // being taken.
    if (!require(out.size() < edit_field_detail::kMaxColours)) break;
    out.push_back(colour());
  }
  return out;
}

domain::Stroke EditReader::stroke_entry() {
  domain::Stroke stroke;
  stroke.width = non_negative();
  stroke.alignment = word(domain::from_wire<domain::StrokeAlignment>);
  stroke.cap = word(domain::from_wire<domain::StrokeCap>);
  stroke.join = word(domain::from_wire<domain::StrokeJoin>);
  stroke.miter_limit = non_negative();
  require(stroke.miter_limit >= 1.0f);
  stroke.dash_offset = finite();
  stroke.dashes = take(decode_dash_list(field()));
  // There are two layers of optional here. `take` strips the one for malformed text, and the check
  // below refuses a readable field that holds no list; an empty list still counts as present.
  auto paints = take(decode_paint_list(field()));
  if (require(paints.has_value())) stroke.paints = std::move(*paints);
  return stroke;
}

std::optional<domain::Effect> EditReader::effect() {
  const EffectKind kind = word(effect_kind_from_wire);
  const bool enabled = flag();
  // Leaves before the switch, since a refused word yields a default kind and the values would be
  // read by the wrong layout.
  if (failed_) return std::nullopt;
  domain::Effect effect{domain::Effect::LayerBlur{}};
  switch (kind) {
    case EffectKind::DropShadow:
    case EffectKind::InnerShadow: {
      const float x = coordinate();
      const float y = coordinate();
      const float blur = coordinate();
      const float spread = coordinate();
      const domain::Rgba color = colour();
      if (kind == EffectKind::DropShadow) {
        effect.kind = domain::Effect::DropShadow{{x, y}, blur, spread, color, enabled};
      } else {
        effect.kind = domain::Effect::InnerShadow{{x, y}, blur, spread, color, enabled};
      }
      break;
    }
    case EffectKind::LayerBlur:
      effect.kind = domain::Effect::LayerBlur{coordinate(), enabled};
      break;
    case EffectKind::BackgroundBlur:
      effect.kind = domain::Effect::BackgroundBlur{coordinate(), enabled};
      break;
  }
  // `is_valid` runs only on fully read values. A layer blur of -4 passes as a coordinate and is
  // refused here.
  if (failed_ || !require(effect.is_valid())) return std::nullopt;
  return effect;
}

// ---------------------------------------------------------------------------
// EditWriter

void EditWriter::field(std::string_view text) {
  // The separator goes first, so the verb from the constructor leads the line and an empty text
  // still adds a field.
  line_ += kUnitSeparator;
  line_ += text;
}

void EditWriter::parent(const std::optional<domain::NodeId>& parent) {
  line_ += kUnitSeparator;
  if (parent) line_ += parent->to_string();
}

void EditWriter::count(std::uint64_t value) { fmt::format_to(std::back_inserter(line_), "{}{}", kUnitSeparator, value); }
void EditWriter::number(float value) { field(base::display_f32(value)); }
void EditWriter::flag(bool value) { field(flag_text(value)); }
void EditWriter::escaped(std::string_view text) { field(escape_field(text)); }

void EditWriter::ids(const std::vector<domain::NodeId>& nodes) {
  count(nodes.size());
  for (const auto& node : nodes) id(node);
}

void EditWriter::colour(const domain::Rgba& colour) {
  number(colour.red);
  number(colour.green);
  number(colour.blue);
  number(colour.alpha);
}

void EditWriter::colours(const std::vector<domain::Rgba>& colours) {
  // No count is written because the reader takes every field left, so colours must be the last
  // thing in an edit.
  for (const auto& c : colours) colour(c);
}

void EditWriter::stroke_entry(const domain::Stroke& stroke) {
  number(stroke.width);
  field(domain::to_wire(stroke.alignment));
  field(domain::to_wire(stroke.cap));
  field(domain::to_wire(stroke.join));
  number(stroke.miter_limit);
  number(stroke.dash_offset);
  field(encode_dash_list(stroke.dashes));
  field(encode_paints(std::span<const domain::Paint>(stroke.paints)));
}

void EditWriter::effect(const domain::Effect& effect) {
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, domain::Effect::DropShadow> || std::is_same_v<T, domain::Effect::InnerShadow>) {
          field(effect_kind_word(std::is_same_v<T, domain::Effect::DropShadow> ? EffectKind::DropShadow
                                                                               : EffectKind::InnerShadow));
          flag(kind.enabled);
          number(kind.offset.x);
          number(kind.offset.y);
          number(kind.blur);
          number(kind.spread);
          colour(kind.color);
        } else {
          // Whatever is neither a shadow nor a layer blur is written as a background blur, so a
          // kind added to the variant needs its own branch.
          field(effect_kind_word(std::is_same_v<T, domain::Effect::LayerBlur> ? EffectKind::LayerBlur
                                                                              : EffectKind::BackgroundBlur));
          flag(kind.enabled);
          number(kind.radius);
        }
      },
      effect.kind);
}

}  // namespace florn::protocol
