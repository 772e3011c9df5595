#pragma once
// Field readers and writers shared by the event and reply codecs: floats at
// a fixed precision, optional flags and numbers, counts that must be exact,
// style kind lists, and the appending of fields to a line being built.

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/style_kind.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

// The value rounded to exactly `digits` decimals from its exact binary value
// (10.005f is "10.01"); "NaN", "inf", "-inf" when not finite.
void append_fixed(std::string& out, double value, int digits);
// The shortest positional text of a float.
void append_f32(std::string& out, float value);

// US and the number in decimal.
template <typename T>
void append_number(std::string& out, T value) {
  out += '\x1f';
  // Integers as std::to_chars writes them, which is what fmt writes too;
  // `bool` and the character types keep fmt's own forms.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                !std::is_same_v<T, char32_t>) {
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), written.ptr);
  } else {
    fmt::format_to(std::back_inserter(out), "{}", value);
  }
}
// US and the identity; US alone when there is none.
template <typename Id>
void append_optional_id(std::string& out, const std::optional<Id>& id) {
  out += '\x1f';
  if (id) fmt::format_to(std::back_inserter(out), "{}", *id);
}

// Any float text, the non-finite ones included; fails when no field is left.
std::optional<float> next_f32_field(FieldIter& fields);
// Empty: absent (the outer optional holds); "1" or "0"; else failure.
std::optional<std::optional<bool>> next_optional_flag(FieldIter& fields);
// Empty: absent; a finite float; else failure.
std::optional<std::optional<float>> next_optional_finite_f32(FieldIter& fields);
// An unsigned 32-bit decimal; failure when no field is left.
std::optional<std::uint32_t> next_u32_field(FieldIter& fields);
// The next field's text unescaped; none when no field is left.
std::optional<std::string> next_escaped(FieldIter& fields);

// Comma-separated kind words, each known and none repeated; the empty text
// is the empty list.
std::optional<std::vector<domain::StyleKind>> decode_style_kind_list(std::string_view text);
std::string encode_style_kind_list(std::span<const domain::StyleKind> kinds);

// A field that is absent reads as 0; otherwise an unsigned 32-bit decimal.
std::optional<std::uint32_t> read_u32_or_zero(std::optional<std::string_view> field);
// A field that is absent reads as 0; otherwise a finite, non-negative
// decimal (a negative zero passes).
std::optional<double> read_non_negative_or_zero(std::optional<std::string_view> field);

// How many pieces the iterator still holds (separators counted in its rest).
std::size_t pieces_left(const FieldIter& fields, char separator);

}  // namespace florn::protocol
