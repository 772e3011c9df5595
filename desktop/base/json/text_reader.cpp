#include "base/json/text_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/json/internal/utf8.hpp"

namespace florn::json {

namespace {

using Status = std::expected<void, Error>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TextReader::TextReader(std::string_view text, std::size_t max_depth)
    : text_(text), max_depth_(max_depth) {}

// ============================================================================
// Positions and bytes
// ============================================================================

Position TextReader::position_of(std::size_t index) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t last_newline = before.rfind('\n');
  const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  const auto lines = static_cast<std::uint64_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
  return Position{1 + lines, index - line_start};
}

std::optional<char> TextReader::peek_after_whitespace() {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  std::size_t i = index_;
  while (i < size) {
    const char c = data[i];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      index_ = i;
      return c;
    }
    ++i;
  }
  index_ = i;
  return std::nullopt;
}

Status TextReader::enter() {
  if (++depth_ > max_depth_) return std::unexpected(peek_error(Syntax::RecursionLimitExceeded));
  return {};
}

// ============================================================================
// Scalars
// ============================================================================

Status TextReader::parse_ident(std::string_view rest) {
  for (const char expected : rest) {
    if (index_ >= text_.size()) return std::unexpected(error(Syntax::EofWhileParsingValue));
    const char next = text_[index_++];
    if (next != expected) return std::unexpected(error(Syntax::ExpectedSomeIdent));
  }
  return {};
}

