#pragma once
// `RecordSpec<T>`: a tool parameter record declared once, serving both of its
// sides: the decoder of a call's arguments (a json::Record) and the schema
// description from which its published form is produced. Declare it with its
// name, its schema id and its members in declaration order; each member
// states its presence and, where it has them, its description, bounds,
// pattern and default:
//
//   struct Select {
//     std::vector<Handle> nodes;
//     static const RecordSpec<Select>& spec();
//   };
//
//   const RecordSpec<Select>& Select::spec() {
//     static const RecordSpec<Select> spec{"Select", "florn::mcp::params::Select", {
//         required("nodes", &Select::nodes).description("Handles ...").length(1, 1024),
//     }};
//     return spec;
//   }
//
// A member's form comes from its C++ type (SchemaTraits in
// schema_generator.hpp) unless `form(...)` names another; its reader comes
// from the type too (records by their spec) unless one is passed. Optional
// members (`optional`, `defaulted`) may be absent or cut off the end of the
// array form; `optional` also takes null as absent. Records refuse unknown
// members.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/decode.hpp"
#include "base/json/value_names.hpp"
#include "base/json/record.hpp"
#include "mcp/params/schema_generator.hpp"
#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::params {

template <typename T>
class RecordSpec;

template <typename T>
concept SpecifiedRecord = requires {
  { T::spec() } -> std::same_as<const RecordSpec<T>&>;
};

namespace internal {
template <typename T>
struct IsVector : std::false_type {};
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {
  using Element = E;
};
template <typename T>
struct IsOptional : std::false_type {};
template <typename E>
struct IsOptional<std::optional<E>> : std::true_type {
  using Element = E;
};
}  // namespace internal

// The reader a member of type F gets when none is passed.
template <typename F>
auto reader_for() {
  if constexpr (SpecifiedRecord<F>) {
    return F::spec().reader();
  } else if constexpr (internal::IsVector<F>::value) {
    return json::list(reader_for<typename internal::IsVector<F>::Element>());
  } else if constexpr (internal::IsOptional<F>::value) {
    return json::optional(reader_for<typename internal::IsOptional<F>::Element>());
  } else {
    return json::default_reader<F>();
  }
}

// --- writing values back
// A value written back as JSON: records by their spec, unions (classes
// deriving from a std::variant named `Base`) as the alternative they hold,
// types with `to_json()` by it, f64 in float form (null when not finite),
// f32 widened, integers as integers, lists and fixed arrays as arrays, an
// absent optional as null. A type with no JSON form of its own throws
// std::logic_error when written: its member must be given a writer.
template <typename F>
json::Value write_value(const F& value);

namespace internal {
template <typename T>
struct IsStdArray : std::false_type {};
template <typename E, std::size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};
}  // namespace internal

template <typename F>
json::Value write_value(const F& value) {
  if constexpr (SpecifiedRecord<F>) {
    return F::spec().write(value);
  } else if constexpr (requires { { value.to_json() } -> std::same_as<json::Value>; }) {
    return value.to_json();
  } else if constexpr (requires { typename F::Base; }) {
    return std::visit([](const auto& alternative) { return write_value(alternative); },
                      static_cast<const typename F::Base&>(value));
  } else if constexpr (std::is_same_v<F, double>) {
    return std::isfinite(value) ? json::Value::floating(value) : json::Value::null();
  } else if constexpr (std::is_same_v<F, float>) {
    return json::Value::from_f32(value);
  } else if constexpr (std::is_same_v<F, bool>) {
    return json::Value::boolean(value);
  } else if constexpr (std::is_same_v<F, std::int64_t>) {
    return json::Value::integer(value);
  } else if constexpr (std::is_integral_v<F> && std::is_unsigned_v<F>) {
    return json::Value::unsigned_integer(value);
  } else if constexpr (std::is_same_v<F, std::string>) {
    return json::Value::string(value);
  } else if constexpr (std::is_same_v<F, json::Value>) {
    return value;
  } else if constexpr (internal::IsOptional<F>::value) {
    return value ? write_value(*value) : json::Value::null();
  } else if constexpr (internal::IsVector<F>::value || internal::IsStdArray<F>::value) {
    json::Value::Array elements;
    elements.reserve(value.size());
    for (const auto& element : value) elements.push_back(write_value(element));
    return json::Value::array(std::move(elements));
  } else {
    throw std::logic_error("a value without a JSON form of its own");
  }
}

