#pragma once
// `Record<T>`: a record's reader, declared once and read from any input (a
// value tree, buffered content or JSON text, see source.hpp). Declare it
// with its name, its members in declaration order (which is also the order
// of the array form), its options and an optional check:
//
//   struct Stroke {
//     float width = 1.0f;                 // defaulted: absent keeps 1.0
//     Cap cap = Cap::Butt;
//     std::optional<base::Uuid> style;    // optional: absent or null is none
//     std::vector<float> dashes;
//   };
//
//   const json::Record<Stroke>& stroke_reader() {
//     static const json::Names<Cap> caps{{"butt", Cap::Butt}, {"round", Cap::Round}};
//     static const json::Record<Stroke> record{"Stroke", {
//         json::required("width", &Stroke::width),       // reader from the type
//         json::defaulted("cap", &Stroke::cap, caps),     // explicit reader
//         json::optional("style", &Stroke::style),
//         json::defaulted("dashes", &Stroke::dashes),
//     }, {.deny_unknown = false, .null_word = json::NullWord::Null},
//     [](Stroke& s) -> json::Status { return {}; }};  // runs after all members
//     return record;
//   }
//
// A record is itself a reader (`record(source)` gives Read<T>; copies are
// cheap), so it nests as a member, a list element or a union variant.
// Object form: members in input order, known ones read at once, unknown ones
// skipped (or refused with `deny_unknown`), a repeated one refused; then
// absent members are settled in declaration order (optional: none;
// defaulted: T{}'s value; required: "missing field"), then the check runs.
// Array form: the members' values in declaration order; a defaulted member
// may be cut off at the end. A flattened record (`flattened` member)
// collects the members it does not know as buffered content for that
// member's reader and has no array form. Fields of type float, double, i64, bool, u8,
// u32, u64, std::string, Value, base::Uuid, std::array<float, N>, vectors,
// optionals, string maps and types with a static `read_json(Source&)` get
// their reader from the type; others (usize, paths, names, unions) name it.

#include <bit>
#include <cstddef>
#include <initializer_list>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/readers.hpp"
#include "base/json/source.hpp"

namespace florn::base {
struct Uuid;
}

