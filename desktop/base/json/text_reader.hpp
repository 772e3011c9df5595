#pragma once
// `TextReader`: a pull reader over JSON text. It knows where it stands (line
// from 1, byte column), raises every syntax fault with its position, limits
// nesting, and can parse, buffer, skip or capture one whole value. `parse`
// turns a whole text into a `Value`; typed reading goes through source.hpp.
//
// Positions follow one rule: a fault at the next unread byte reports that
// byte's column (`peek_error`); a fault on a byte already taken reports the
// column of that byte (`error`), which is also "just after" the value that
// was last read.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/buffered.hpp"
#include "base/json/error.hpp"
#include "base/json/value.hpp"

namespace florn::json {

class TextReader {
 public:
  // Documents may nest arrays and objects 127 deep; the 128th level fails.
  static constexpr std::size_t kDocumentDepth = 127;

  // The text must outlive the reader.
  explicit TextReader(std::string_view text, std::size_t max_depth = kDocumentDepth);

  // --- where the reader stands
  Position position() const { return position_of(index_); }
  Position peek_position() const { return position_of(std::min(text_.size(), index_ + 1)); }
  Error error(Syntax fault) const { return Error::syntax(fault, position()); }
  Error peek_error(Syntax fault) const { return Error::syntax(fault, peek_position()); }
  std::size_t offset() const { return index_; }

  // --- bytes
  // Skips blanks, tabs, carriage returns and line feeds; returns the next
  // byte without taking it, or nothing at the end of the text.
  std::optional<char> peek_after_whitespace();
  void bump() { ++index_; }

  // --- scalars
  // After the first letter was taken: the rest of "null", "true", "false".
  [[nodiscard]] std::expected<void, Error> parse_ident(std::string_view rest);
  // At a '-' or a digit. Integers that fit 64 bits keep their kind; "-0",
  // fractions, exponents and larger integers become doubles.
  [[nodiscard]] std::expected<Value, Error> parse_number();
  // After the opening quote was taken. The view lives until the next call.
  [[nodiscard]] std::expected<std::string_view, Error> parse_string();

  // --- nesting
  // Call before taking '[' or '{'.
  [[nodiscard]] std::expected<void, Error> enter();
  void leave() { --depth_; }

  // --- arrays, after '[' was taken
  // Whether another element follows; `first` tracks the first element.
  [[nodiscard]] std::expected<bool, Error> has_next_element(bool& first);
  // At the end of what a reader took: "]" must follow.
  [[nodiscard]] std::expected<void, Error> end_array();
  // After a reader failed inside the array: steps over what the closing
  // check would have taken, so that the failure's position matches.
  void end_array_after_error();

  // --- objects, after '{' was taken
  // The next member name, or nothing at "}". The colon is left unread.
  [[nodiscard]] std::expected<std::optional<std::string_view>, Error> next_key(bool& first);
  [[nodiscard]] std::expected<void, Error> parse_colon();
  [[nodiscard]] std::expected<void, Error> end_object();
  void end_object_after_error();

  // --- whole values
  [[nodiscard]] std::expected<Value, Error> parse_value();
  [[nodiscard]] std::expected<Buffered, Error> parse_buffered();
  // Steps over one well-formed value, however deep.
  [[nodiscard]] std::expected<void, Error> skip_value();
  // Steps over one value and returns its exact source text.
  [[nodiscard]] std::expected<std::string_view, Error> capture_value();
  // The invalid-type fault for the next value: scalars are read to describe
  // them, arrays and objects are left unread.
  Error invalid_type_here(std::string_view expected);
  // Only white space may remain.
  [[nodiscard]] std::expected<void, Error> finish();

 private:
  Position position_of(std::size_t index) const;
  std::expected<void, Error> parse_escape();
  std::expected<std::uint16_t, Error> decode_hex_escape();
  std::expected<void, Error> scan_number(bool& is_float, bool& overflow, std::uint64_t& significand);
  template <bool kBuffered>
  std::expected<Value, Error> parse_tree();
  // Reads the value with the tree builder, into a null `value`; false
  // where the text has a fault, which parse_tree then names.
  template <bool kBuffered>
  bool build_tree(Value& value);

  std::string_view text_;
  std::size_t index_ = 0;
  std::size_t depth_ = 0;
  std::size_t max_depth_;
  std::string scratch_;
};

// Parses a whole text into a value tree; nothing but white space may follow.
[[nodiscard]] std::expected<Value, Error> parse(std::string_view text,
                                                std::size_t max_depth = TextReader::kDocumentDepth);
// The same into buffered content (source order, repeated names kept).
[[nodiscard]] std::expected<Buffered, Error> parse_buffered(
    std::string_view text, std::size_t max_depth = TextReader::kDocumentDepth);

}  // namespace florn::json
