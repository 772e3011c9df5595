#pragma once
// `Error`: the one failure value of every JSON reader, a message text and,
// for faults met while reading JSON text, the line and column. The message
// templates, the found-value words (`Found`) and the syntax messages of the
// text reader are all written here, once. Start at `Error`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace florn::json {

// Line counted from 1; column counting bytes from the start of the line.
struct Position {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  bool operator==(const Position&) const = default;
};

// How a refusal describes a null (and a floating value) it found. Reader
// families differ: the readers of tagged document records say "null", every
// other reader (and every reader of JSON text) says "unit value"; the
// readers of tool arguments say "null" and write floating values as
// `Found::words` describes.
enum class NullWord { UnitValue, Null, Arguments };

// The found value of an invalid-type or invalid-value message. A string is
// held as a view: build the message before the viewed text goes away.
class Found {
 public:
  enum class Kind { Unit, Bool, Unsigned, Signed, Float, String, Sequence, Map };

  static Found unit() { return Found(Kind::Unit); }
  static Found boolean(bool value);
  static Found unsigned_integer(std::uint64_t value);
  static Found signed_integer(std::int64_t value);
  static Found floating(double value);
  static Found string(std::string_view text);
  static Found sequence() { return Found(Kind::Sequence); }
  static Found map() { return Found(Kind::Map); }

  Kind kind() const { return kind_; }
  // "unit value" (or "null"), "boolean `true`", "integer `-7`",
  // "floating point `2.0`", "string \"a\"", "sequence", "map". Floating
  // values are positional with ".0" on whole values; for tool arguments
  // only while the first digit's decimal exponent is from -5 to 15, beyond
  // which they take the exponent form "1e+16", "1.5e-7".
  std::string words(NullWord null_word) const;

 private:
  explicit Found(Kind kind) : kind_(kind) {}

  Kind kind_;
  bool bool_ = false;
  std::uint64_t unsigned_ = 0;
  std::int64_t signed_ = 0;
  double float_ = 0;
  std::string_view text_;
};

// The syntax faults of JSON text.
enum class Syntax {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  ExpectedDoubleQuote,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

std::string_view syntax_text(Syntax fault);

// A list of names as messages print it: "`a`", "`a` or `b`",
// "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names);

class Error {
 public:
  static Error syntax(Syntax fault, Position position);
  static Error missing_field(std::string_view name);
  static Error duplicate_field(std::string_view name);
  static Error unknown_field(std::string_view name, std::span<const std::string_view> expected);
  static Error unknown_variant(std::string_view name, std::span<const std::string_view> expected);
  static Error invalid_type(const Found& found, std::string_view expected, NullWord null_word);
  static Error invalid_value(const Found& found, std::string_view expected, NullWord null_word);
  static Error invalid_length(std::size_t length, std::string_view expected);
  // A reader's own message, taken whole.
  static Error custom(std::string text);

  // The message without its position.
  const std::string& text() const { return text_; }
  const std::optional<Position>& position() const { return position_; }
  // The message, followed by " at line L column C" when a position is known.
  std::string message() const;

  // Gives the error `position` unless it already has one.
  Error&& at(Position position) &&;
  Error without_position() const { return Error(text_); }

  bool operator==(const Error&) const = default;

 private:
  explicit Error(std::string text) : text_(std::move(text)) {}

  std::string text_;
  std::optional<Position> position_;
};

}  // namespace florn::json
