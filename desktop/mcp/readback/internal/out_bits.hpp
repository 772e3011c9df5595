#pragma once
// The small writers the read-back writers share on a `JsonOut`: ids, names
// from fixed tables, decimal texts, lists of numbers, and optional values
// that are null when absent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/text/format.hpp"
#include "mcp/readback/json_out.hpp"

namespace florn::mcp::readback::internal {

// Hyphenated lower case, 36 characters.
template <typename Id>
void write_id(JsonOut& out, const Id& id) {
  out.string(id.to_string());
}

// The name at the enumeration's index.
template <typename T, std::size_t N>
void write_name(JsonOut& out, const std::array<std::string_view, N>& names, T value) {
  out.string(names.at(static_cast<std::size_t>(value)));
}

// Counts and revisions that may exceed what a client's numbers hold.
inline void write_decimal(JsonOut& out, std::uint64_t value) {
  const fmt::format_int digits(value);
  out.string(std::string_view(digits.data(), digits.size()));
}

inline void write_numbers(JsonOut& out, std::span<const float> values) {
  out.begin_array();
  for (const float value : values) out.number(value);
  out.end_array();
}

// `write(out, value)` for a present value, null for an absent one.
template <typename T, typename Write>
void write_or_null(JsonOut& out, const std::optional<T>& value, Write write) {
  if (value) {
    write(out, *value);
    return;
  }
  out.null();
}

inline void write_optional_number(JsonOut& out, const std::optional<float>& value) {
  write_or_null(out, value, [](JsonOut& o, float v) { o.number(v); });
}
inline void write_optional_flag(JsonOut& out, const std::optional<bool>& value) {
  write_or_null(out, value, [](JsonOut& o, bool v) { o.boolean(v); });
}

}  // namespace florn::mcp::readback::internal
