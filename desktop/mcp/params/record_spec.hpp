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
#include <initializer_list>
#include <optional>
#include <span>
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

// Builds a member's form.
using FormBuilder = std::function<json::Value(SchemaGenerator&)>;

namespace internal {
template <HasSchema F>
json::Value subschema_form(SchemaGenerator& generator) {
  return generator.subschema_for<F>();
}
// Throws: the member has no form of its own.
json::Value no_form(SchemaGenerator& generator);
}  // namespace internal

// The form of the C++ type F.
template <HasSchema F>
FormBuilder form_of() {
  return &internal::subschema_form<F>;
}

// The form of F when it has one; a member of a type without a form of its
// own (a raw JSON value held for a union) must be given one with `form`.
template <typename F>
FormBuilder default_form() {
  if constexpr (HasSchema<F>) {
    return form_of<F>();
  } else {
    return &internal::no_form;
  }
}

namespace internal {
template <typename R>
struct IsNames : std::false_type {};
template <typename E>
struct IsNames<json::Names<E>> : std::true_type {};
}  // namespace internal

// A string enumeration of the names (one name: a "const").
FormBuilder names_form(std::span<const std::string_view> names);

// The form of a member of type F read by `reader`: a name table gives a
// string enumeration of its names (one name: a "const"), else F's form.
template <typename F, typename R>
FormBuilder form_for_reader(const R& reader) {
  if constexpr (internal::IsNames<R>::value) {
    return names_form(reader.names());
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

// What a member is, whatever record holds it: its decoding (by offset), its
// form and the steps on it, and its writer. The record's own Field<T> and
// RecordSpec<T> only pass their work on to these, so a record adds next to
// no code of its own.
namespace internal {
// The JSON form of a member's value, from the field's address; none leaves
// the member out of the object being written.
using FieldWrite = std::function<std::optional<json::Value>(const void* field)>;

// `Always`: the field is always written; `WhenPresent`: the field is a
// std::optional<F>, left out when it holds none.
enum class Writes { Always, WhenPresent };

template <Writes W, typename F>
const F* field_value(const void* field) {
  if constexpr (W == Writes::Always) {
    return static_cast<const F*>(field);
  } else {
    const auto& value = *static_cast<const std::optional<F>*>(field);
    return value ? &*value : nullptr;
  }
}

template <Writes W, typename F>
std::optional<json::Value> write_field(const void* field) {
  const F* value = field_value<W, F>(field);
  if (value == nullptr) return std::nullopt;
  return write_value(*value);
}

// A member's value is written by name when its reader is a name table,
// else by write_value.
template <Writes W, typename F, typename R>
FieldWrite field_write(const R& reader) {
  if constexpr (std::is_same_v<R, json::Names<F>>) {
    return [names = reader](const void* field) -> std::optional<json::Value> {
      const F* value = field_value<W, F>(field);
      if (value == nullptr) return std::nullopt;
      return json::Value::string(std::string(names.name(*value)));
    };
  } else {
    (void)reader;
    return &write_field<W, F>;
  }
}

class FieldSlot {
 public:
  FieldSlot(json::internal::MemberSlot member, FormBuilder form, FieldWrite write);

  void step(FormStep step);
  void form(FormBuilder form);
  void description(std::string text);
  void length(std::uint64_t least, std::uint64_t most);
  void keyword(std::string_view type, std::string_view keyword, json::Value value);
  void range(double least, double most);
  void exclusive_range(double least, double most);
  void default_value(json::Value value);

  std::string_view name() const { return member_.name; }
  bool required() const { return member_.presence == json::Presence::Required; }
  const json::internal::MemberSlot& member() const { return member_; }
  void write(const void* record, json::Value& object) const;
  json::Value schema(SchemaGenerator& generator) const;

 private:
  json::internal::MemberSlot member_;
  FormBuilder form_;
  std::vector<FormStep> steps_;
  FieldWrite write_;
};

// A record's name, id and members.
class RecordSlots {
 public:
  RecordSlots(std::string_view name, std::string_view id, std::vector<FieldSlot> fields);

  std::string_view name() const { return name_; }
  std::string_view id() const { return id_; }
  std::vector<std::string_view> member_names() const;
  std::vector<json::internal::MemberSlot> members() const;
  json::Value write(const void* record) const;
  json::Value json_schema(SchemaGenerator& generator) const;

 private:
  std::string name_;
  std::string id_;
  std::vector<FieldSlot> fields_;
};
}  // namespace internal

// One member of the record T: how it is decoded and how its form is built.
template <typename T>
class Field {
 public:
  using Form = FormBuilder;
  using Step = FormStep;

  explicit Field(internal::FieldSlot slot) : slot_(std::move(slot)) {}

  // --- keywords on the member's form, applied in the order given
  Field description(std::string text) && {
    slot_.description(std::move(text));
    return std::move(*this);
  }
  // Item counts on a list, lengths on a text; nothing on other forms.
  Field length(std::uint64_t least, std::uint64_t most) && {
    slot_.length(least, most);
    return std::move(*this);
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
    slot_.keyword(type, keyword, std::move(value));
    return std::move(*this);
  }
  // Inclusive and exclusive numeric ranges; whole bounds print as integers.
  Field range(double least, double most) && {
    slot_.range(least, most);
    return std::move(*this);
  }
  Field exclusive_range(double least, double most) && {
    slot_.exclusive_range(least, most);
    return std::move(*this);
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
    slot_.default_value(std::move(value));
    return std::move(*this);
  }
  // Any other change to the member's form.
  Field step(Step step) && {
    slot_.step(std::move(step));
    return std::move(*this);
  }
  // Builds the member's form with `form` instead of from its type.
  Field form(Form form) && {
    slot_.form(std::move(form));
    return std::move(*this);
  }

  // --- queries
  std::string_view name() const { return slot_.name(); }
  bool required() const { return slot_.required(); }
  const internal::FieldSlot& slot() const { return slot_; }
  // Puts the member of `record` into `object`; absent optional members are
  // left out.
  void write(const T& record, json::Value& object) const { slot_.write(&record, object); }
  json::Value schema(SchemaGenerator& generator) const { return slot_.schema(generator); }

 private:
  internal::FieldSlot slot_;
};

// --- members
// Each helper is constrained beyond its namesake in florn::json, which
// argument-dependent lookup also finds when a reader or a field type comes
// from there; the more constrained one is chosen.
template <typename T>
concept RecordType = std::is_class_v<T>;

namespace internal {
// A member's slot from its field's type and reader alone, so records that
// hold the same kind of member share its code. `Always`: `reader` reads the
// field; `WhenPresent`: the field is a std::optional<F> and null reads as
// none.
template <Writes W, typename F, typename R>
FieldSlot member_slot(std::string_view name, json::Presence presence, std::ptrdiff_t offset, R reader) {
  FormBuilder form = form_for_reader<F>(reader);
  FieldWrite write = field_write<W, F>(reader);
  if constexpr (W == Writes::Always) {
    return FieldSlot({name, presence, offset, json::internal::field_read<F>(std::move(reader))}, std::move(form),
                     std::move(write));
  } else {
    return FieldSlot(
        {name, presence, offset, json::internal::field_read<std::optional<F>>(json::optional(std::move(reader)))},
        std::move(form), std::move(write));
  }
}
}  // namespace internal

template <RecordType T, typename F, json::Reader R>
Field<T> required(std::string_view name, F T::*field, R reader) {
  return Field<T>(internal::member_slot<internal::Writes::Always, F>(
      name, json::Presence::Required, json::internal::field_offset(field), std::move(reader)));
}

template <RecordType T, typename F>
Field<T> required(std::string_view name, F T::*field) {
  return params::required(name, field, reader_for<F>());
}

// Absent, or cut off the array form's end: the field keeps T{}'s value.
template <RecordType T, typename F, json::Reader R>
Field<T> defaulted(std::string_view name, F T::*field, R reader) {
  return Field<T>(internal::member_slot<internal::Writes::Always, F>(
      name, json::Presence::Defaulted, json::internal::field_offset(field), std::move(reader)));
}

template <RecordType T, typename F>
Field<T> defaulted(std::string_view name, F T::*field) {
  return params::defaulted(name, field, reader_for<F>());
}

// A std::optional<F> field: absent, null or cut off the array's end give
// none; `reader` reads F.
template <RecordType T, typename F, json::Reader R>
Field<T> optional(std::string_view name, std::optional<F> T::*field, R reader) {
  return Field<T>(internal::member_slot<internal::Writes::WhenPresent, F>(
      name, json::Presence::Defaulted, json::internal::field_offset(field), std::move(reader)));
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
  return Field<T>(internal::member_slot<internal::Writes::WhenPresent, F>(
      name, json::Presence::Optional, json::internal::field_offset(field), std::move(reader)));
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
  RecordSpec(std::string_view name, std::string_view id, std::initializer_list<Field<T>> fields,
             json::RecordOptions options = kParamsRecord)
      : slots_(name, id, slots(fields)), reader_(json::internal::FromSlots{}, name, slots_.members(), options) {}

  std::string_view name() const { return slots_.name(); }
  std::string_view id() const { return slots_.id(); }
  const json::Record<T>& reader() const { return reader_; }
  // The member names in declaration order: the object form's names and the
  // array form's positions.
  std::vector<std::string_view> member_names() const { return slots_.member_names(); }
  json::Read<T> operator()(json::Source& in) const { return reader_(in); }

  // The record as an object: members in key order, absent optional ones
  // left out.
  json::Value write(const T& value) const { return slots_.write(&value); }

  // The record form: closed, each member's form in place, "required" in
  // declaration order.
  json::Value json_schema(SchemaGenerator& generator) const { return slots_.json_schema(generator); }

 private:
  static std::vector<internal::FieldSlot> slots(std::initializer_list<Field<T>> fields) {
    std::vector<internal::FieldSlot> out;
    out.reserve(fields.size());
    for (const Field<T>& field : fields) out.push_back(field.slot());
    return out;
  }

  internal::RecordSlots slots_;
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
      json::Value::Array alternatives;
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
