/*
 * Turns one property edit into a wire line, the property's word followed by its value fields, and
 * back. Each property has one each_field overload that lists its members with a form tag, and both
 * directions run it, so reading and writing agree on the order. Decoding looks up the word's
 * position, calls the reader at that position, applies the extra checks and requires the fields to
 * end; encoding takes the position from the variant. The word table, the variant's alternatives
 * and the reader and maker tables therefore share one order.
 */
#include "protocol/codec/property.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/word_index.hpp"

namespace florn::protocol {
namespace {

// ---------------------------------------------------------------------------
// Field forms

struct CountForm {};
// Has the same member type and written digits as CountForm; only the parser that reads it differs.
struct CanonicalForm {};
// An unsigned number from 0 to N - 1, so Below<4> takes 3 and refuses 4. The bound is applied on
// reading only.
template <std::uint64_t N>
struct Below {};
// A signed number from -1 to 7, both ends included, again bounded on reading only.
struct StackForm {};
struct NumberForm {};
struct UnitForm {};
// A float that may be absent; absence is an empty field, not a missing one.
struct OptionalNumberForm {};
struct FlagForm {};
// Text in the percent encoding of encode_font_family, used for messages, suffixes and export names
// as well as font families.
struct EncodedForm {};
struct EscapedForm {};
struct WordForm {};
struct PaintForm {};
struct StyleIdForm {};
// A field that has to be present and hold no text.
struct EmptyForm {};

// The tags are empty objects: their type alone picks the read_field and write_field overload,
// which lets two forms treat the same member type differently, as kNumber and kUnit do for float.
constexpr CountForm kCount;
constexpr CanonicalForm kCanonical;
constexpr StackForm kStack;
constexpr NumberForm kNumber;
constexpr UnitForm kUnit;
constexpr OptionalNumberForm kOptionalNumber;
constexpr FlagForm kFlag;
constexpr EncodedForm kEncoded;
constexpr EscapedForm kEscaped;
constexpr WordForm kWord;
constexpr PaintForm kPaint;
constexpr StyleIdForm kStyleId;
constexpr EmptyForm kEmpty;

// Words of the enumerations a property carries: the domain's tables, and
// the protocol's own for effect kinds, line-height modes and blend modes.
template <typename E>
std::optional<E> word_from(std::string_view text) {
  if constexpr (std::is_same_v<E, EffectKind>) {
    return effect_kind_from_wire(text);
  } else if constexpr (std::is_same_v<E, LineHeightMode>) {
    return line_height_mode_from_wire(text);
  } else if constexpr (std::is_same_v<E, domain::BlendMode>) {
    return blend_mode_from_wire(text);
  } else {
    return domain::from_wire<E>(text);
  }
}

// These plain overloads win over the template below for their exact types. They have to name the
// same types as the branches of word_from, or a word would be written from one table and read
// through another.
std::string_view word_of(EffectKind kind) { return effect_kind_word(kind); }
std::string_view word_of(LineHeightMode mode) { return line_height_mode_word(mode); }
std::string_view word_of(domain::BlendMode mode) { return blend_mode_word(mode); }
template <typename E>
std::string_view word_of(E value) {
  return domain::to_wire(value);
}

std::optional<float> parse_number(std::string_view text) { return parse_coordinate(text); }

// On failure `out` keeps its earlier value; the caller goes by the returned flag.
bool read_field(CountForm, std::string_view text, std::uint64_t& out) {
  const auto value = parse_u64(text);
  if (value) out = *value;
  return value.has_value();
}
bool read_field(CanonicalForm, std::string_view text, std::uint64_t& out) {
  const auto value = parse_canonical_u64(text);
  if (value) out = *value;
  return value.has_value();
}
template <std::uint64_t N>
bool read_field(Below<N>, std::string_view text, std::uint64_t& out) {
  const auto value = parse_u64(text);
  if (!value || *value >= N) return false;
  out = *value;
  return true;
}
bool read_field(StackForm, std::string_view text, std::int32_t& out) {
  const auto value = parse_i32(text);
  if (!value || *value < -1 || *value > 7) return false;
  out = *value;
  return true;
}
bool read_field(NumberForm, std::string_view text, float& out) {
  const auto value = parse_number(text);
  if (value) out = *value;
  return value.has_value();
}
bool read_field(UnitForm, std::string_view text, float& out) {
  const auto value = parse_unit_interval(text);
  if (value) out = *value;
  return value.has_value();
}
bool read_field(OptionalNumberForm, std::string_view text, std::optional<float>& out) {
  // Empty text is a success without a value and is settled before parsing, since a failed parse
  // leaves `out` without a value too. Only the returned flag tells the two apart.
  if (text.empty()) {
    out.reset();
    return true;
  }
  out = parse_number(text);
  return out.has_value();
}
bool read_field(FlagForm, std::string_view text, bool& out) {
  const auto value = parse_flag(text);
  if (value) out = *value;
  return value.has_value();
}
// This reader and the one for escaped text accept whatever they are given; limits on the content
// are left to check.
bool read_field(EncodedForm, std::string_view text, std::string& out) {
  out = decode_font_family(text);
  return true;
}
bool read_field(EscapedForm, std::string_view text, std::string& out) {
  out = unescape_field(text);
  return true;
}
template <typename E>
bool read_field(WordForm, std::string_view text, E& out) {
  const auto value = word_from<E>(text);
  if (value) out = *value;
  return value.has_value();
}
bool read_field(PaintForm, std::string_view text, domain::Paint& out) {
  auto paint = decode_single_paint(text);
  if (paint) out = std::move(*paint);
  return paint.has_value();
}
bool read_field(StyleIdForm, std::string_view text, domain::StyleId& out) {
  auto id = domain::StyleId::from_str(text);
  if (!id) return false;
  out = *id;
  return true;
}
bool read_field(EmptyForm, std::string_view text, std::monostate&) { return text.empty(); }

void write_field(CountForm, std::uint64_t value, std::string& out) {
  const fmt::format_int digits(value);
  out.append(digits.data(), digits.size());
}
void write_field(CanonicalForm, std::uint64_t value, std::string& out) { write_field(kCount, value, out); }
template <std::uint64_t N>
void write_field(Below<N>, std::uint64_t value, std::string& out) {
  write_field(kCount, value, out);
}
void write_field(StackForm, std::int32_t value, std::string& out) {
  const fmt::format_int digits(value);
  out.append(digits.data(), digits.size());
}
void write_field(NumberForm, float value, std::string& out) { base::append_display_f32(out, value); }
void write_field(UnitForm, float value, std::string& out) { base::append_display_f32(out, value); }
// Absence appends nothing. encode has already put the separator, so the field still counts: an
// unset "min width" is the word, US and no text.
void write_field(OptionalNumberForm, const std::optional<float>& value, std::string& out) {
  if (value) base::append_display_f32(out, *value);
}
void write_field(FlagForm, bool value, std::string& out) { out += flag_text(value); }
void write_field(EncodedForm, const std::string& value, std::string& out) { out += encode_font_family(value); }
void write_field(EscapedForm, const std::string& value, std::string& out) { out += escape_field(value); }
template <typename E>
void write_field(WordForm, E value, std::string& out) {
  out += word_of(value);
}
void write_field(PaintForm, const domain::Paint& value, std::string& out) { append_paint(out, value); }
void write_field(StyleIdForm, const domain::StyleId& value, std::string& out) { out += value.to_string(); }
void write_field(EmptyForm, std::monostate, std::string&) {}

// ---------------------------------------------------------------------------
// The property table

constexpr std::array<std::string_view, 86> kPropertyWords{
    "agent activity",
    "export add",
    "export remove",
    "export setting",
    "export publish",
    "place icon",
    "theme list",
    "theme apply",
    "theme create",
    "theme import",
    "theme export",
    "constraint horizontal",
    "constraint vertical",
    "constraint point",
    "effect add",
    "effect remove",
    "effect move",
    "effect enabled",
    "effect offset x",
    "effect offset y",
    "effect blur",
    "effect spread",
    "effect color",
    "effect radius",
    "text family",
    "text weight",
    "text style",
    "text size",
    "text line height mode",
    "text line height value",
    "text letter spacing",
    "text paragraph spacing",
    "text align",
    "text vertical align",
    "text resize",
    "text truncate",
    "auto layout",
    "layout direction",
    "layout wrap",
    "layout gap",
    "layout padding",
    "padding top",
    "padding right",
    "padding bottom",
    "padding left",
    "layout primary align",
    "layout cross align",
    "opacity",
    "rotation",
    "corner radius",
    "visible",
    "locked",
    "clips content",
    "blend mode",
    "flip horizontal",
    "flip vertical",
    "width mode",
    "height mode",
    "min width",
    "max width",
    "min height",
    "max height",
    "radius top left",
    "radius top right",
    "radius bottom right",
    "radius bottom left",
    "proportional width",
    "proportional height",
    "paint color",
    "paint value",
    "paint style",
    "paint opacity",
    "paint enabled",
    "paint add",
    "paint remove",
    "paint move",
    "stroke add",
    "stroke remove",
    "stroke move",
    "stroke width",
    "stroke alignment",
    "stroke cap",
    "stroke join",
    "stroke dash",
    "stroke dash count",
    "stroke dash offset",
};

// The value fields of each property in wire order, each with its form.
template <typename F>
void each_field(Property::AgentActivity& p, F&& field) {
  field(kFlag, p.active);
  field(kEncoded, p.message);
}
template <typename F>
void each_field(Property::ExportAdd& p, F&& field) {
  field(kCount, p.view);
  field(kCount, p.position);
}
template <typename F>
void each_field(Property::ExportRemove& p, F&& field) {
  field(kCount, p.view);
  field(kCount, p.position);
}
template <typename F>
void each_field(Property::ExportSetting& p, F&& field) {
  field(kCount, p.view);
  field(kCount, p.position);
  field(kWord, p.format);
  field(kNumber, p.scale);
  field(kEncoded, p.suffix);
}
template <typename F>
void each_field(Property::ExportPublish& p, F&& field) {
  field(kCount, p.view);
  field(kCount, p.first);
  field(kCount, p.second);
  field(kEncoded, p.name);
  field(kFlag, p.flag);
}
template <typename F>
void each_field(Property::PlaceIcon& p, F&& field) {
  field(kCount, p.view);
  field(kCount, p.position);
}
template <typename F>
void each_field(Property::ThemeList&, F&& field) {
  // The property has no members, yet its line carries one empty field: "theme list" alone is
  // refused, and so is text in that field. The local only gives the callback something to refer
  // to.
  std::monostate none;
  field(kEmpty, none);
}
template <typename F>
void each_field(Property::ThemeApply& p, F&& field) {
  // The theme edits that carry a view read it with the canonical parser, unlike the exports and
  // the icon above.
  field(kCanonical, p.view);
  field(kCount, p.position);
}
template <typename F>
void each_field(Property::ThemeCreate& p, F&& field) {
  field(kCanonical, p.view);
  // Theme names and packages go through escape_field, while export names use the percent encoding,
  // so the two are not interchangeable on the wire.
  field(kEscaped, p.name);
}
template <typename F>
void each_field(Property::ThemeImport& p, F&& field) {
  field(kCanonical, p.view);
  field(kEscaped, p.package);
}
template <typename F>
void each_field(Property::ThemeExport& p, F&& field) {
  field(kCanonical, p.view);
  field(kCount, p.position);
}
template <typename F>
void each_field(Property::ConstraintHorizontal& p, F&& field) {
  field(kWord, p.anchor);
}
template <typename F>
void each_field(Property::ConstraintVertical& p, F&& field) {
  field(kWord, p.anchor);
}
template <typename F>
void each_field(Property::ConstraintPoint& p, F&& field) {
  field(kWord, p.horizontal);
  field(kWord, p.vertical);
}
template <typename F>
void each_field(Property::EffectAdd& p, F&& field) {
  field(kWord, p.kind);
}
template <typename F>
void each_field(Property::EffectRemove& p, F&& field) {
  // Effect positions run from 0 to 15 here and in the effect properties that follow.
  field(Below<16>{}, p.effect);
}
template <typename F>
void each_field(Property::EffectMove& p, F&& field) {
  field(Below<16>{}, p.from);
  field(Below<16>{}, p.to);
}
template <typename F>
void each_field(Property::EffectEnabled& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kFlag, p.enabled);
}
template <typename F>
void each_field(Property::EffectOffsetX& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::EffectOffsetY& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::EffectBlur& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::EffectSpread& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::EffectColor& p, F&& field) {
  field(Below<16>{}, p.effect);
  // One channel, 0 to 3, is set per edit: the fields 2, 3 and 0.5 set channel 3 of effect 2 to
  // 0.5.
  field(Below<4>{}, p.channel);
  field(kUnit, p.value);
}
template <typename F>
void each_field(Property::EffectRadius& p, F&& field) {
  field(Below<16>{}, p.effect);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::TextFamily& p, F&& field) {
  field(kEncoded, p.family);
}
template <typename F>
void each_field(Property::TextWeight& p, F&& field) {
  field(kWord, p.weight);
}
template <typename F>
void each_field(Property::TextStyle& p, F&& field) {
  field(kWord, p.style);
}
template <typename F>
void each_field(Property::TextSize& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::TextLineHeightMode& p, F&& field) {
  field(kWord, p.mode);
}
template <typename F>
void each_field(Property::TextLineHeightValue& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::TextLetterSpacing& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::TextParagraphSpacing& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::TextAlign& p, F&& field) {
  field(kWord, p.align);
}
template <typename F>
void each_field(Property::TextVerticalAlign& p, F&& field) {
  field(kWord, p.align);
}
template <typename F>
void each_field(Property::TextResize& p, F&& field) {
  field(kWord, p.resize);
}
template <typename F>
void each_field(Property::TextTruncate& p, F&& field) {
  field(kWord, p.truncate);
}
template <typename F>
void each_field(Property::AutoLayout& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::LayoutDirection& p, F&& field) {
  field(kWord, p.direction);
}
template <typename F>
void each_field(Property::LayoutWrap& p, F&& field) {
  field(kFlag, p.wrap);
}
template <typename F>
void each_field(Property::LayoutGap& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::LayoutPadding& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::PaddingTop& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::PaddingRight& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::PaddingBottom& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::PaddingLeft& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::LayoutPrimaryAlign& p, F&& field) {
  field(kWord, p.align);
}
template <typename F>
void each_field(Property::LayoutCrossAlign& p, F&& field) {
  field(kWord, p.align);
}
template <typename F>
void each_field(Property::Opacity& p, F&& field) {
  // Uses the plain number form, while paint opacity and the color channels use the unit form.
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::Rotation& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::CornerRadius& p, F&& field) {
  // Clockwise from the top left, the order of corner_radius in NodeView. All four fields are
  // required; a single corner has its own radius property.
  field(kNumber, p.top_left);
  field(kNumber, p.top_right);
  field(kNumber, p.bottom_right);
  field(kNumber, p.bottom_left);
}
template <typename F>
void each_field(Property::Visible& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::Locked& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::ClipsContent& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::BlendMode& p, F&& field) {
  field(kWord, p.mode);
}
template <typename F>
void each_field(Property::FlipHorizontal& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::FlipVertical& p, F&& field) {
  field(kFlag, p.on);
}
template <typename F>
void each_field(Property::WidthMode& p, F&& field) {
  field(kWord, p.mode);
}
template <typename F>
void each_field(Property::HeightMode& p, F&& field) {
  field(kWord, p.mode);
}
template <typename F>
void each_field(Property::MinWidth& p, F&& field) {
  // Empty text is a valid value here and in the other three size limits and reads as no value set.
  field(kOptionalNumber, p.value);
}
template <typename F>
void each_field(Property::MaxWidth& p, F&& field) {
  field(kOptionalNumber, p.value);
}
template <typename F>
void each_field(Property::MinHeight& p, F&& field) {
  field(kOptionalNumber, p.value);
}
template <typename F>
void each_field(Property::MaxHeight& p, F&& field) {
  field(kOptionalNumber, p.value);
}
template <typename F>
void each_field(Property::RadiusTopLeft& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::RadiusTopRight& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::RadiusBottomRight& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::RadiusBottomLeft& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::ProportionalWidth& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::ProportionalHeight& p, F&& field) {
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::PaintColor& p, F&& field) {
  // The paint properties all put the stack first; a paint position, where there is one, follows
  // and runs from 0 to 63.
  field(kStack, p.stack);
  field(Below<64>{}, p.paint);
  field(kUnit, p.red);
  field(kUnit, p.green);
  field(kUnit, p.blue);
  field(kUnit, p.alpha);
}
template <typename F>
void each_field(Property::PaintValue& p, F&& field) {
  field(kStack, p.stack);
  field(Below<64>{}, p.paint);
  field(kPaint, p.value);
}
template <typename F>
void each_field(Property::PaintStyle& p, F&& field) {
  field(kStack, p.stack);
  field(kStyleId, p.style);
}
template <typename F>
void each_field(Property::PaintOpacity& p, F&& field) {
  field(kStack, p.stack);
  field(Below<64>{}, p.paint);
  field(kUnit, p.value);
}
template <typename F>
void each_field(Property::PaintEnabled& p, F&& field) {
  field(kStack, p.stack);
  field(Below<64>{}, p.paint);
  field(kFlag, p.enabled);
}
template <typename F>
void each_field(Property::PaintAdd& p, F&& field) {
  field(kStack, p.stack);
}
template <typename F>
void each_field(Property::PaintRemove& p, F&& field) {
  field(kStack, p.stack);
  field(Below<64>{}, p.paint);
}
template <typename F>
void each_field(Property::PaintMove& p, F&& field) {
  field(kStack, p.stack);
  field(Below<64>{}, p.from);
  field(Below<64>{}, p.to);
}
template <typename F>
void each_field(Property::StrokeAdd& p, F&& field) {
  field(kNumber, p.width);
}
template <typename F>
void each_field(Property::StrokeRemove& p, F&& field) {
  // The range 0 to 63 is a limit of the codec; how many strokes the node really has is not known
  // here.
  field(Below<64>{}, p.stroke);
}
template <typename F>
void each_field(Property::StrokeMove& p, F&& field) {
  field(Below<64>{}, p.from);
  field(Below<64>{}, p.to);
}
template <typename F>
void each_field(Property::StrokeWidth& p, F&& field) {
  field(Below<64>{}, p.stroke);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::StrokeAlignment& p, F&& field) {
  field(Below<64>{}, p.stroke);
  field(kWord, p.alignment);
}
template <typename F>
void each_field(Property::StrokeCap& p, F&& field) {
  field(Below<64>{}, p.stroke);
  field(kWord, p.cap);
}
template <typename F>
void each_field(Property::StrokeJoin& p, F&& field) {
  field(Below<64>{}, p.stroke);
  field(kWord, p.join);
}
template <typename F>
void each_field(Property::StrokeDash& p, F&& field) {
  // The stroke comes first, then the dash within it, then the value: 1, 0 and 4 give dash 0 of
  // stroke 1 the value 4.
  field(Below<64>{}, p.stroke);
  field(Below<64>{}, p.dash);
  field(kNumber, p.value);
}
template <typename F>
void each_field(Property::StrokeDashCount& p, F&& field) {
  field(Below<64>{}, p.stroke);
  // The count uses the same form as the positions, so 0 is allowed and 63 is the most.
  field(Below<64>{}, p.count);
}
template <typename F>
void each_field(Property::StrokeDashOffset& p, F&& field) {
  field(Below<64>{}, p.stroke);
  field(kNumber, p.value);
}

// Checks beyond the field forms.
template <typename P>
bool check(const P&) {
  // A property without an overload of its own passes. The overloads below win over this template,
  // but they have to stand before read_property: its call finds names of this unnamed namespace
  // only by ordinary lookup from where the template is defined, so an overload placed after it
  // would be passed over without a compile error.
  return true;
}
bool check(const Property::AgentActivity& p) {
  // Characters are counted after decoding, so "%2C" counts as one. An empty message is refused.
  const std::size_t chars = base::count_chars(p.message);
  return chars >= 1 && chars <= 256;
}
bool check(const Property::ExportSetting& p) {
  // A scale of 16 is accepted and 0 is refused; a NaN fails the comparisons and is refused as
  // well.
  return p.scale > 0.0f && p.scale <= 16.0f && domain::exports::suffix_is_portable(p.suffix);
}
bool check(const Property::TextFamily& p) {
  // Unlike a message, an empty family passes. Control characters can arrive as codes such as
  // "%1F", so the test has to look at the decoded text.
  return base::count_chars(p.family) <= 256 && !base::holds_control_character(p.family);
}
bool check(const Property::ThemeCreate& p) { return base::count_chars(p.name) <= 256; }
// Measured in bytes of the unescaped text, 262144 being 256 KiB, not in characters like the limits
// above.
bool check(const Property::ThemeImport& p) { return p.package.size() <= 262144; }

template <typename P>
std::optional<Property> read_property(FieldIter& fields) {
  // each_field cannot stop early, so `ok` turns the remaining calls into no-ops after the first
  // failure. With "effect color" and the fields 3, 4 and 0.5, effect reads 3, channel refuses 4
  // and the last field is not taken. The partly filled property is then dropped.
  P property{};
  bool ok = true;
  each_field(property, [&](auto form, auto& member) {
    if (!ok) return;
    const auto text = fields.next();
    ok = text && read_field(form, *text, member);
  });
  if (!ok || !check(property)) return std::nullopt;
  return Property{std::move(property)};
}

using Reader = std::optional<Property> (*)(FieldIter&);
using Maker = Property (*)();

// Makes one function pointer per alternative, in variant order, so a position found at run time
// can select a type fixed at compile time.
template <std::size_t... I>
constexpr std::array<Reader, sizeof...(I)> make_readers(std::index_sequence<I...>) {
  return {&read_property<std::variant_alternative_t<I, Property::Variant>>...};
}
constexpr auto kReaders = make_readers(std::make_index_sequence<std::variant_size_v<Property::Variant>>{});

template <std::size_t I>
Property make_default() {
  return Property{std::variant_alternative_t<I, Property::Variant>{}};
}
template <std::size_t... I>
constexpr std::array<Maker, sizeof...(I)> make_makers(std::index_sequence<I...>) {
  return {&make_default<I>...};
}
constexpr auto kMakers = make_makers(std::make_index_sequence<std::variant_size_v<Property::Variant>>{});

// Catches a word or an alternative added on one side only. It compares sizes, not order: with two
// words swapped the code would still compile, and each word would be read as the other property.
static_assert(kPropertyWords.size() == std::variant_size_v<Property::Variant>);

std::optional<std::size_t> index_of(std::string_view word) {
  // Built on first use and then kept; its views point into the constant table. words.size() is
  // taken before the insertion, so the first word gets 0 and the last gets 85.
  static const WordIndex index = [] {
    std::vector<std::pair<std::string_view, std::size_t>> words;
    for (const std::string_view property : kPropertyWords) words.emplace_back(property, words.size());
    return WordIndex(words);
  }();
  return index.find(word);
}

// These are positions in kPropertyWords, counted from 0, and have to be changed by hand when a
// word is inserted before them.
constexpr std::size_t kPlaceIcon = 5;
constexpr std::size_t kPaintValue = 69;
constexpr std::size_t kPaintStyle = 70;

constexpr auto kAllProperties = [] {
  // 86 words less the three skipped ones leave 83, in slots 0 to 82; "place icon" then goes into
  // the last slot, 83, which makes 84. "paint value" and "paint style" stay off the list although
  // they still decode. A new property needs a larger array.
  std::array<std::size_t, 84> list{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kPropertyWords.size(); ++i) {
    if (i != kPlaceIcon && i != kPaintValue && i != kPaintStyle) list[n++] = i;
  }
  list[n] = kPlaceIcon;
  return list;
}();

// Family encoding: each character and its sequence; decoding undoes them in
// this order, "%25" last, so it inverts encoding exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kFamilyCodes{{
    {"\xE2\x80\x94", "%E2%80%94"},
    {",", "%2C"},
    {"\x1F", "%1F"},
    {"\x1E", "%1E"},
    {"\x1D", "%1D"},
    {"%", "%25"},
}};