Status TextReader::scan_number(bool& is_float, bool& overflow, std::uint64_t& significand) {
  const std::size_t size = text_.size();
  if (index_ >= size) return std::unexpected(error(Syntax::EofWhileParsingValue));
  const char first = text_[index_++];
  if (first == '0') {
    if (index_ < size && is_digit(text_[index_])) {
      return std::unexpected(peek_error(Syntax::InvalidNumber));
    }
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (index_ < size && is_digit(text_[index_])) {
      const auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
      if (!overflow && significand > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      ++index_;
    }
  } else {
    return std::unexpected(error(Syntax::InvalidNumber));
  }
  if (index_ < size && text_[index_] == '.') {
    is_float = true;
    ++index_;
    const std::size_t digits_start = index_;
    while (index_ < size && is_digit(text_[index_])) ++index_;
    if (index_ == digits_start) {
      if (index_ >= size) return std::unexpected(peek_error(Syntax::EofWhileParsingValue));
      return std::unexpected(peek_error(Syntax::InvalidNumber));
    }
  }
  if (index_ < size && (text_[index_] == 'e' || text_[index_] == 'E')) {
    is_float = true;
    ++index_;
    if (index_ < size && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (index_ >= size) return std::unexpected(error(Syntax::EofWhileParsingValue));
    if (!is_digit(text_[index_++])) return std::unexpected(error(Syntax::InvalidNumber));
    while (index_ < size && is_digit(text_[index_])) ++index_;
  }
  return {};
}

namespace {

// The power of ten of the first significant digit of a number literal, or
// nothing when every digit is zero. Used only to tell overflow from underflow.
std::optional<long long> leading_exponent(std::string_view literal) {
  std::size_t i = literal[0] == '-' ? 1 : 0;
  long long integer_digits = 0;
  long long position = 0;  // of the first non-zero digit, relative to the point
  bool found = false;
  for (; i < literal.size() && is_digit(literal[i]); ++i) {
    if (!found && literal[i] != '0') {
      found = true;
      position = integer_digits;
    }
    ++integer_digits;
  }
  if (i < literal.size() && literal[i] == '.') {
    ++i;
    long long fraction_digit = 0;
    for (; i < literal.size() && is_digit(literal[i]); ++i) {
      ++fraction_digit;
      if (!found && literal[i] != '0') {
        found = true;
        position = integer_digits + fraction_digit - 1;
      }
    }
  }
  if (!found) return std::nullopt;
  long long exponent = 0;
  if (i < literal.size()) {
    ++i;  // 'e'
    bool negative = false;
    if (literal[i] == '+' || literal[i] == '-') negative = literal[i++] == '-';
    for (; i < literal.size(); ++i) {
      exponent = std::min<long long>(exponent * 10 + (literal[i] - '0'), 1'000'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return integer_digits - 1 - position + exponent;
}

}  // namespace

std::expected<Value, Error> TextReader::parse_number() {
  const std::size_t start = index_;
  bool negative = false;
  if (text_[index_] == '-') {
    negative = true;
    ++index_;
  }
  bool is_float = false;
  bool overflow = false;
  std::uint64_t significand = 0;
  if (auto scanned = scan_number(is_float, overflow, significand); !scanned) {
    return std::unexpected(std::move(scanned).error());
  }
  if (!is_float && !overflow) {
    if (!negative) return Value::unsigned_integer(significand);
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      return Value::integer(static_cast<std::int64_t>(0 - significand));
    }
  }
  const std::string_view literal = text_.substr(start, index_ - start);
  double value = 0;
  const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    const std::optional<long long> exponent = leading_exponent(literal);
    if (exponent && *exponent >= 0) return std::unexpected(error(Syntax::NumberOutOfRange));
    value = 0.0;
  }
  if (negative && value == 0.0) value = -0.0;
  (void)end;
  return Value::floating(value);
}

std::expected<std::uint16_t, Error> TextReader::decode_hex_escape() {
  // Digits are taken one at a time so a refusal points just past the first
  // character that is not one, as every other refusal of this reader does.
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    if (index_ >= text_.size()) return std::unexpected(error(Syntax::EofWhileParsingString));
    const int digit = hex_value(text_[index_++]);
    if (digit < 0) return std::unexpected(error(Syntax::InvalidEscape));
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

Status TextReader::parse_escape() {
  if (index_ >= text_.size()) return std::unexpected(error(Syntax::EofWhileParsingString));
  const char c = text_[index_++];
  switch (c) {
    case '"': scratch_ += '"'; return {};
    case '\\': scratch_ += '\\'; return {};
    case '/': scratch_ += '/'; return {};
    case 'b': scratch_ += '\b'; return {};
    case 'f': scratch_ += '\f'; return {};
    case 'n': scratch_ += '\n'; return {};
    case 'r': scratch_ += '\r'; return {};
    case 't': scratch_ += '\t'; return {};
    case 'u': break;
    default: return std::unexpected(error(Syntax::InvalidEscape));
  }
  auto first = decode_hex_escape();
  if (!first) return std::unexpected(std::move(first).error());
  const std::uint16_t n1 = *first;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) {
    return std::unexpected(error(Syntax::LoneLeadingSurrogateInHexEscape));
  }
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    internal::append_utf8(scratch_, n1);
    return {};
  }
  for (const char expected : {'\\', 'u'}) {
    if (index_ >= text_.size()) return std::unexpected(error(Syntax::EofWhileParsingString));
    if (text_[index_++] != expected) return std::unexpected(error(Syntax::UnexpectedEndOfHexEscape));
  }
  auto second = decode_hex_escape();
  if (!second) return std::unexpected(std::move(second).error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) {
    return std::unexpected(error(Syntax::LoneLeadingSurrogateInHexEscape));
  }
  internal::append_utf8(scratch_, 0x10000 + ((char32_t{n1} - 0xD800) << 10) + (char32_t{n2} - 0xDC00));
  return {};
}

namespace {

// The end of the run of string bytes from `i` that need no attention: no
// quote, backslash or control character. Eight bytes at a time while they
// are plain; `non_ascii` is set when the run holds a byte above 0x7F.
std::size_t plain_run(const char* data, std::size_t i, std::size_t size, bool& non_ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t high = 0;
  while (i + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor (quote, backslash) or
    // below 0x20 (control); a set high bit is not below 0x20.
    const std::uint64_t flagged = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                  ((word - kOnes * 0x20) & ~word);
    if ((flagged & kHighs) != 0) break;
    high |= word;
    i += 8;
  }
  non_ascii |= (high & kHighs) != 0;
  while (i < size) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
    ++i;
  }
  return i;
}

}  // namespace

std::expected<std::string_view, Error> TextReader::parse_string() {
  const std::size_t size = text_.size();
  std::size_t start = index_;
  bool escaped = false;
  bool non_ascii = false;
  scratch_.clear();
  while (true) {
    index_ = plain_run(text_.data(), index_, size, non_ascii);
    if (index_ >= size) return std::unexpected(error(Syntax::EofWhileParsingString));
    const char c = text_[index_];
    if (c == '"') {
      std::string_view result;
      if (escaped) {
        scratch_.append(text_.substr(start, index_ - start));
        result = scratch_;
      } else {
        result = text_.substr(start, index_ - start);
      }
      ++index_;
      if (non_ascii && !internal::is_valid_utf8(result)) {
        return std::unexpected(error(Syntax::InvalidUnicodeCodePoint));
      }
      return result;
    }
    if (c == '\\') {
      scratch_.append(text_.substr(start, index_ - start));
      escaped = true;
      ++index_;
      if (auto done = parse_escape(); !done) return std::unexpected(std::move(done).error());
      start = index_;
      continue;
    }
    ++index_;
    return std::unexpected(error(Syntax::ControlCharacterWhileParsingString));
  }
}

// ============================================================================
// Arrays and objects
// ============================================================================

std::expected<bool, Error> TextReader::has_next_element(bool& first) {
  const std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingList));
  if (*peek == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (*peek != ',') return std::unexpected(peek_error(Syntax::ExpectedListCommaOrEnd));
  bump();
  const std::optional<char> next = peek_after_whitespace();
  if (!next) return std::unexpected(peek_error(Syntax::EofWhileParsingValue));
  if (*next == ']') return std::unexpected(peek_error(Syntax::TrailingComma));
  return true;
}

