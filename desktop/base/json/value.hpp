#pragma once
// `Value`: a parsed JSON value. Numbers keep the kind they were read as
// (non-negative integer, negative integer, double) and objects hold their
// members sorted by name as unsigned bytes, one member a name. Text becomes a
// Value through `parse` (text_reader.hpp) and goes back through writer.hpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace florn::json {

namespace internal {
class TreeBuilder;
}

class Value {
 public:
  // Declaration order is the index order of the storage below.
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Negative, Double, String, Array, Object };
  struct Member;
  using Array = std::vector<Value>;
  // Sorted by name in byte order; names unique.
  using Object = std::vector<Member>;

  // Null.
  Value() = default;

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
  static Value object(std::vector<Member> members);
  // Keeps the members exactly as given, repeated names included. Only
  // buffered content (buffered.hpp) holds such objects.
  static Value object_in_order(Object members);

  Kind kind() const;
  bool is_null() const { return kind() == Kind::Null; }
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

  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>
      data_;
};

struct Value::Member {
  std::string name;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete.
inline Value Value::null() { return Value(); }
inline Value::Kind Value::kind() const { return static_cast<Kind>(data_.index()); }
inline bool Value::as_bool() const { return std::get<bool>(data_); }
inline std::uint64_t Value::as_unsigned() const { return std::get<std::uint64_t>(data_); }
inline std::int64_t Value::as_negative() const { return std::get<std::int64_t>(data_); }
inline double Value::as_double() const { return std::get<double>(data_); }
inline const std::string& Value::as_string() const { return std::get<std::string>(data_); }
inline const Value::Array& Value::as_array() const { return std::get<Array>(data_); }
inline Value::Array& Value::as_array() { return std::get<Array>(data_); }
inline const Value::Object& Value::as_object() const { return std::get<Object>(data_); }
inline Value::Object& Value::as_object() { return std::get<Object>(data_); }

}  // namespace florn::json
