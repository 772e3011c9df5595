#include "mcp/readback/shorten_floats.hpp"

#include <cmath>

#include "base/json/text_reader.hpp"
#include "base/text/float_text.hpp"

namespace florn::mcp::readback {
namespace {

json::Value shortened(double value) {
  const auto narrowed = static_cast<float>(value);
  // Out of f32 range (or not finite): no f32 to print, keep the value.
  if (!std::isfinite(narrowed)) return json::Value::floating(value);
  const std::string text =
      base::positional_text(base::shortest_decimal_f32(narrowed), base::WholeValue::Bare);
  auto read = json::parse(text);
  if (!read) return json::Value::floating(value);
  return std::move(*read);
}

}  // namespace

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
