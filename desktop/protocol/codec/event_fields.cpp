/*
 * Turns single wire fields into values and values back into text. The next_ readers take a field
 * from the FieldIter before judging it, so callers must run them in the line's field order, and a
 * refused field has already been used up. Where an optional holds another optional, the outer one
 * tells success from failure and the inner one a present value from an absent one.
 */
#include "protocol/codec/event_fields.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/text/float_text.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/numbers.hpp"

namespace florn::protocol {

void append_fixed(std::string& out, double value, int digits) {
  // Handled before the conversion so that a NaN gives the same text whatever its sign bit.
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // A double holds at most 309 integer digits; the precision is small.
  std::array<char, 400> buffer{};
  // A sign, 309 digits and the point take 311 of the 400 characters, so the text fits while digits
  // is at most 89.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
  out.append(buffer.data(), result.ptr);
}

void append_f32(std::string& out, float value) { base::append_display_f32(out, value); }

std::optional<float> next_f32_field(FieldIter& fields) { return fields.next().and_then(parse_f32); }

std::optional<std::optional<bool>> next_optional_flag(FieldIter& fields) {
  const auto field = fields.next();
  if (!field) return std::nullopt;
  // Returning std::nullopt here would empty the outer optional, which callers read as failure.
  if (field->empty()) return std::optional<bool>{};
  const auto flag = parse_flag(*field);
  if (!flag) return std::nullopt;
  return std::optional<bool>{*flag};
}

std::optional<std::optional<float>> next_optional_finite_f32(FieldIter& fields) {
  const auto field = fields.next();
  if (!field) return std::nullopt;
  if (field->empty()) return std::optional<float>{};
  const auto value = parse_finite_f32(*field);
  if (!value) return std::nullopt;
  return std::optional<float>{*value};
}

std::optional<std::uint32_t> next_u32_field(FieldIter& fields) { return fields.next().and_then(parse_u32); }

std::optional<std::string> next_escaped(FieldIter& fields) {
  const auto field = fields.next();
  if (!field) return std::nullopt;
  return unescape_field(*field);
}

std::optional<std::vector<domain::StyleKind>> decode_style_kind_list(std::string_view text) {
  std::vector<domain::StyleKind> kinds;
  if (text.empty()) return kinds;
  FieldIter words = split_fields(text, ',');
  while (auto word = words.next()) {
    const auto kind = domain::from_wire<domain::StyleKind>(*word);
    // In "color,color" the second word is refused as a repeat; in "color," the empty last word
    // names no kind.
    if (!kind || std::ranges::find(kinds, *kind) != kinds.end()) return std::nullopt;
    kinds.push_back(*kind);
  }
  return kinds;
}

// Repeats are written as they come, though decode_style_kind_list refuses them, so the kinds must
// be distinct to read back.
std::string encode_style_kind_list(std::span<const domain::StyleKind> kinds) {
  std::string out;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) out += ',';
    out += domain::to_wire(kinds[i]);
  }
  return out;
}

std::optional<std::uint32_t> read_u32_or_zero(std::optional<std::string_view> field) {
  if (!field) return 0;
  return parse_u32(*field);
}

std::optional<double> read_non_negative_or_zero(std::optional<std::string_view> field) {
  if (!field) return 0.0;
  const std::string_view text = *field;
  // from_chars takes the decimal, exponent, "inf" and "nan" forms; a
  // leading "+" is not a number here.
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The pointer test refuses text left over after the number, such as "1.5x".
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  // NaN compares false with 0, so isfinite has to be the test that refuses it.
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::size_t pieces_left(const FieldIter& fields, char separator) {
  // An iterator that is not done but has an empty rest still holds one empty piece. For a rest of
  // "a,b,c" the two separators give 3.
  if (fields.done()) return 0;
  const std::string_view rest = fields.rest();
  return static_cast<std::size_t>(std::ranges::count(rest, separator)) + 1;
}

}  // namespace florn::protocol