// How a member's value of type F is written when `reader` reads it: by
// name when the reader is a name table, else by write_value.
template <typename F, typename R>
std::function<json::Value(const F&)> value_writer(const R& reader) {
  if constexpr (std::is_same_v<R, json::Names<F>>) {
    return [reader](const F& value) { return json::Value::string(std::string(reader.name(value))); };
  } else {
    (void)reader;
    return [](const F& value) { return write_value(value); };
  }
}

// Builds a member's form.
using FormBuilder = std::function<json::Value(SchemaGenerator&)>;

// The form of the C++ type F.
template <HasSchema F>
FormBuilder form_of() {
  return [](SchemaGenerator& generator) { return generator.subschema_for<F>(); };
}

// The form of F when it has one; a member of a type without a form of its
// own (a raw JSON value held for a union) must be given one with `form`.
template <typename F>
FormBuilder default_form() {
  if constexpr (HasSchema<F>) {
    return form_of<F>();
  } else {
    return [](SchemaGenerator&) -> json::Value { throw std::logic_error("a member without a form of its own"); };
  }
}

namespace internal {
template <typename R>
struct IsNames : std::false_type {};
template <typename E>
struct IsNames<json::Names<E>> : std::true_type {};
}  // namespace internal

// The form of a member of type F read by `reader`: a name table gives a
// string enumeration of its names (one name: a "const"), else F's form.
template <typename F, typename R>
FormBuilder form_for_reader(const R& reader) {
  if constexpr (internal::IsNames<R>::value) {
    std::vector<std::string> names(reader.names().begin(), reader.names().end());
    return [names = std::move(names)](SchemaGenerator&) {
      std::vector<std::string_view> views(names.begin(), names.end());
      return string_enum_form(views);
    };
  } else {
    (void)reader;
    return default_form<F>();
  }
}

// The changes a member's form takes, the same whatever record holds it, so
// they are built once here and not again for every record type.
using FormStep = std::function<void(json::Value&)>;
namespace form_steps {
FormStep description(std::string text);
// Item counts on a list, lengths on a text; nothing on other forms.
FormStep length(std::uint64_t least, std::uint64_t most);
// Any keyword, written only where the form has `type` ("number" also
// reaches "integer" forms).
FormStep keyword(std::string_view type, std::string_view keyword, json::Value value);
// A change to the form of a list member's items.
FormStep items(FormStep step);
FormStep default_value(json::Value value);
}  // namespace form_steps

// One member: how it is decoded and how its form is built.
template <typename T>
class Field {
 public:
  using Form = FormBuilder;
  using Step = FormStep;
  // Puts the member into the object being written, or leaves it out.
  using Write = std::function<void(const T&, json::Value&)>;

  Field(json::Member<T> member, Form form, Write write = {})
      : member_(std::move(member)), form_(std::move(form)), write_(std::move(write)) {}

  // --- keywords on the member's form, applied in the order given
  Field description(std::string text) && { return std::move(*this).step(form_steps::description(std::move(text))); }
  // Item counts on a list, lengths on a text; nothing on other forms.
  Field length(std::uint64_t least, std::uint64_t most) && {
    return std::move(*this).step(form_steps::length(least, most));
  }
  // A numeric bound ("minimum", "maximum", "exclusiveMinimum",
  // "exclusiveMaximum") on a number or integer form.
  Field bound(std::string_view keyword, json::Value value) && {
    return std::move(*this).keyword("number", keyword, std::move(value));
  }
  Field minimum(json::Value value) && { return std::move(*this).bound("minimum", std::move(value)); }
  Field maximum(json::Value value) && { return std::move(*this).bound("maximum", std::move(value)); }
  // Any keyword, written only where the form has `type` ("number" also
  // reaches "integer" forms).
  Field keyword(std::string_view type, std::string_view keyword, json::Value value) && {
    return std::move(*this).step(form_steps::keyword(type, keyword, std::move(value)));
  }
  // Inclusive and exclusive numeric ranges; whole bounds print as integers.
  Field range(double least, double most) && {
    return std::move(*this).minimum(schema_number(least)).maximum(schema_number(most));
  }
  Field exclusive_range(double least, double most) && {
    return std::move(*this)
        .bound("exclusiveMinimum", schema_number(least))
        .bound("exclusiveMaximum", schema_number(most));
  }
  Field min_length(std::uint64_t least) && {
    return std::move(*this).keyword("string", "minLength", json::Value::unsigned_integer(least));
  }
  Field max_length(std::uint64_t most) && {
    return std::move(*this).keyword("string", "maxLength", json::Value::unsigned_integer(most));
  }
  Field min_items(std::uint64_t least) && {
    return std::move(*this).keyword("array", "minItems", json::Value::unsigned_integer(least));
  }
  Field max_items(std::uint64_t most) && {
    return std::move(*this).keyword("array", "maxItems", json::Value::unsigned_integer(most));
  }
  // A change to the form of a list member's items.
  Field items(Step step) && { return std::move(*this).step(form_steps::items(std::move(step))); }
  Field pattern(std::string_view pattern) && {
    return std::move(*this).keyword("string", "pattern", json::Value::string(std::string(pattern)));
  }
  Field default_value(json::Value value) && {
    return std::move(*this).step(form_steps::default_value(std::move(value)));
  }
  // Any other change to the member's form.
  Field step(Step step) && {
    steps_.push_back(std::move(step));
    return std::move(*this);
  }
  // Builds the member's form with `form` instead of from its type.
  Field form(Form form) && {
    form_ = std::move(form);
    return std::move(*this);
  }

