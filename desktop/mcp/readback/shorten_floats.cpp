#include "mcp/readback/shorten_floats.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/json/writer.hpp"
#include "base/text/float_text.hpp"

namespace florn::mcp::readback {
namespace {

// The value the JSON reader gives for `text`, a positional decimal with
// an optional sign and point: a whole number that fits is an integer, any
// other a double. Read here directly, as the reader would, since every
// double of a tool result passes through it.
json::Value read_decimal(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.find('.') == std::string_view::npos) {
    std::uint64_t whole = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    if (ec == std::errc{} && end == digits.data() + digits.size()) {
      if (!negative) return json::Value::unsigned_integer(whole);
      if (whole != 0 && whole <= (std::uint64_t{1} << 63)) return json::Value::integer(static_cast<std::int64_t>(0 - whole));
    }
  }
  double read = 0;
  (void)std::from_chars(text.data(), text.data() + text.size(), read);
  if (negative && read == 0.0) read = -0.0;
  return json::Value::floating(read);
}

json::Value shortened(double value) {
  const auto narrowed = static_cast<float>(value);
  // Out of f32 range (or not finite): no f32 to print, keep the value.
  if (!std::isfinite(narrowed)) return json::Value::floating(value);
  return read_decimal(base::positional_text(base::shortest_decimal_f32(narrowed), base::WholeValue::Bare));
}

// Whether the positional digits are also what the writer prints for the
// value they read back as: a whole number below 1e16 reads as an integer,
// any other number inside the writer's positional range as a double whose
// shortest digits are these. Negative zero reads as -0.0, and the writer
// gives the smallest and largest numbers an exponent.
bool written_positionally(const base::ShortestDecimal& decimal) {
  if (decimal.negative && decimal.digits() == "0") return false;
  return decimal.exponent >= -5 && decimal.exponent < 16;
}

}  // namespace

void append_shortened(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  const auto narrowed = static_cast<float>(value);
  if (std::isfinite(narrowed)) {
    const base::ShortestDecimal decimal = base::shortest_decimal_f32(narrowed);
    if (written_positionally(decimal)) {
      base::append_positional(out, decimal, base::WholeValue::Bare);
      return;
    }
  }
  // The rare rest takes the long way, which is right by construction.
  out += json::to_text(shortened(value));
}

void shorten_floats(json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Double:
      value = shortened(value.as_double());
      return;
    case json::Value::Kind::Array:
      for (auto& element : value.as_array()) shorten_floats(element);
      return;
    case json::Value::Kind::Object:
      for (auto& member : value.as_object()) shorten_floats(member.value);
      return;
    case json::Value::Kind::Null:
    case json::Value::Kind::Bool:
    case json::Value::Kind::Unsigned:
    case json::Value::Kind::Negative:
    case json::Value::Kind::String:
      return;
  }
  std::unreachable();
}

}  // namespace florn::mcp::readback