namespace florn::json {

enum class Presence { Required, Optional, Defaulted, Flattened };

struct RecordOptions {
  // Whether an array of the members' values is taken too.
  bool array_form = true;
  // Unknown members are refused with "unknown field" instead of skipped.
  bool deny_unknown = false;
  // The record is a union variant: its name reads "Union::Variant" and its
  // expected text "struct variant Union::Variant".
  bool variant = false;
  NullWord null_word = NullWord::UnitValue;
};

namespace internal {
// A member's reader writes the value it reads into the field at an address.
// Its type depends on the field's type and reader alone, never on the record
// holding the field: records that share a kind of field share its code, and
// a record's own template code is only what names its type.
using FieldRead = std::function<Status(Source&, void* field)>;

template <typename F, typename R>
FieldRead field_read(R reader) {
  return [reader = std::move(reader)](Source& in, void* field) -> Status {
    auto value = reader(in);
    if (!value) return std::unexpected(std::move(value).error());
    *static_cast<F*>(field) = std::move(*value);
    return {};
  };
}

// The field's place in a T: the Itanium C++ ABI, which GCC and Clang follow,
// holds a pointer to a data member as that member's offset in bytes.
template <typename T, typename F>
std::ptrdiff_t field_offset(F T::*field) {
  static_assert(sizeof(field) == sizeof(std::ptrdiff_t), "a data member pointer is an offset");
  return std::bit_cast<std::ptrdiff_t>(field);
}

// A member of any record, its field by offset.
struct MemberSlot {
  std::string_view name;
  Presence presence;
  std::ptrdiff_t offset = 0;
  FieldRead read;
};
}  // namespace internal

// A member of the record T (a slot typed by its record, so that members of
// one record never land in another's list).
template <typename T>
struct Member : internal::MemberSlot {};

// --- default readers by field type
template <typename T>
concept SelfReading = requires(Source& in) {
  { T::read_json(in) } -> std::same_as<Read<T>>;
};

template <typename F>
auto default_reader();

namespace internal {
template <typename F>
struct DefaultReader;
template <>
struct DefaultReader<float> { static auto get() { return &read_f32; } };
template <>
struct DefaultReader<double> { static auto get() { return &read_f64; } };
template <>
struct DefaultReader<std::int64_t> { static auto get() { return &read_i64; } };
template <>
struct DefaultReader<bool> { static auto get() { return &read_bool; } };
template <>
struct DefaultReader<std::uint8_t> { static auto get() { return &read_u8; } };
template <>
struct DefaultReader<std::uint32_t> { static auto get() { return &read_u32; } };
template <>
struct DefaultReader<std::uint64_t> { static auto get() { return &read_u64; } };
template <>
struct DefaultReader<std::string> { static auto get() { return &read_text; } };
template <>
struct DefaultReader<Value> { static auto get() { return &read_any; } };
template <>
struct DefaultReader<base::Uuid> { static auto get() { return &read_uuid; } };
template <std::size_t N>
struct DefaultReader<std::array<float, N>> { static auto get() { return &read_f32_tuple<N>; } };
template <typename E>
struct DefaultReader<std::vector<E>> { static auto get() { return json::list(default_reader<E>()); } };
template <typename E>
struct DefaultReader<std::optional<E>> { static auto get() { return json::optional(default_reader<E>()); } };
template <typename E>
struct DefaultReader<std::map<std::string, E>> { static auto get() { return json::map(default_reader<E>()); } };
template <SelfReading F>
struct DefaultReader<F> { static auto get() { return &F::read_json; } };
}  // namespace internal

// The reader a member of type F gets when none is given.
template <typename F>
auto default_reader() {
  return internal::DefaultReader<F>::get();
}

// --- members
template <typename T, typename F, Reader R>
Member<T> required(std::string_view name, F T::*field, R reader) {
  return {{name, Presence::Required, internal::field_offset(field), internal::field_read<F>(std::move(reader))}};
}

template <typename T, typename F>
Member<T> required(std::string_view name, F T::*field) {
  return json::required(name, field, default_reader<F>());
}

// Absent: the field keeps the value a default-constructed T holds.
template <typename T, typename F, Reader R>
Member<T> defaulted(std::string_view name, F T::*field, R reader) {
  Member<T> member = json::required(name, field, std::move(reader));
  member.presence = Presence::Defaulted;
  return member;
}

template <typename T, typename F>
Member<T> defaulted(std::string_view name, F T::*field) {
  return json::defaulted(name, field, default_reader<F>());
}

// A std::optional<F> field: absent or null gives none; `reader` reads F.
template <typename T, typename F, Reader R>
Member<T> optional(std::string_view name, std::optional<F> T::*field, R reader) {
  Member<T> member = json::required(name, field, json::optional(std::move(reader)));
  member.presence = Presence::Optional;
  return member;
}

template <typename T, typename F>
Member<T> optional(std::string_view name, std::optional<F> T::*field) {
  return json::optional(name, field, default_reader<F>());
}

// The members the record does not know, as buffered content (an object in
// source order), read by `reader` after the record's own members.
template <typename T, typename F, Reader R>
Member<T> flattened(F T::*field, R reader) {
  Member<T> member = json::required("", field, std::move(reader));
  member.presence = Presence::Flattened;
  return member;
}

namespace internal {

struct RecordShape {
  std::vector<std::string_view> names;
  std::vector<Presence> presence;
  std::string expected;         // "struct Padding"
  std::string expected_length;  // "struct Padding with 4 elements"
  bool array_form = true;
  bool deny_unknown = false;
  NullWord null_word = NullWord::UnitValue;
  std::ptrdiff_t flattened = -1;
};

RecordShape make_record_shape(std::string_view name, std::vector<std::string_view> names,
                              std::vector<Presence> presence, const RecordOptions& options);

Status read_record(Source& in, const RecordShape& shape, FunctionRef<Status(std::size_t, Source&)> member,
                   FunctionRef<Status()> check);

// Runs on the record read, at its address.
using RecordCheck = std::function<Status(void* record)>;

// What a record reads by, whatever its type: its shape, its members and its
// check.
struct RecordData {
  RecordShape shape;
  std::vector<MemberSlot> members;
  RecordCheck check;
};

std::shared_ptr<const RecordData> make_record_data(std::string_view name, std::vector<MemberSlot> members,
                                                   const RecordOptions& options, RecordCheck check = {});

// Reads a record into `out` (a T{} of the record's type), then runs its
// check.
Status read_record(Source& in, const RecordData& data, void* out);

// Builds a record from members already taken apart from their type
// (params::RecordSpec does, for its own declarations).
struct FromSlots {};

}  // namespace internal

template <typename T>
class Record {
 public:
  using Check = std::function<Status(T&)>;

  Record(std::string_view name, std::initializer_list<Member<T>> members, RecordOptions options = {})
      : data_(internal::make_record_data(name, slots(members), options)) {}
  Record(std::string_view name, std::initializer_list<Member<T>> members, RecordOptions options, Check check)
      : data_(internal::make_record_data(name, slots(members), options, erase(std::move(check)))) {}

  Record(internal::FromSlots, std::string_view name, std::vector<internal::MemberSlot> members,
         RecordOptions options = {})
      : data_(internal::make_record_data(name, std::move(members), options)) {}

  // "struct Padding" (or "struct variant Union::Variant").
  const std::string& expected() const { return data_->shape.expected; }

  Read<T> operator()(Source& in) const {
    T out{};
    Status done = internal::read_record(in, *data_, &out);
    if (!done) return std::unexpected(std::move(done).error());
    return out;
  }

 private:
  static std::vector<internal::MemberSlot> slots(std::initializer_list<Member<T>> members) {
    std::vector<internal::MemberSlot> out;
    out.reserve(members.size());
    for (const Member<T>& member : members) out.push_back(member);
    return out;
  }

  static internal::RecordCheck erase(Check check) {
    if (!check) return {};
    return [check = std::move(check)](void* record) { return check(*static_cast<T*>(record)); };
  }

  // Shared, so that copies (a record used as a member's reader) are cheap.
  std::shared_ptr<const internal::RecordData> data_;
};

}  // namespace florn::json