Status TextReader::end_array() {
  const std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingList));
  if (*peek == ']') {
    bump();
    return {};
  }
  if (*peek == ',') {
    bump();
    if (peek_after_whitespace() == ']') return std::unexpected(peek_error(Syntax::TrailingComma));
  }
  return std::unexpected(peek_error(Syntax::TrailingCharacters));
}

void TextReader::end_array_after_error() {
  const std::optional<char> peek = peek_after_whitespace();
  if (peek == ']') {
    bump();
  } else if (peek == ',') {
    bump();
    (void)peek_after_whitespace();
  }
}

std::expected<std::optional<std::string_view>, Error> TextReader::next_key(bool& first) {
  std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingObject));
  if (*peek == '}') return std::optional<std::string_view>();
  if (*peek == ',' && !first) {
    bump();
    peek = peek_after_whitespace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(Syntax::ExpectedObjectCommaOrEnd));
  }
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingValue));
  if (*peek == '}') return std::unexpected(peek_error(Syntax::TrailingComma));
  if (*peek != '"') return std::unexpected(peek_error(Syntax::KeyMustBeAString));
  bump();
  auto key = parse_string();
  if (!key) return std::unexpected(std::move(key).error());
  return std::optional<std::string_view>(*key);
}

Status TextReader::parse_colon() {
  const std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingObject));
  if (*peek != ':') return std::unexpected(peek_error(Syntax::ExpectedColon));
  bump();
  return {};
}

Status TextReader::end_object() {
  const std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingObject));
  if (*peek == '}') {
    bump();
    return {};
  }
  if (*peek == ',') return std::unexpected(peek_error(Syntax::TrailingComma));
  return std::unexpected(peek_error(Syntax::TrailingCharacters));
}

