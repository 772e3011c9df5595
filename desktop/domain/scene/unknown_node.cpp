/*
 * Reads a size out of a stored payload and falls back to 0 by 0 whenever it is not usable, so
 * callers get no error to handle.
 */
#include "domain/scene/unknown_node.hpp"

#include <cmath>
#include <optional>
#include <utility>

namespace florn::domain {

namespace {

// A JSON number as f32; none for any other value.
std::optional<float> number_as_f32(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Unsigned:
      return static_cast<float>(value.as_unsigned());
    case json::Value::Kind::Negative:
      return static_cast<float>(value.as_negative());
    case json::Value::Kind::Double:
      // A double beyond the float range, such as 1e300, becomes infinity in IEEE arithmetic, which
      // `usable_extent` then refuses.
      return static_cast<float>(value.as_double());
    case json::Value::Kind::Null:
    case json::Value::Kind::Bool:
    case json::Value::Kind::String:
    case json::Value::Kind::Array:
    case json::Value::Kind::Object:
      return std::nullopt;
  }
  // A new kind needs a case above, since reaching this line is undefined behaviour.
  std::unreachable();
}

bool usable_extent(std::optional<float> extent) { return extent && std::isfinite(*extent) && *extent >= 0.0F; }

}  // namespace

base::Vec2 UnknownNode::stored_size() const {
  const json::Value* size = payload.find("size");
  if (size == nullptr || size->kind() != json::Value::Kind::Array || size->as_array().size() != 2) return {};
  const std::optional<float> width = number_as_f32(size->as_array()[0]);
  const std::optional<float> height = number_as_f32(size->as_array()[1]);
  // One bad extent drops both: [10, -1] gives 0 by 0, not 10 by 0.
  if (!usable_extent(width) || !usable_extent(height)) return {};
  return base::Vec2{*width, *height};
}

}  // namespace florn::domain
