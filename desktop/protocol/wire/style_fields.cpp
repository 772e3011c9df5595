/*
 * Turns effects, styled text, style values, text layout and sizing into wire text and back.
 * Writers append pieces in a fixed order and readers pull them from a `FieldIter` in that same
 * order, so the appends and the `next()` calls must change together. Readers give a whole value or
 * nothing, but a refusal does not rewind the iterator, so a caller cannot go on reading the line
 * from it. Spans and text style values share one pair of helpers, so a change to the style fields
 * alters both forms.
 */
#include "protocol/wire/style_fields.hpp"

#include <array>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_table.hpp"

namespace florn::protocol {
namespace {

// Position carries the meaning: `append_effect` casts the variant's index to `EffectKind` and
// looks the word up here, so this table, the enum and the alternatives of `Effect::kind` must keep
// one order.
constexpr std::array<std::string_view, 4> kEffectKinds{"drop shadow", "inner shadow", "layer blur",
                                                       "background blur"};
// Written by the index of `LineHeight::kind` and read through `LineHeightMode`. Reordering one
// side alone would give a height the wrong word.
constexpr std::array<std::string_view, 3> kLineHeightModes{"auto", "multiple", "absolute"};
// Used by the writer only, indexed by the alternative held in `StyleValue::kind`.
// `decode_style_value` compares against its own literals, so a changed word must change in both
// places.
constexpr std::array<std::string_view, 3> kStyleKinds{"color", "text", "effect"};

void append_float_field(std::string& line, float value) { append_field(line, base::display_f32(value)); }

// The channel order must stay the one in which `read_rgba` takes the four fields back.
void append_rgba_fields(std::string& line, const domain::Rgba& color) {
  append_float_field(line, color.red);
  append_float_field(line, color.green);
  append_float_field(line, color.blue);
  append_float_field(line, color.alpha);
}

// ---------------------------------------------------------------------------
// Effects

void append_effect(std::string& out, const domain::Effect& effect) {
  // An enabled drop shadow with offset (0, 4), blur 4, spread 0 and black at a quarter alpha comes
  // out as "drop shadow|1|0,4,4,0,0,0,0,0.25".
  const EffectKind kind = static_cast<EffectKind>(effect.kind.index());
  fmt::format_to(std::back_inserter(out), "{}|{}|", effect_kind_word(kind), flag_text(effect.enabled()));
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // Both shadows share one layout of eight numbers. The else branch serves the two blurs, so
        // a new effect kind without a `radius` member stops the build here.
        if constexpr (std::is_same_v<T, domain::Effect::DropShadow> ||
                      std::is_same_v<T, domain::Effect::InnerShadow>) {
          fmt::format_to(std::back_inserter(out), "{},{},{},{},{},{},{},{}", base::display_f32(value.offset.x),
                         base::display_f32(value.offset.y), base::display_f32(value.blur),
                         base::display_f32(value.spread), base::display_f32(value.color.red),
                         base::display_f32(value.color.green), base::display_f32(value.color.blue),
                         base::display_f32(value.color.alpha));
        } else {
          out += base::display_f32(value.radius);
        }
      },
      effect.kind);
}

std::optional<domain::Effect> decode_effect(std::string_view text) {
  FieldIter parts = split_fields(text, '|');
  const auto kind = parts.next().and_then(effect_kind_from_wire);
  const auto enabled = parts.next().and_then(parse_flag);
  const auto parameters_text = parts.next();
  // A missing piece shows as an empty optional, and `done()` refuses a fourth one, as in "layer
  // blur|1|1|x".
  if (!kind || !enabled || !parameters_text || !parts.done()) return std::nullopt;
  std::array<float, 8> p{};
  std::size_t count = 0;
  FieldIter pieces = split_fields(*parameters_text, ',');
  while (auto piece = pieces.next()) {
    const auto value = parse_f32(*piece);
    // The count is tested before the store, so a ninth number is refused instead of being written
    // past the array.
    if (!value || count == p.size()) return std::nullopt;
    p[count++] = *value;
  }
  const bool shadow = *kind == EffectKind::DropShadow || *kind == EffectKind::InnerShadow;
  // The count must match the kind exactly: "layer blur|1|1,2" is refused although both pieces are
  // numbers, and so is a shadow with seven.
  if (count != (shadow ? 8U : 1U)) return std::nullopt;
  // Also built for a blur, where the last four entries still hold their initial zeros and the
  // colour goes unused.
  const domain::Rgba color{p[4], p[5], p[6], p[7]};
  switch (*kind) {
    case EffectKind::DropShadow:
      return domain::Effect{domain::Effect::DropShadow{{p[0], p[1]}, p[2], p[3], color, *enabled}};
    case EffectKind::InnerShadow:
      return domain::Effect{domain::Effect::InnerShadow{{p[0], p[1]}, p[2], p[3], color, *enabled}};
    case EffectKind::LayerBlur:
      return domain::Effect{domain::Effect::LayerBlur{p[0], *enabled}};
    case EffectKind::BackgroundBlur:
      return domain::Effect{domain::Effect::BackgroundBlur{p[0], *enabled}};
  }
  // Each enumerator returns above, so control cannot arrive here. An enumerator added without a
  // case would make this line undefined behaviour.
  std::unreachable();
}

