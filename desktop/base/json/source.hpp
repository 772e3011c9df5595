#pragma once
// `Source`: the one decoding interface over the three inputs a reader may be
// given: a value tree (`TreeSource` over a `Value`), buffered content
// (`TreeSource` over a `Buffered`) and JSON text (`TextSource`). Readers
// (readers.hpp, record.hpp, tagged_union.hpp, value_names.hpp) are written
// once against it; the few rules that differ by input live in the sources.
//
// A source hands out one value at a time: `peek` says what comes next, a
// `take_*` call or a container walk consumes it. Faults from text carry
// their position; a reader that finds a fault in a value it has just taken
// passes it through `locate`, which gives it the position the text reader
// stands at (and does nothing for trees).

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

#include "base/json/buffered.hpp"
#include "base/json/error.hpp"
#include "base/json/internal/function_ref.hpp"
#include "base/json/value.hpp"

namespace florn::json {

using Status = std::expected<void, Error>;
template <typename T>
using Read = std::expected<T, Error>;

enum class Origin { Tree, Buffered, Text };

// What the next value is. `Other` is text that starts no value.
enum class Shape { Null, Bool, Number, String, Array, Object, Other };

class Source {
 public:
  virtual ~Source() = default;

  Origin origin() const { return origin_; }
  // How refusals describe a null here. Text always says "unit value".
  NullWord null_word() const { return origin_ == Origin::Text ? NullWord::UnitValue : null_word_; }
  // Returns the word that was in force, for the caller to put back.
  NullWord set_null_word(NullWord word) { return std::exchange(null_word_, word); }

  // --- the next value; text skips white space first and fails at its end
  [[nodiscard]] virtual Read<Shape> peek() = 0;
  [[nodiscard]] virtual Status take_null() = 0;
  [[nodiscard]] virtual Read<bool> take_bool() = 0;
  // An unsigned, negative or double Value.
  [[nodiscard]] virtual Read<Value> take_number() = 0;
  // The view lives until the next call on the source.
  [[nodiscard]] virtual Read<std::string_view> take_string() = 0;
  // Consumes a scalar to describe it; containers stay unread.
  virtual Error invalid_type(std::string_view expected) = 0;
  // Gives `error` the text position, unless it has one already.
  virtual Error locate(Error error) = 0;

  // --- arrays: enter, then next_element before each element
  [[nodiscard]] virtual Status enter_array() = 0;
  // Elements (or members) the entered container holds; 0 when unknown.
  virtual std::size_t length_hint() const = 0;
  [[nodiscard]] virtual Read<bool> next_element() = 0;
  // Nothing may remain: each input words leftover elements its own way.
  [[nodiscard]] virtual Status leave_array() = 0;
  // After a fault inside the array.
  virtual void abandon_array() = 0;

  // --- objects: enter, then next_key before each member's value
  [[nodiscard]] virtual Status enter_object() = 0;
  [[nodiscard]] virtual Read<std::optional<std::string_view>> next_key() = 0;
  [[nodiscard]] virtual Status leave_object() = 0;
  virtual void abandon_object() = 0;

  // --- whole values
  [[nodiscard]] virtual Status skip() = 0;
  [[nodiscard]] virtual Read<Buffered> buffer() = 0;
  [[nodiscard]] virtual Read<Value> value() = 0;
  // A value name: a string, or an object of one member whose value is null
  // (from buffered content also an empty object). `identify` maps the name
  // to its index or refuses it.
  [[nodiscard]] virtual Read<std::size_t> read_value_name(
      internal::FunctionRef<Read<std::size_t>(std::string_view)> identify) = 0;
  // The next value itself when the input is already in memory (a tree or
  // buffered content), so that a union can read it in place; null for text.
  virtual const Value* in_memory() const { return nullptr; }

 protected:
  explicit Source(Origin origin, NullWord null_word = NullWord::UnitValue)
      : origin_(origin), null_word_(null_word) {}

 private:
  Origin origin_;
  NullWord null_word_;
};

// Sets a source's null word for one scope.
class ScopedNullWord {
 public:
  ScopedNullWord(Source& source, NullWord word) : source_(source), saved_(source.set_null_word(word)) {}
  ~ScopedNullWord() { source_.set_null_word(saved_); }
  ScopedNullWord(const ScopedNullWord&) = delete;
  ScopedNullWord& operator=(const ScopedNullWord&) = delete;

 private:
  Source& source_;
  NullWord saved_;
};

}  // namespace florn::json