// Continues after each match in the source, so inserted text is not searched again. `from` must
// not be empty, or the position would never advance.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t found = text.find(from, at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at));
    out.append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::span<const std::size_t> Property::all_properties() { return kAllProperties; }

// Gives the property with its default values from the word alone; no field is read and check is
// not run.
std::optional<Property> Property::from_wire(std::string_view word) {
  const auto index = index_of(word);
  if (!index) return std::nullopt;
  return kMakers[*index]();
}

// Expects the iterator at the property's word and requires it to be used up afterwards, so a
// property has to be the last part of its line. An extra field is refused, even an empty one.
std::optional<Property> Property::decode(FieldIter& fields) {
  const auto word = fields.next();
  if (!word) return std::nullopt;
  const auto index = index_of(*word);
  if (!index) return std::nullopt;
  auto property = kReaders[*index](fields);
  if (!property || !fields.done()) return std::nullopt;
  return property;
}

std::string_view Property::wire() const { return kPropertyWords[value.index()]; }
// A position of 86 or more throws std::out_of_range here, while wire indexes directly because it
// uses the variant's own position.
std::string_view Property::word_at(std::size_t index) { return kPropertyWords.at(index); }

// Writes whatever the members hold; the ranges and check apply on reading only. A stack of -1 with
// from 2 and to 0 becomes "paint move", "-1", "2" and "0" joined by US.
std::string Property::encode() const {
  std::string out(wire());
  std::visit(
      [&](const auto& property) {
        // each_field only reads the members here.
        auto& members = const_cast<std::decay_t<decltype(property)>&>(property);
        // each_field takes a mutable reference because decoding fills the members through it; the
        // callback here takes them as const, so it cannot write to them.
        each_field(members, [&](auto form, const auto& member) {
          out += US;
          write_field(form, member, out);
        });
      },
      value);
  return out;
}