void TextReader::end_object_after_error() {
  if (peek_after_whitespace() == '}') bump();
}

// ============================================================================
// Whole values
// ============================================================================

template <bool kBuffered>
std::expected<Value, Error> TextReader::parse_tree() {
  const std::optional<char> peek = peek_after_whitespace();
  if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingValue));
  switch (*peek) {
    case 'n':
      bump();
      if (auto done = parse_ident("ull"); !done) return std::unexpected(std::move(done).error());
      return Value();
    case 't':
      bump();
      if (auto done = parse_ident("rue"); !done) return std::unexpected(std::move(done).error());
      return Value::boolean(true);
    case 'f':
      bump();
      if (auto done = parse_ident("alse"); !done) return std::unexpected(std::move(done).error());
      return Value::boolean(false);
    case '"': {
      bump();
      auto text = parse_string();
      if (!text) return std::unexpected(std::move(text).error());
      return Value::string(std::string(*text));
    }
    case '[': {
      if (auto entered = enter(); !entered) return std::unexpected(std::move(entered).error());
      bump();
      Value::Array elements;
      bool first = true;
      while (true) {
        auto more = has_next_element(first);
        if (!more) return std::unexpected(std::move(more).error());
        if (!*more) break;
        auto element = parse_tree<kBuffered>();
        if (!element) return element;
        elements.push_back(std::move(*element));
      }
      leave();
      if (auto closed = end_array(); !closed) return std::unexpected(std::move(closed).error());
      return Value::array(std::move(elements));
    }
    case '{': {
      if (auto entered = enter(); !entered) return std::unexpected(std::move(entered).error());
      bump();
      Value::Object members;
      bool first = true;
      while (true) {
        auto key = next_key(first);
        if (!key) return std::unexpected(std::move(key).error());
        if (!*key) break;
        std::string name(**key);
        if (auto colon = parse_colon(); !colon) return std::unexpected(std::move(colon).error());
        auto member = parse_tree<kBuffered>();
        if (!member) return member;
        members.push_back({std::move(name), std::move(*member)});
      }
      leave();
      if (auto closed = end_object(); !closed) return std::unexpected(std::move(closed).error());
      if constexpr (kBuffered) return Value::object_in_order(std::move(members));
      return Value::object(std::move(members));
    }
    default:
      if (*peek == '-' || is_digit(*peek)) return parse_number();
      return std::unexpected(peek_error(Syntax::ExpectedSomeValue));
  }
}

std::expected<Value, Error> TextReader::parse_value() { return parse_tree<false>(); }

std::expected<Buffered, Error> TextReader::parse_buffered() {
  auto tree = parse_tree<true>();
  if (!tree) return std::unexpected(std::move(tree).error());
  return Buffered(std::move(*tree));
}