  // --- queries
  std::string_view name() const { return member_.name; }
  bool required() const { return member_.presence == json::Presence::Required; }
  const json::Member<T>& member() const { return member_; }
  // Puts the member of `record` into `object`; absent optional members are
  // left out.
  void write(const T& record, json::Value& object) const {
    if (!write_) throw std::logic_error("a member without a writer");
    write_(record, object);
  }
  json::Value schema(SchemaGenerator& generator) const {
    json::Value form = form_(generator);
    for (const Step& step : steps_) step(form);
    return form;
  }

 private:
  json::Member<T> member_;
  Form form_;
  std::vector<Step> steps_;
  Write write_;
};

// --- members
// Each helper is constrained beyond its namesake in florn::json, which
// argument-dependent lookup also finds when a reader or a field type comes
// from there; the more constrained one is chosen.
template <typename T>
concept RecordType = std::is_class_v<T>;

namespace internal {
// Writes the member always.
template <typename T, typename F, typename R>
typename Field<T>::Write always_written(std::string_view name, F T::*field, const R& reader) {
  return [name, field, write = value_writer<F>(reader)](const T& record, json::Value& object) {
    object.set(std::string(name), write(record.*field));
  };
}
// Leaves the member out when absent.
template <typename T, typename F, typename R>
typename Field<T>::Write written_when_present(std::string_view name, std::optional<F> T::*field, const R& reader) {
  return [name, field, write = value_writer<F>(reader)](const T& record, json::Value& object) {
    if (record.*field) object.set(std::string(name), write(*(record.*field)));
  };
}
}  // namespace internal

template <RecordType T, typename F, json::Reader R>
Field<T> required(std::string_view name, F T::*field, R reader) {
  auto write = internal::always_written(name, field, reader);
  auto form = form_for_reader<F>(reader);
  return Field<T>(json::required(name, field, std::move(reader)), std::move(form), std::move(write));
}

template <RecordType T, typename F>
Field<T> required(std::string_view name, F T::*field) {
  return params::required(name, field, reader_for<F>());
}

// Absent, or cut off the array form's end: the field keeps T{}'s value.
template <RecordType T, typename F, json::Reader R>
Field<T> defaulted(std::string_view name, F T::*field, R reader) {
  auto write = internal::always_written(name, field, reader);
  auto form = form_for_reader<F>(reader);
  return Field<T>(json::defaulted(name, field, std::move(reader)), std::move(form), std::move(write));
}

template <RecordType T, typename F>
Field<T> defaulted(std::string_view name, F T::*field) {
  return params::defaulted(name, field, reader_for<F>());
}

// A std::optional<F> field: absent, null or cut off the array's end give
// none; `reader` reads F.
template <RecordType T, typename F, json::Reader R>
Field<T> optional(std::string_view name, std::optional<F> T::*field, R reader) {
  auto write = internal::written_when_present(name, field, reader);
  auto form = form_for_reader<F>(reader);
  return Field<T>(json::defaulted(name, field, json::optional(std::move(reader))), std::move(form), std::move(write));
}

template <RecordType T, typename F>
Field<T> optional(std::string_view name, std::optional<F> T::*field) {
  return params::optional(name, field, reader_for<F>());
}

// A std::optional<F> field held by position: absent or null in the object
// form give none, but the array form must fill its place (null there is
// none), so an array may not stop before it.
template <RecordType T, typename F, json::Reader R>
Field<T> positional(std::string_view name, std::optional<F> T::*field, R reader) {
  auto write = internal::written_when_present(name, field, reader);
  auto form = form_for_reader<F>(reader);
  return Field<T>(json::optional(name, field, std::move(reader)), std::move(form), std::move(write));
}