// ---------------------------------------------------------------------------
// Text style fields shared by spans and text style values

void append_text_style(std::string& line, const domain::TextStyle& style) {
  // The family is free text and has to be escaped, since a raw US in it would split the field; the
  // other fields are numbers and fixed words.
  append_field(line, escape_field(style.family));
  append_float_field(line, style.size);
  append_field(line, domain::to_wire(style.weight));
  append_field(line, domain::to_wire(style.style));
  append_rgba_fields(line, style.color);
  append_float_field(line, style.letter_spacing);
}

// Takes nine fields: family, size, weight, style, four channels and spacing. Size and spacing must
// be finite, unlike effect parameters, where `parse_f32` lets "inf" through.
std::optional<domain::TextStyle> read_text_style(FieldIter& fields) {
  const auto family = fields.next();
  const auto size = fields.next().and_then(parse_finite_f32);
  const auto weight = fields.next().and_then(domain::from_wire<domain::FontWeight>);
  const auto style = fields.next().and_then(domain::from_wire<domain::FontStyle>);
  const auto color = read_rgba(fields);
  const auto spacing = fields.next().and_then(parse_finite_f32);
  // Only the presence of the family is tested, so an empty one passes, while an empty size fails
  // as a number.
  if (!family || !size || !weight || !style || !color || !spacing) return std::nullopt;
  return domain::TextStyle{unescape_field(*family), *size, *weight, *style, *color, *spacing};
}

// Three outcomes need two channels. An empty field gives nothing with `ok` true, a missing field
// or a bad number gives nothing with `ok` false, and a good number gives its value with `ok` true.
// A caller must look at `ok`, because an empty result alone does not tell absence from refusal.
std::optional<float> read_optional_finite(FieldIter& fields, bool& ok) {
  const auto text = fields.next();
  ok = text.has_value();
  if (!ok || text->empty()) return std::nullopt;
  const auto value = parse_finite_f32(*text);
  ok = value.has_value();
  return value;
}

}  // namespace

std::optional<EffectKind> effect_kind_from_wire(std::string_view word) {
  return word_from_table<EffectKind>(kEffectKinds, word);
}
std::string_view effect_kind_word(EffectKind kind) { return word_in_table(kEffectKinds, kind); }
std::optional<LineHeightMode> line_height_mode_from_wire(std::string_view word) {
  return word_from_table<LineHeightMode>(kLineHeightModes, word);
}
std::string_view line_height_mode_word(LineHeightMode mode) {
  return word_in_table(kLineHeightModes, mode);
}

std::string encode_effects(std::span<const domain::Effect> effects) {
  std::string out;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (i > 0) out += ';';
    append_effect(out, effects[i]);
  }
  return out;
}

std::optional<std::vector<domain::Effect>> decode_effect_list(std::string_view text) {
  std::vector<domain::Effect> effects;
  // Settled before splitting because an empty piece is not an effect; for that reason the trailing
  // ";" in "layer blur|1|2;" refuses the whole list.
  if (text.empty()) return effects;
  FieldIter pieces = split_fields(text, ';');
  while (auto piece = pieces.next()) {
    auto effect = decode_effect(*piece);
    if (!effect) return std::nullopt;
    effects.push_back(*effect);
  }
  return effects;
}

void encode_text_span(std::string& line, const domain::TextSpan& span) {
  append_field(line, escape_field(span.text));
  append_text_style(line, span.style);
}

std::optional<domain::TextSpan> decode_text_span(FieldIter& fields) {
  const auto text = fields.next();
  if (!text) return std::nullopt;
  auto style = read_text_style(fields);
  if (!style) return std::nullopt;
  // The last member is the colour-style reference, left unset because these fields do not hold it;
  // `encode_span_color_styles` writes the references as a text of their own.
  return domain::TextSpan{unescape_field(*text), std::move(*style), std::nullopt};
}

void encode_style_value(std::string& line, const domain::StyleValue& value) {
  append_field(line, kStyleKinds[value.kind.index()]);
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, domain::StyleValue::Color>) {
          // The span makes the optional present, so a colour style without paints is written as
          // the empty text and not as "-", which `decode_style_value` refuses.
          append_field(line, encode_paints(std::span<const domain::Paint>(kind.paints)));
        } else if constexpr (std::is_same_v<T, domain::StyleValue::Effect>) {
          append_field(line, encode_effects(kind.effects));
        } else {
          append_text_style(line, kind.style);
        }
      },
      value.kind);
}

