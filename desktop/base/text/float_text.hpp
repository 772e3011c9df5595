#pragma once
// The text forms of numbers that every message of the system uses. Digits
// are always the shortest that read back (the digits std::to_chars gives);
// the layout is ours.
// fmt's own float output differs and is never used for these texts. Start at
// display_f32 / debug_f32; writers with their own policy (the JSON writer)
// build on ShortestDecimal and the two layout functions below, which append
// to the caller's text without allocating on their own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace florn::base {

// Display form: shortest digits that read back to the same value, laid out
// positionally, never an exponent. 16 -> "16", 1e-7f -> "0.0000001",
// -0 -> "-0", NaN -> "NaN", infinities -> "inf" / "-inf".
std::string display_f32(float value);
std::string display_f64(double value);
// What a field shows of a stored value: rounded to at most `decimals`
// digits after the point (the value exactly as stored, rounded half to
// even only on an exact tie), trailing zeros and a bare point dropped, a
// result of zero unsigned. -376.92758 -> "-376.93", 1.3333334 -> "1.33",
// 1e-7 -> "0", -0 -> "0"; NaN and infinities as in display_f32.
std::string rounded_f32(float value, int decimals = 2);
// The display form appended to `out`: writers of many numbers use it.
void append_display_f32(std::string& out, float value);
// The display forms of four numbers (a colour, four corner radii), in order.
std::array<std::string, 4> float4_texts(float a, float b, float c, float d);

// Debug form: the same digits; whole values get ".0" ("16.0", "-0.0"); the
// exponent form (no "+") when |v| < 1e-4 or |v| >= 1e16: "1e16", "1.5e-5".
// The bounds are compared in the value's own precision.
std::string debug_f32(float value);
std::string debug_f64(double value);

// The shortest decimal digits that read back to a finite value:
// value = (negative ? -1 : 1) * d.ddd * 10^exponent.
// Held by value, with no allocation: writers print millions of numbers.
struct ShortestDecimal {
  // A double never needs more than 17 significant digits to read back.
  static constexpr std::size_t kMaxDigits = 17;

  // Significant digits without leading or trailing zeros; "0" for zero.
  std::string_view digits() const { return {digit_chars.data(), digit_count}; }

  bool negative = false;
  std::array<char, kMaxDigits> digit_chars{};
  std::uint8_t digit_count = 0;
  // Power of ten of the first digit: 1.5e-5 is {"15", -5}, 100 is {"1", 2}.
  int exponent = 0;
};

// The value must be finite (callers print NaN and infinities their own way).
// The f32 form gives the digits that read back as the same f32.
ShortestDecimal shortest_decimal_f32(float value);
ShortestDecimal shortest_decimal_f64(double value);

// What a whole value looks like in positional text: "16" or "16.0".
enum class WholeValue { Bare, PointZero };

// Digits laid out without an exponent: {"15", -5} -> "0.000015",
// {"1", 2} -> "100" (or "100.0"), a negative zero keeps its sign.
std::string positional_text(const ShortestDecimal& decimal, WholeValue whole);
// The same, appended to `out`.
void append_positional(std::string& out, const ShortestDecimal& decimal, WholeValue whole);

// Exponent layout with a lower-case "e", "-" only for a negative exponent, no
// "+" and no leading zeros: {"15", -5} -> "1.5e-5", {"1", 16} -> "1e16".
std::string exponent_text(const ShortestDecimal& decimal);
// The same, appended to `out`.
void append_exponent(std::string& out, const ShortestDecimal& decimal);

// Either layout written at `out`, for writers that keep their own buffer:
// `decimal_text_room` bytes from `out` must be free. Returns the end.
std::size_t decimal_text_room(const ShortestDecimal& decimal);
char* write_positional(char* out, const ShortestDecimal& decimal, WholeValue whole);
char* write_exponent(char* out, const ShortestDecimal& decimal);

}  // namespace florn::base