Status TextReader::skip_value() {
  // Iterative, so that skipping has no depth of its own; the containers met
  // so far are kept as a stack of their opening bytes.
  std::vector<char> open;
  while (true) {
    std::optional<char> peek = peek_after_whitespace();
    if (!peek) return std::unexpected(peek_error(Syntax::EofWhileParsingValue));
    bool scalar = true;
    switch (*peek) {
      case 'n':
        bump();
        if (auto done = parse_ident("ull"); !done) return done;
        break;
      case 't':
        bump();
        if (auto done = parse_ident("rue"); !done) return done;
        break;
      case 'f':
        bump();
        if (auto done = parse_ident("alse"); !done) return done;
        break;
      case '"':
        bump();
        if (auto done = parse_string(); !done) return std::unexpected(std::move(done).error());
        break;
      case '[':
      case '{':
        bump();
        open.push_back(*peek);
        scalar = false;
        break;
      default: {
        if (*peek != '-' && !is_digit(*peek)) return std::unexpected(peek_error(Syntax::ExpectedSomeValue));
        if (*peek == '-') bump();
        bool is_float = false;
        bool overflow = false;
        std::uint64_t significand = 0;
        if (auto done = scan_number(is_float, overflow, significand); !done) return done;
        break;
      }
    }
    // After a scalar (or an opening byte): close containers, find the next
    // member name or element.
    bool accept_comma = scalar;
    while (true) {
      if (open.empty()) return {};
      const char frame = open.back();
      peek = peek_after_whitespace();
      if (!peek) {
        return std::unexpected(peek_error(frame == '[' ? Syntax::EofWhileParsingList : Syntax::EofWhileParsingObject));
      }
      if ((frame == '[' && *peek == ']') || (frame == '{' && *peek == '}')) {
        bump();
        open.pop_back();
        accept_comma = true;
        continue;
      }
      if (accept_comma) {
        if (*peek != ',') {
          return std::unexpected(peek_error(frame == '[' ? Syntax::ExpectedListCommaOrEnd
                                                         : Syntax::ExpectedObjectCommaOrEnd));
        }
        bump();
      }
      break;
    }
    if (open.back() == '{') {
      const std::optional<char> quote = peek_after_whitespace();
      if (!quote) return std::unexpected(peek_error(Syntax::EofWhileParsingObject));
      if (*quote != '"') return std::unexpected(peek_error(Syntax::KeyMustBeAString));
      bump();
      if (auto done = parse_string(); !done) return std::unexpected(std::move(done).error());
      if (auto colon = parse_colon(); !colon) return colon;
    }
  }
}

std::expected<std::string_view, Error> TextReader::capture_value() {
  (void)peek_after_whitespace();
  const std::size_t start = index_;
  if (auto done = skip_value(); !done) return std::unexpected(std::move(done).error());
  return text_.substr(start, index_ - start);
}

Error TextReader::invalid_type_here(std::string_view expected) {
  const std::optional<char> peek = peek_after_whitespace();
  const char c = peek.value_or('\0');
  auto described = [&](const Found& found) {
    return Error::invalid_type(found, expected, NullWord::UnitValue).at(position());
  };
  switch (c) {
    case 'n':
      bump();
      if (auto done = parse_ident("ull"); !done) return std::move(done).error();
      return described(Found::unit());
    case 't':
      bump();
      if (auto done = parse_ident("rue"); !done) return std::move(done).error();
      return described(Found::boolean(true));
    case 'f':
      bump();
      if (auto done = parse_ident("alse"); !done) return std::move(done).error();
      return described(Found::boolean(false));
    case '"': {
      bump();
      auto text = parse_string();
      if (!text) return std::move(text).error();
      return described(Found::string(*text));
    }
    case '[':
      return described(Found::sequence());
    case '{':
      return described(Found::map());
    default:
      break;
  }
  if (c != '-' && !is_digit(c)) return peek_error(Syntax::ExpectedSomeValue);
  auto number = parse_number();
  if (!number) return std::move(number).error();
  if (number->kind() == Value::Kind::Unsigned) return described(Found::unsigned_integer(number->as_unsigned()));
  if (number->kind() == Value::Kind::Negative) return described(Found::signed_integer(number->as_negative()));
  return described(Found::floating(number->as_double()));
}

Status TextReader::finish() {
  if (peek_after_whitespace()) return std::unexpected(peek_error(Syntax::TrailingCharacters));
  return {};
}

std::expected<Value, Error> parse(std::string_view text, std::size_t max_depth) {
  TextReader reader(text, max_depth);
  auto value = reader.parse_value();
  if (!value) return value;
  if (auto done = reader.finish(); !done) return std::unexpected(std::move(done).error());
  return value;
}

std::expected<Buffered, Error> parse_buffered(std::string_view text, std::size_t max_depth) {
  TextReader reader(text, max_depth);
  auto content = reader.parse_buffered();
  if (!content) return content;
  if (auto done = reader.finish(); !done) return std::unexpected(std::move(done).error());
  return content;
}

}  // namespace florn::json
