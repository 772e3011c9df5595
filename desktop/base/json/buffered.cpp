/*
 * Turns buffered content into a plain value tree by copying it recursively: scalars and strings as
 * they are, arrays element by element in their order, and objects rebuilt through Value::object.
 */
#include "base/json/buffered.hpp"

namespace florn::json {

namespace {

Value sorted_copy(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Bool:
    case Value::Kind::Unsigned:
    case Value::Kind::Negative:
    case Value::Kind::Double:
    case Value::Kind::String:
      return value;
    case Value::Kind::Array: {
      Value::Array elements;
      elements.reserve(value.as_array().size());
      for (const Value& element : value.as_array()) elements.push_back(sorted_copy(element));
      return Value::array(std::move(elements));
    }
    case Value::Kind::Object: {
      Value::Object members;
      members.reserve(value.as_object().size());
      // Members are handed over in source order with repeats included; keeping the later one is
      // left to Value::object.
      for (const Value::Member& member : value.as_object()) {
        members.push_back({member.name, sorted_copy(member.value)});
      }
      return Value::object(std::move(members));
    }
  }
  std::unreachable();
}

}  // namespace

Value Buffered::to_value() const { return sorted_copy(root_); }

}  // namespace florn::json
