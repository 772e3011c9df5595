#pragma once
// Effect lists, styled text, style values, paragraph layout and sizing on
// the control wire. The effect list is one field ("|", "," and ";" inside);
// the others are field forms: writers append fields, each after a US, to
// the line being built, and readers take consecutive fields from the line's
// iterator without looking at what follows their last field.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/paint/effect.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/text.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

enum class EffectKind { DropShadow, InnerShadow, LayerBlur, BackgroundBlur };
enum class LineHeightMode { Auto, Multiple, Absolute };

std::optional<EffectKind> effect_kind_from_wire(std::string_view word);
std::string_view effect_kind_word(EffectKind kind);
std::optional<LineHeightMode> line_height_mode_from_wire(std::string_view word);
std::string_view line_height_mode_word(LineHeightMode mode);

// Effects bottom to top joined by ";"; the empty text for none.
std::string encode_effects(std::span<const domain::Effect> effects);
// The empty text is the empty list; "-" is refused. Parameters are read as
// float text only: ranges are `Effect::is_valid`'s.
std::optional<std::vector<domain::Effect>> decode_effect_list(std::string_view text);

// Ten fields: text, family (both field-escaped), size, weight, style, four
// colour channels, letter spacing. The colour-style reference is not carried.
void encode_text_span(std::string& line, const domain::TextSpan& span);
std::optional<domain::TextSpan> decode_text_span(FieldIter& fields);

// A kind word ("color", "text" or "effect") and that kind's fields.
void encode_style_value(std::string& line, const domain::StyleValue& value);
std::optional<domain::StyleValue> decode_style_value(FieldIter& fields);

// Seven fields: line-height mode and value ("0" for auto), paragraph
// spacing, alignment, vertical alignment, resize, truncation. The reader is
// handed the mode word its caller already took.
void encode_text_layout(std::string& line, const domain::TextBlock& layout);
std::optional<domain::TextBlock> decode_text_layout(std::string_view mode_word, FieldIter& fields);

// One entry per span joined by ","; "-" for a span without a colour style.
std::string encode_span_color_styles(std::span<const domain::TextSpan> spans);

// Three fields for one axis: mode, min and max (empty when absent). Min and
// max are not compared here.
void encode_sizing(std::string& line, const domain::AxisSizing& axis);
std::optional<domain::AxisSizing> decode_sizing(FieldIter& fields);

}  // namespace florn::protocol
