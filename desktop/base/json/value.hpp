#pragma once
// `Value`: a parsed JSON value. Numbers keep the kind they were read as
// (non-negative integer, negative integer, double) and objects hold their
// members sorted by name as unsigned bytes, one member a name. An object
// whose text gave its members in another order keeps them as read until
// something first looks at them (access, lookup, a copy, a comparison),
// which sorts them once, whichever thread it is on: a tree read and dropped
// unlooked-at, or looked at in parts, sorts only what was looked at. A
// string of up to `kInlineString` bytes lies in the value itself, a longer
// one in a tree block (internal/tree_blocks.hpp) like the containers. Text
// becomes a Value through `parse` (text_reader.hpp) and goes back through
// writer.hpp.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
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
  class Name;
  struct Member;
  // Their storage comes from tree blocks (internal/tree_blocks.hpp).
  using Array = std::vector<Value, internal::TreeAllocator<Value>>;
  // Sorted by name in byte order; names unique (once put in order, before
  // anything is shown).
  using Object = std::vector<Member, internal::TreeAllocator<Member>>;
  // The longest string held without storage of its own.
  static constexpr std::size_t kInlineString = 24;

  // Null.
  Value() noexcept {}
  Value(const Value& other);
  // The moved-from value keeps its kind, its string (left empty) or
  // elements taken.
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
  static Value string(std::string_view text);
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
  // Valid while the value lives unchanged where it is.
  std::string_view as_string() const;
  const Array& as_array() const;
  Array& as_array();
  const Object& as_object() const;
  // For changing member values in place: names must stay as they are
  // (sorted, unique); use set and remove to add or drop members.
  Object& as_object();

  // The member of that name, or null when absent or not an object. Up to
  // `kLinearFind` members are compared one after another, more are
  // searched by halves.
  const Value* find(std::string_view name) const;
  // The same member, to change its value in place (the only way to: a
  // member changed through `find` would be dropped with a tree's own
  // blocks, and what it was given in other blocks never freed). Like the
  // other mutable access it lets go of those blocks first, so reading
  // stays with `find`.
  Value* find_mutable(std::string_view name);
  static constexpr std::size_t kLinearFind = 8;
  // Sets a member, replacing one of the same name; the value must be an object.
  void set(Name name, Value value);
  // Takes a member out and returns it; null when absent.
  Value remove(std::string_view name);

  // Number kinds differ: 1 != 1.0. Doubles compare by value (-0.0 == 0.0).
  bool operator==(const Value& other) const;

 private:
  // The text reader's builder makes values in place.
  friend class internal::TreeBuilder;

  // Long strings, arrays and objects own storage; the other kinds are plain.
  bool holds_storage() const {
    // The kind alone decides for most values: a value just emptied had its
    // kind written as one byte, and reading kind and size as one word could
    // not take that byte from the pending write and would wait for it.
    if (kind_ < Kind::String) return false;
    return kind_ != Kind::String || inline_size_ == kLongString;
  }
  // Into this value, which holds no storage: `other`'s kind and contents,
  // moved from an rvalue, else copied.
  template <typename Other>
  void construct_from(Other&& other);
  void take(Value& other) noexcept { construct_from(std::move(other)); }
  void copy(const Value& other);

  // Destroys the string, array or object held; the kind is left as it was.
  void release() noexcept;
  // The blocks of its own, as the tree's last storage leads to them.
  void drop_own_blocks() noexcept;
  void let_go_of_own_blocks() noexcept;
  std::pair<const void*, std::size_t> own_blocks_storage() const noexcept;
  // The same, its storage and that of everything inside it given back
  // through `frees`.
  void release_into(internal::TreeFrees& frees) noexcept;
  // Of an object: its members sorted by name, the last of a repeated name
  // kept, before anything sees them. Safe on one value from several
  // threads: one sorts, the others wait for it.
  void put_in_order() const {
    if (std::atomic_ref<std::uint8_t>(order_).load(std::memory_order_acquire) != kInOrder) [[unlikely]] {
      sort_members();
    }
  }
  void sort_members() const;
  // On a null value: a string of `size` bytes, to be written at the place
  // returned.
  char* become_string(std::size_t size) {
    kind_ = Kind::String;
    if (size <= kInlineString) {
      inline_size_ = static_cast<std::uint8_t>(size);
      return inline_;
    }
    inline_size_ = kLongString;
    char* const data = static_cast<char*>(internal::tree_allocate(size));
    new (&long_) LongString{data, size};
    return data;
  }
  // A string's bytes and size, wherever they are held.
  const char* string_data() const { return inline_size_ == kLongString ? long_.data : inline_; }
  std::size_t string_size() const { return inline_size_ == kLongString ? long_.size : inline_size_; }
  Array& become_array() {
    kind_ = Kind::Array;
    return *new (&array_) Array();
  }
  Object& become_object() {
    kind_ = Kind::Object;
    order_ = kInOrder;
    return *new (&object_) Object();
  }

  // A string longer than `kInlineString`, its bytes in a tree block.
  struct LongString {
    char* data;
    std::size_t size;
  };
  static constexpr std::uint8_t kLongString = 0xFF;

  // One member of the union is alive, the one `kind_` names (none for null);
  // of a string, `inline_` or `long_` as `inline_size_` says.
  Kind kind_ = Kind::Null;
  // A string's size when it is held inline, else `kLongString`.
  std::uint8_t inline_size_ = 0;
  // An array or object read whole from a large text and not changed since,
  // through this value: its containers are all in tree blocks of its own
  // (internal::OwnBlocks), which go at once when it is dropped. Mutable
  // access lets go of them first, since what is inside may then be taken
  // out; a copy is made anew and has none.
  bool own_blocks_ = false;
  // Of an object, whether its members are in order yet, read and written
  // atomically while they may not be; of any other kind, nothing.
  static constexpr std::uint8_t kInOrder = 0;
  // As the text gave them: names in any order, perhaps repeated.
  static constexpr std::uint8_t kAsRead = 1;
  // Being sorted by one thread, which others wait for.
  static constexpr std::uint8_t kSorting = 2;
  mutable std::uint8_t order_ = kInOrder;
  union {
    bool bool_;
    std::uint64_t unsigned_;
    std::int64_t negative_;
    double double_;
    char inline_[kInlineString];
    LongString long_;
    Array array_;
    // Sorted in place when its order is kept waiting, also through a
    // const value.
    mutable Object object_;
  };
};