std::optional<domain::StyleValue> decode_style_value(FieldIter& fields) {
  const auto kind = fields.next();
  if (!kind) return std::nullopt;
  if (*kind == "color") {
    auto paints = fields.next().and_then(decode_paint_list);
    // Two refusals in one test: `!paints` is a missing field or bad text, `!*paints` is the
    // well-formed "-", an absent list that a colour style cannot hold.
    if (!paints || !*paints) return std::nullopt;
    return domain::StyleValue{domain::StyleValue::Color{std::move(**paints)}};
  }
  if (*kind == "effect") {
    auto effects = fields.next().and_then(decode_effect_list);
    if (!effects) return std::nullopt;
    return domain::StyleValue{domain::StyleValue::Effect{std::move(*effects)}};
  }
  if (*kind == "text") {
    auto style = read_text_style(fields);
    if (!style) return std::nullopt;
    return domain::StyleValue{domain::StyleValue::Text{std::move(*style)}};
  }
  return std::nullopt;
}

void encode_text_layout(std::string& line, const domain::TextBlock& layout) {
  const auto& height = layout.line_height.kind;
  append_field(line, kLineHeightModes[height.index()]);
  // Stays 0 for an automatic height, as `get_if` gives null for an alternative that is not held.
  // The field is written all the same, so the number of fields does not depend on the mode.
  float value = 0.0f;
  if (const auto* multiple = std::get_if<domain::LineHeight::Multiple>(&height)) value = multiple->factor;
  if (const auto* absolute = std::get_if<domain::LineHeight::Absolute>(&height)) value = absolute->value;
  append_float_field(line, value);
  append_float_field(line, layout.paragraph_spacing);
  append_field(line, domain::to_wire(layout.align));
  append_field(line, domain::to_wire(layout.vertical_align));
  append_field(line, domain::to_wire(layout.resize));
  append_field(line, domain::to_wire(layout.truncate));
}

std::optional<domain::TextBlock> decode_text_layout(std::string_view mode_word, FieldIter& fields) {
  const auto mode = line_height_mode_from_wire(mode_word);
  // Parsed whatever the mode, so "auto" needs a finite number here too and then drops it: a 7 read
  // with "auto" is written back as 0.
  const auto value = fields.next().and_then(parse_finite_f32);
  const auto spacing = fields.next().and_then(parse_finite_f32);
  const auto align = fields.next().and_then(domain::from_wire<domain::TextAlign>);
  const auto vertical = fields.next().and_then(domain::from_wire<domain::TextVerticalAlign>);
  const auto resize = fields.next().and_then(domain::from_wire<domain::TextResize>);
  const auto truncate = fields.next().and_then(domain::from_wire<domain::TextTruncate>);
  // The mode is tested last, together with the rest, so an unknown word is refused only after the
  // six fields have been asked for.
  if (!mode || !value || !spacing || !align || !vertical || !resize || !truncate) return std::nullopt;
  domain::LineHeight height;
  switch (*mode) {
    case LineHeightMode::Auto:
      height.kind = domain::LineHeight::Auto{};
      break;
    case LineHeightMode::Multiple:
      height.kind = domain::LineHeight::Multiple{*value};
      break;
    case LineHeightMode::Absolute:
      height.kind = domain::LineHeight::Absolute{*value};
      break;
  }
  return domain::TextBlock{height, *spacing, *align, *vertical, *resize, *truncate};
}

std::string encode_span_color_styles(std::span<const domain::TextSpan> spans) {
  std::string out;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Entries match spans by position, so an unstyled span must still take one: with only the
    // middle of three styled, the text is "-", the id and "-".
    if (i > 0) out += ',';
    out += spans[i].color_style ? spans[i].color_style->to_string() : std::string("-");
  }
  return out;
}

void encode_sizing(std::string& line, const domain::AxisSizing& axis) {
  append_field(line, domain::to_wire(axis.mode));
  // An absent bound is an empty field, not a dropped one, so max keeps its place behind min. A
  // bound of 0 is written as a number and stays distinct from none.
  append_field(line, axis.min ? base::display_f32(*axis.min) : std::string());
  append_field(line, axis.max ? base::display_f32(*axis.max) : std::string());
}

std::optional<domain::AxisSizing> decode_sizing(FieldIter& fields) {
  const auto mode = fields.next().and_then(domain::from_wire<domain::SizingMode>);
  bool min_ok = false;
  bool max_ok = false;
  const auto min = read_optional_finite(fields, min_ok);
  const auto max = read_optional_finite(fields, max_ok);
  // Tests the flags and not the bounds, since an absent bound is legal. After "fixed" and a single
  // empty field the line has ended, so `max_ok` is false and the sizing is refused.
  if (!mode || !min_ok || !max_ok) return std::nullopt;
  return domain::AxisSizing{*mode, min, max};
}

}  // namespace florn::protocol