template <RecordType T, typename F>
Field<T> positional(std::string_view name, std::optional<F> T::*field) {
  return params::positional(name, field, reader_for<F>());
}

// The server core's own records word a null "unit value"; the records of
// the tools' arguments word null and floating values as tool arguments do.
inline constexpr json::RecordOptions kParamsRecord{.deny_unknown = true};
inline constexpr json::RecordOptions kArgumentRecord{.deny_unknown = true, .null_word = json::NullWord::Arguments};
// The record of a tagged union's variant, read from the rest it consumes.
inline constexpr json::RecordOptions kArgumentVariant{
    .deny_unknown = true, .variant = true, .null_word = json::NullWord::Arguments};

template <typename T>
class RecordSpec {
 public:
  RecordSpec(std::string_view name, std::string_view id, std::vector<Field<T>> fields,
             json::RecordOptions options = kParamsRecord)
      : name_(name), id_(id), fields_(std::move(fields)), reader_(name, members(fields_), options) {}

  std::string_view name() const { return name_; }
  std::string_view id() const { return id_; }
  const json::Record<T>& reader() const { return reader_; }
  // The member names in declaration order: the object form's names and the
  // array form's positions.
  std::vector<std::string_view> member_names() const {
    std::vector<std::string_view> names;
    names.reserve(fields_.size());
    for (const Field<T>& field : fields_) names.push_back(field.name());
    return names;
  }
  json::Read<T> operator()(json::Source& in) const { return reader_(in); }

  // The record as an object: members in key order, absent optional ones
  // left out.
  json::Value write(const T& value) const {
    json::Value object = json::Value::object({});
    for (const Field<T>& field : fields_) field.write(value, object);
    return object;
  }

  // The record form: closed, each member's form in place, "required" in
  // declaration order.
  json::Value json_schema(SchemaGenerator& generator) const {
    std::vector<RecordMemberForm> forms;
    forms.reserve(fields_.size());
    for (const Field<T>& field : fields_) {
      forms.push_back({std::string(field.name()), field.required(), field.schema(generator)});
    }
    return record_form(std::move(forms));
  }

 private:
  static std::vector<json::Member<T>> members(const std::vector<Field<T>>& fields) {
    std::vector<json::Member<T>> out;
    out.reserve(fields.size());
    for (const Field<T>& field : fields) out.push_back(field.member());
    return out;
  }

  std::string name_;
  std::string id_;
  std::vector<Field<T>> fields_;
  json::Record<T> reader_;
};

template <SpecifiedRecord T>
struct SchemaTraits<T> {
  static std::string_view name() { return T::spec().name(); }
  static std::string_view id() { return T::spec().id(); }
  static json::Value form(SchemaGenerator& generator) { return T::spec().json_schema(generator); }
};

// The form of an untagged union (a class deriving from a std::variant that
// it names `Base`): its alternatives' forms in order under "oneOf" when every
// alternative is a record told apart by a tag member, else under "anyOf";
// then the union's `schema_default()` and `schema_description()` where it
// has them. A union whose
// alternatives need forms other than their types' describes itself instead.
namespace internal {
template <typename V>
struct AlternativesHaveSchemas : std::false_type {};
template <typename... A>
struct AlternativesHaveSchemas<std::variant<A...>> : std::bool_constant<(HasSchema<A> && ...)> {};
}  // namespace internal

template <typename T>
concept UnionValue = requires { typename T::Base; } && !SpecifiedRecord<T> && !SelfDescribed<T> &&
                     internal::AlternativesHaveSchemas<typename T::Base>::value;

template <UnionValue U>
struct SchemaTraits<U> {
  static json::Value form(SchemaGenerator& generator) {
    return []<typename... A>(SchemaGenerator& g, std::type_identity<std::variant<A...>>) {
      std::vector<json::Value> alternatives;
      alternatives.reserve(sizeof...(A));
      (alternatives.push_back(g.template subschema_for<A>()), ...);
      constexpr bool tagged = (SpecifiedRecord<A> && ...);
      json::Value form = tagged ? tagged_union_form(std::move(alternatives)) : union_form(std::move(alternatives));
      if constexpr (requires { U::schema_default(); }) form.set("default", U::schema_default());
      if constexpr (requires { U::schema_description(); }) set_description(form, U::schema_description());
      return form;
    }(generator, std::type_identity<typename U::Base>{});
  }
};

// Decodes a call's arguments into the record T; the refusal is one text.
template <SpecifiedRecord T>
json::Read<T> decode(const json::Value& arguments) {
  return json::decode(arguments, T::spec().reader());
}

}  // namespace florn::mcp::params
