/*
 * Builds the texts of JSON reading errors. A Found records what the input held and is turned into
 * words only when a type or value error is made; the other factories format names, lengths or a
 * fixed syntax text. The wording of null and of floating point numbers depends on the NullWord
 * passed in. A position is kept apart from the text, and message() appends it if there is one.
 */
#include "base/json/error.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::json {

// Like its siblings below, this sets the kind and the one field that words() reads for that kind.
Found Found::boolean(bool value) {
  Found found(Kind::Bool);
  found.bool_ = value;
  return found;
}

Found Found::unsigned_integer(std::uint64_t value) {
  Found found(Kind::Unsigned);
  found.unsigned_ = value;
  return found;
}

Found Found::signed_integer(std::int64_t value) {
  Found found(Kind::Signed);
  found.signed_ = value;
  return found;
}

Found Found::floating(double value) {
  Found found(Kind::Float);
  found.float_ = value;
  return found;
}

Found Found::string(std::string_view text) {
  Found found(Kind::String);
  found.text_ = text;
  return found;
}

namespace {

// Positional with ".0" for a first digit at 10^-5 to 10^15, else the
// exponent form with its sign: "1e+16", "1e-6", "1.5e-7".
std::string argument_float_text(double value) {
  // Infinities and NaN have no decimal digits to lay out, so they leave before the
  // shortest-decimal step.
  if (!std::isfinite(value)) return base::display_f64(value);
  const base::ShortestDecimal decimal = base::shortest_decimal_f64(value);
  // The exponent is that of the first digit: 1e15 is still written in full, while 1e16 becomes
  // "1e+16".
  if (decimal.exponent >= -5 && decimal.exponent <= 15) {
    return base::positional_text(decimal, base::WholeValue::PointZero);
  }
  std::string text = decimal.negative ? "-" : "";
  const std::string_view digits = decimal.digits();
  // For 1.5e-7 the digits are "15" and the exponent is -7: first "1", then ".5", then "e-7". A
  // single digit gets no point, as in "1e-6".
  text += digits.front();
  if (digits.size() > 1) {
    text += '.';
    text += digits.substr(1);
  }
  // The sign is written separately because a positive exponent needs its "+"; the absolute value
  // keeps a negative one from getting two signs.
  fmt::format_to(std::back_inserter(text), "e{}{}", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
  return text;
}

}  // namespace

std::string Found::words(NullWord null_word) const {
  switch (kind_) {
    case Kind::Unit:
      // Any null word other than UnitValue gives "null" here, whereas the float case below singles
      // out Arguments.
      return null_word == NullWord::UnitValue ? "unit value" : "null";
    case Kind::Bool:
      return fmt::format("boolean `{}`", bool_);
    case Kind::Unsigned:
      return fmt::format("integer `{}`", unsigned_);
    case Kind::Signed:
      return fmt::format("integer `{}`", signed_);
    case Kind::Float: {
      if (null_word == NullWord::Arguments) return fmt::format("floating point `{}`", argument_float_text(float_));
      // Positional digits; a whole value keeps a decimal point.
      std::string digits = base::display_f64(float_);
      if (digits.find('.') == std::string::npos) digits += ".0";
      return fmt::format("floating point `{}`", digits);
    }
    case Kind::String:
      return fmt::format("string {}", base::quoted_debug(text_));
    case Kind::Sequence:
      return "sequence";
    case Kind::Map:
      return "map";
  }
  // Each case returns, so a new kind needs a case of its own; reaching this point is undefined
  // behavior.
  std::unreachable();
}

std::string_view syntax_text(Syntax fault) {
  switch (fault) {
    case Syntax::EofWhileParsingList: return "EOF while parsing a list";
    case Syntax::EofWhileParsingObject: return "EOF while parsing an object";
    case Syntax::EofWhileParsingString: return "EOF while parsing a string";
    case Syntax::EofWhileParsingValue: return "EOF while parsing a value";
    case Syntax::ExpectedColon: return "expected `:`";
    case Syntax::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Syntax::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Syntax::ExpectedSomeIdent: return "expected ident";
    case Syntax::ExpectedSomeValue: return "expected value";
    case Syntax::ExpectedDoubleQuote: return "expected `\"`";
    case Syntax::InvalidEscape: return "invalid escape";
    case Syntax::InvalidNumber: return "invalid number";
    case Syntax::NumberOutOfRange: return "number out of range";
    case Syntax::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case Syntax::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::KeyMustBeAString: return "key must be a string";
    case Syntax::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case Syntax::TrailingComma: return "trailing comma";
    case Syntax::TrailingCharacters: return "trailing characters";
    case Syntax::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Syntax::RecursionLimitExceeded: return "recursion limit exceeded";
  }
  std::unreachable();
}

// Words the choices by their number: none gives "nothing", two give "`a` or `b`", and three give
// "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0:
      return "nothing";
    case 1:
      return fmt::format("`{}`", names[0]);
    case 2:
      return fmt::format("`{}` or `{}`", names[0], names[1]);
    default:
      break;
  }
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    fmt::format_to(std::back_inserter(text), "`{}`", names[i]);
  }
  return text;
}

// The only factory here that sets a position itself; errors from the others have none until at()
// adds it.
Error Error::syntax(Syntax fault, Position position) {
  Error error{std::string(syntax_text(fault))};
  error.position_ = position;
  return error;
}

Error Error::missing_field(std::string_view name) {
  return Error(fmt::format("missing field `{}`", name));
}

Error Error::duplicate_field(std::string_view name) {
  return Error(fmt::format("duplicate field `{}`", name));
}

Error Error::unknown_field(std::string_view name, std::span<const std::string_view> expected) {
  // A record without members has nothing to offer instead.
  if (expected.empty()) return Error(fmt::format("unknown field `{}`, there are no fields", name));
  // With the members `a` and `b`, an unknown `c` gives "unknown field `c`, expected `a` or `b`".
  return Error(fmt::format("unknown field `{}`, expected {}", name, name_list(expected)));
}

Error Error::unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  // Unlike unknown_field, an empty list has no wording of its own here, so the message ends in
  // "expected nothing".
  return Error(fmt::format("unknown variant `{}`, expected {}", name, name_list(expected)));
}

Error Error::invalid_type(const Found& found, std::string_view expected, NullWord null_word) {
  // A boolean where a string was wanted gives "invalid type: boolean `true`, expected a string",
  // if the caller passes "a string".
  return Error(fmt::format("invalid type: {}, expected {}", found.words(null_word), expected));
}

Error Error::invalid_value(const Found& found, std::string_view expected, NullWord null_word) {
  return Error(fmt::format("invalid value: {}, expected {}", found.words(null_word), expected));
}

Error Error::invalid_length(std::size_t length, std::string_view expected) {
  // The length is the number of elements found: an empty array read as an adjacent union reports
  // 0, and one holding just the tag reports 1.
  return Error(fmt::format("invalid length {}, expected {}", length, expected));
}

// The text is taken as it stands and not as a format string, so braces in it are kept.
Error Error::custom(std::string text) { return Error(std::move(text)); }

std::string Error::message() const {
  if (!position_) return text_;
  return fmt::format("{} at line {} column {}", text_, position_->line, position_->column);
}

Error&& Error::at(Position position) && {
  // The first position wins, so an outer reader that calls this again as the error passes up
  // cannot move it away from the place first recorded.
  if (!position_) position_ = position;
  // Returns a reference to this same object, so the caller must move the result out before a
  // temporary error ends.
  return std::move(*this);
}

}  // namespace florn::json