static_assert(sizeof(Value) == 32);

// A member's name: text held as a string value is, up to `kInlineString`
// bytes in itself and a longer one in a tree block. It reads as a
// `std::string_view`.
class Value::Name {
 public:
  // Empty.
  Name() noexcept { text_.become_string(0); }
  Name(std::string_view text) : text_(Value::string(text)) {}
  Name(const char* text) : Name(std::string_view(text)) {}
  Name(const std::string& text) : Name(std::string_view(text)) {}

  std::string_view view() const { return {text_.string_data(), text_.string_size()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  template <typename Stream>
  friend auto operator<<(Stream& out, const Name& name) -> decltype(out << std::string_view()) {
    return out << name.view();
  }

  friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
  friend auto operator<=>(const Name& a, const Name& b) { return a.view() <=> b.view(); }
  // Against any text: a string, a view or a literal.
  template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
  friend bool operator==(const Name& a, const Text& b) {
    return a.view() == std::string_view(b);
  }
  template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
  friend auto operator<=>(const Name& a, const Text& b) {
    return a.view() <=> std::string_view(b);
  }

 private:
  // The text reader's builder makes names in place, and a value drops
  // its members' names with the rest of its tree.
  friend class internal::TreeBuilder;
  friend class Value;
  // Always a string.
  Value text_;
};

struct Value::Member {
  Name name;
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
    case Kind::String:
      if constexpr (std::is_rvalue_reference_v<Other&&>) {
        // Taken as it lies: neither form points into the value.
        std::memcpy(inline_, other.inline_, kInlineString);
        inline_size_ = other.inline_size_;
        other.inline_size_ = 0;
      } else {
        std::memcpy(become_string(other.string_size()), other.string_data(), other.string_size());
      }
      break;
    // A copy owns no blocks; a move takes the moved value's.
    case Kind::Array:
      new (&array_) Array(std::forward<Other>(other).array_);
      if constexpr (std::is_rvalue_reference_v<Other&&>) own_blocks_ = std::exchange(other.own_blocks_, false);
      break;
    // A moved object keeps its order waiting; a copy is made in order.
    case Kind::Object:
      if constexpr (std::is_rvalue_reference_v<Other&&>) {
        new (&object_) Object(std::move(other.object_));
        own_blocks_ = std::exchange(other.own_blocks_, false);
        order_ = std::exchange(other.order_, kInOrder);
      } else {
        other.put_in_order();
        new (&object_) Object(other.object_);
        order_ = kInOrder;
      }
      break;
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
inline std::string_view Value::as_string() const {
  if (kind_ != Kind::String) [[unlikely]] throw std::bad_variant_access();
  return {string_data(), string_size()};
}
inline const Value::Array& Value::as_array() const {
  if (kind_ != Kind::Array) [[unlikely]] throw std::bad_variant_access();
  return array_;
}
inline Value::Array& Value::as_array() {
  if (kind_ != Kind::Array) [[unlikely]] throw std::bad_variant_access();
  if (own_blocks_) [[unlikely]] let_go_of_own_blocks();
  return array_;
}
inline const Value::Object& Value::as_object() const {
  if (kind_ != Kind::Object) [[unlikely]] throw std::bad_variant_access();
  put_in_order();
  return object_;
}
inline Value::Object& Value::as_object() {
  if (kind_ != Kind::Object) [[unlikely]] throw std::bad_variant_access();
  put_in_order();
  if (own_blocks_) [[unlikely]] let_go_of_own_blocks();
  return object_;
}

}  // namespace florn::json
