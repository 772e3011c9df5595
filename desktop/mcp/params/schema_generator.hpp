#pragma once
// Input schema production: `input_schema_for<T>()` turns a parameter type
// into the finished JSON Schema its tool publishes. A type takes part by
// giving a schema name, a schema id and a schema description, either as
// three statics (`schema_name()`, `schema_id()`, `json_schema(generator)`)
// or, for a record, through its `spec()` (record_spec.hpp). A description
// asks the generator for each member type's form, which is written in place;
// standard scalars, vectors, optionals and arrays have forms of their own.
//
// No type contains itself: reaching a type whose schema is still being
// produced is a programming fault (std::logic_error), never a "$ref".

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "mcp/params/schema_forms.hpp"

namespace florn::mcp::params {

class SchemaGenerator;

// The form of T: specialised below for the standard kinds, for types that
// describe themselves, and in record_spec.hpp for records. A specialisation
// with `id()` takes part in the generator's production checks.
template <typename T>
struct SchemaTraits;

template <typename T>
concept SelfDescribed = requires(SchemaGenerator& generator) {
  { T::schema_name() } -> std::convertible_to<std::string_view>;
  { T::schema_id() } -> std::convertible_to<std::string_view>;
  { T::json_schema(generator) } -> std::same_as<json::Value>;
};

template <typename T>
concept HasSchema = requires(SchemaGenerator& generator) {
  { SchemaTraits<T>::form(generator) } -> std::same_as<json::Value>;
};

// One production run: hands out member forms and tracks which named types are
// in production.
class SchemaGenerator {
 public:
  SchemaGenerator() = default;
  SchemaGenerator(const SchemaGenerator&) = delete;
  SchemaGenerator& operator=(const SchemaGenerator&) = delete;

  // T's form, written out in full.
  template <HasSchema T>
  json::Value subschema_for() {
    using Traits = SchemaTraits<T>;
    if constexpr (requires { Traits::id(); }) {
      enter(Traits::id());
      json::Value form = Traits::form(*this);
      leave();
      return form;
    } else {
      return Traits::form(*this);
    }
  }

 private:
  // Throws std::logic_error when `id` is already in production.
  void enter(std::string_view id);
  void leave() { pending_.pop_back(); }

  std::vector<std::string> pending_;
};

// Completes a root form into a published input schema: an object, "$schema"
// set, pruned, "properties" present at the root. Returns a new shared value.
std::shared_ptr<const json::Value> finish_input_schema(json::Value root);

// The finished input schema of T; a new shared value on every call.
template <HasSchema T>
std::shared_ptr<const json::Value> input_schema_for() {
  SchemaGenerator generator;
  return finish_input_schema(generator.subschema_for<T>());
}

// Removes, at every depth, each "title" member, each "format" member whose
// value is a string and each "required" member that is an empty array.
void prune_schema(json::Value& value);

// --- forms of the standard kinds
template <SelfDescribed T>
struct SchemaTraits<T> {
  static std::string_view name() { return T::schema_name(); }
  static std::string_view id() { return T::schema_id(); }
  static json::Value form(SchemaGenerator& generator) { return T::json_schema(generator); }
};

template <>
struct SchemaTraits<double> {
  static json::Value form(SchemaGenerator&) { return number_form(); }
};
template <>
struct SchemaTraits<std::int64_t> {
  static json::Value form(SchemaGenerator&) { return integer_form(); }
};
template <>
struct SchemaTraits<std::uint32_t> {
  static json::Value form(SchemaGenerator&) { return unsigned_form(); }
};
template <>
struct SchemaTraits<std::uint64_t> {
  static json::Value form(SchemaGenerator&) { return unsigned_form(); }
};
template <>
struct SchemaTraits<bool> {
  static json::Value form(SchemaGenerator&) { return boolean_form(); }
};
template <>
struct SchemaTraits<std::string> {
  static json::Value form(SchemaGenerator&) { return string_form(); }
};
template <HasSchema E>
struct SchemaTraits<std::vector<E>> {
  static json::Value form(SchemaGenerator& generator) { return list_form(generator.subschema_for<E>()); }
};
// Being optional is the member's presence; the form is the value's own.
template <HasSchema E>
struct SchemaTraits<std::optional<E>> {
  static json::Value form(SchemaGenerator& generator) { return generator.subschema_for<E>(); }
};
template <HasSchema E, std::size_t N>
struct SchemaTraits<std::array<E, N>> {
  static json::Value form(SchemaGenerator& generator) {
    json::Value::Array elements;
    elements.reserve(N);
    for (std::size_t i = 0; i < N; ++i) elements.push_back(generator.subschema_for<E>());
    return tuple_form(std::move(elements));
  }
};

}  // namespace florn::mcp::params