std::vector<std::string> Property::encode_control_value() const {
  // Splitting the finished line reuses the field order of encode. The first next drops the word,
  // and the values stay in wire form, so a font family still has its percent codes.
  const std::string line = encode();
  FieldIter fields = split_fields(line, US);
  fields.next();
  return collect_remaining_fields(fields);
}

// A single pass over the source, so the "%" of an inserted code is not encoded again: "a,b%"
// becomes "a%2Cb%25".
std::string encode_font_family(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [plain, code] : kFamilyCodes) {
      if (text.substr(i).starts_with(plain)) {
        out.append(code);
        // Skips the rest of a match that spans several bytes: for the three-byte first entry this
        // adds 2 and the loop adds the last 1.
        i += plain.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

std::string decode_font_family(std::string_view text) {
  std::string out(text);
  // Every code starts with "%".
  if (text.find('%') == std::string_view::npos) return out;
  // Handles one code at a time over the whole text. "%252C" holds no "%2C", so it changes only at
  // "%25" and gives "%2C"; with "%25" taken first it would end as a comma. Sequences not in the
  // table stay as they are.
  for (const auto& [plain, code] : kFamilyCodes) {
    if (out.find(code) != std::string::npos) out = replace_all(out, code, plain);
  }
  return out;
}

FLORN_WIRE_VALUE_DEFINITIONS(Property);
bool Property::operator==(const Property&) const = default;

}  // namespace florn::protocol
