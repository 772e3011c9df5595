#pragma once
// The number, count and flag forms every control codec shares. Readers yield
// the value or nothing, never a message; writers never fail. Floats are
// written by base::display_f32 (shortest, positional, "-0").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace florn::protocol {

// A 32-bit float by the wire grammar: optional sign, digits with an optional
// point (at least one digit), optional exponent; "inf", "infinity" and "nan"
// in any case. Rounds to nearest; past the largest float reads as infinity,
// below the smallest as zero. The empty text, ".", white space, hexadecimal
// and digit grouping are refused.
std::optional<float> parse_f32(std::string_view text);
// A finite float, any magnitude.
std::optional<float> parse_finite_f32(std::string_view text);
// A finite float of magnitude below 16777216.
std::optional<float> parse_coordinate(std::string_view text);
// A finite float in [0, 1]; negative zero is accepted.
std::optional<float> parse_unit_interval(std::string_view text);

// Unsigned counts: an optional "+", then one or more ASCII digits, leading
// zeros allowed, no overflow of the field's width.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint16_t> parse_u16(std::string_view text);
std::optional<std::uint8_t> parse_u8(std::string_view text);
// A signed 32-bit integer: an optional "+" or "-", then one or more digits.
std::optional<std::int32_t> parse_i32(std::string_view text);
// A count whose text is exactly its plain decimal form: no "+", no leading
// zero, not empty.
std::optional<std::uint64_t> parse_canonical_u64(std::string_view text);

// True when `text` is `lower` in any ASCII case (`lower` holds no capital
// letters): "NaN" and "Content-Length" read as "nan" and "content-length".
bool equals_folded(std::string_view text, std::string_view lower);

// Appends the plain decimal form of a count ("0", "4096").
void append_count(std::string& out, std::uint64_t value);

// Exactly "1" or "0".
std::optional<bool> parse_flag(std::string_view text);
inline std::string_view flag_text(bool value) { return value ? "1" : "0"; }

}  // namespace florn::protocol
