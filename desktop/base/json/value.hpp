#pragma once
// `Value`: a parsed JSON value. Numbers keep the kind they were read as
// (non-negative integer, negative integer, double) and objects hold their
// members sorted by name as unsigned bytes, one member a name. Text becomes a
// Value through `parse` (text_reader.hpp) and goes back through writer.hpp.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/internal/tree_blocks.hpp"

namespace florn::json {

namespace internal {
class TreeBuilder;
}

class Value {
 public:
  // Declaration order is the index order of the storage below.
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Negative, Double, String, Array, Object };
  struct Member;
  // Their storage comes from tree blocks (internal/tree_blocks.hpp).
  using Array = std::vector<Value, internal::TreeAllocator<Value>>;
  // Sorted by name in byte order; names unique.
  using Object = std::vector<Member, internal::TreeAllocator<Member>>;

  // Null.
  Value() noexcept {}
  Value(const Value& other);
  // The moved-from value keeps its kind, its string or elements taken.
  Value(Value&& other) noexcept { take(other); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (holds_storage()) release();
  }

  static Value null();
  static Value boolean(bool value);
  static Value unsigned_integer(std::uint64_t value);
  // A negative value becomes a negative integer, any other a non-negative one.
  static Value integer(std::int64_t value);
  static Value floating(double value);
  // The widened double; null when `value` is infinite or NaN.
  static Value from_f32(float value);
  static Value string(std::string text);
  static Value array(Array elements);
  // Sorts the members by name; of a repeated name the last member is kept.
  static Value object(Object members);
  // Keeps the members exactly as given, repeated names included. Only
  // buffered content (buffered.hpp) holds such objects.
  static Value object_in_order(Object members);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_number() const;

  // Typed access; the value must be of that kind.
  bool as_bool() const;
  std::uint64_t as_unsigned() const;
  std::int64_t as_negative() const;
  double as_double() const;
  const std::string& as_string() const;
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  // For changing member values in place: names must stay as they are
  // (sorted, unique); use set and remove to add or drop members.
  Object& as_object();

  // The member of that name, or null when absent or not an object.
  const Value* find(std::string_view name) const;
  // Sets a member, replacing one of the same name; the value must be an object.
  void set(std::string name, Value value);
  // Takes a member out and returns it; null when absent.
  Value remove(std::string_view name);

  // Number kinds differ: 1 != 1.0. Doubles compare by value (-0.0 == 0.0).
  bool operator==(const Value& other) const;

 private:
  // The text reader's builder makes values in place.
  friend class internal::TreeBuilder;

  // Strings, arrays and objects own storage; the other kinds are plain.
  bool holds_storage() const { return kind_ >= Kind::String; }
  // Into this value, which holds no storage: `other`'s kind and contents,
  // moved from an rvalue, else copied.
  template <typename Other>
  void construct_from(Other&& other);
  void take(Value& other) noexcept { construct_from(std::move(other)); }
  void copy(const Value& other);

  // Destroys the string, array or object held; the kind is left as it was.
  void release() noexcept;
  // On a null value: the kind given, its storage empty.
  std::string& become_string() {
    kind_ = Kind::String;
    return *new (&string_) std::string();
  }
  Array& become_array() {
    kind_ = Kind::Array;
    return *new (&array_) Array();
  }
  Object& become_object() {
    kind_ = Kind::Object;
    return *new (&object_) Object();
  }

  // One member of the union is alive, the one `kind_` names (none for null).
  Kind kind_ = Kind::Null;
  union {
    bool bool_;
    std::uint64_t unsigned_;
    std::int64_t negative_;
    double double_;
    std::string string_;
    Array array_;
    Object object_;
  };
};

struct Value::Member {
  std::string name;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete.
inline Value Value::null() { return Value(); }

template <typename Other>
[[gnu::always_inline]] inline void Value::construct_from(Other&& other) {
  switch (other.kind_) {
    case Kind::Null: break;
    case Kind::Bool: bool_ = other.bool_; break;
    case Kind::Unsigned: unsigned_ = other.unsigned_; break;
    case Kind::Negative: negative_ = other.negative_; break;
    case Kind::Double: double_ = other.double_; break;
    case Kind::String: new (&string_) std::string(std::forward<Other>(other).string_); break;
    case Kind::Array: new (&array_) Array(std::forward<Other>(other).array_); break;
    case Kind::Object: new (&object_) Object(std::forward<Other>(other).object_); break;
  }
  kind_ = other.kind_;
}

// `other` may live inside this value (an element taken out of its array):
// it is moved out before this value's storage goes.
inline Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  if (!holds_storage()) {
    take(other);
    return *this;
  }
  Value taken(std::move(other));
  release();
  take(taken);
  return *this;
}

// A wrong kind throws std::bad_variant_access.
inline bool Value::as_bool() const {
  if (kind_ != Kind::Bool) [[unlikely]] throw std::bad_variant_access();
  return bool_;
}
inline std::uint64_t Value::as_unsigned() const {
  if (kind_ != Kind::Unsigned) [[unlikely]] throw std::bad_variant_access();
  return unsigned_;
}
inline std::int64_t Value::as_negative() const {
  if (kind_ != Kind::Negative) [[unlikely]] throw std::bad_variant_access();
  return negative_;
}
inline double Value::as_double() const {
  if (kind_ != Kind::Double) [[unlikely]] throw std::bad_variant_access();
  return double_;
}
inline const std::string& Value::as_string() const {
  if (kind_ != Kind::String) [[unlikely]] throw std::bad_variant_access();
  return string_;
}
inline const Value::Array& Value::as_array() const {
  if (kind_ != Kind::Array) [[unlikely]] throw std::bad_variant_access();
  return array_;
}
inline Value::Array& Value::as_array() {
  if (kind_ != Kind::Array) [[unlikely]] throw std::bad_variant_access();
  return array_;
}
inline const Value::Object& Value::as_object() const {
  if (kind_ != Kind::Object) [[unlikely]] throw std::bad_variant_access();
  return object_;
}
inline Value::Object& Value::as_object() {
  if (kind_ != Kind::Object) [[unlikely]] throw std::bad_variant_access();
  return object_;
}

}  // namespace florn::json
