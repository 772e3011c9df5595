#include "base/json/text_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <fast_float/fast_float.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/json/internal/member_order.hpp"
#include "base/json/internal/scan.hpp"
#include "base/json/internal/utf8.hpp"

namespace florn::json {

namespace {

using Status = std::expected<void, Error>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Each byte's value as a hex digit, or -1.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (int c = '0'; c <= '9'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  return digits;
}();

int hex_value(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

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

// The double a number literal stands for, as the reader keeps it; nothing
// when its magnitude is beyond the double range (a literal below it reads
// as zero).
std::optional<double> literal_double(std::string_view literal) {
  double value = 0;
  const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    const std::optional<long long> exponent = leading_exponent(literal);
    if (exponent && *exponent >= 0) return std::nullopt;
    value = 0.0;
  }
  (void)end;
  if (literal[0] == '-' && value == 0.0) value = -0.0;
  return value;
}

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits * 10^exponent correctly rounded, when it is a normal double
// (neither zero, subnormal nor beyond the range) and the 128-bit product
// of the Eisel-Lemire method decides the rounding; false otherwise.
bool eisel_lemire(std::uint64_t digits, long long exponent, bool negative, double& out) {
  using Format = fast_float::binary_format<double>;
  const fast_float::adjusted_mantissa rounded = fast_float::compute_float<Format>(exponent, digits);
  if (rounded.power2 <= 0 || rounded.power2 >= Format::infinite_power()) return false;
  fast_float::to_float(negative, rounded, out);
  return true;
}

// A number as read: a non-negative integer, a negative one or a double.
struct Number {
  Value::Kind kind;
  union {
    std::uint64_t unsigned_value;
    std::int64_t negative_value;
    double double_value;
  };

  Value value() const {
    if (kind == Value::Kind::Unsigned) return Value::unsigned_integer(unsigned_value);
    if (kind == Value::Kind::Negative) return Value::integer(negative_value);
    return Value::floating(double_value);
  }
};

// Four digits, as they lie in a little-endian word; nothing when one of the
// bytes is not a digit.
std::optional<std::uint32_t> four_digits(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  if (((word & 0xF0F0F0F0u) | (((word + 0x06060606u) & 0xF0F0F0F0u) >> 4)) != 0x33333333u) return std::nullopt;
  word -= 0x30303030u;
  // Bytes 0 and 2 become the two-digit numbers of the pairs.
  word = word * 10 + (word >> 8);
  return (word & 0xFF) * 100 + ((word >> 16) & 0xFF);
}

// Reads the number literal that starts at `at` (a '-' or a digit) in one
// pass, into the value `parse_number` gives, and returns where it ends
// (in a register, since the parse waits for it); nothing when the literal
// is malformed or beyond the double range. A
// literal of at most 2^53 in its digits and a power of ten up to 22 either
// way is one exact multiplication or division, so correctly rounded as the
// library's conversion is; other digits that fit 64 bits go through the
// Eisel-Lemire method, correctly rounded too, and what neither takes
// through that conversion.
const char* read_number(const char* at, const char* end, Number& out) {
  const char* const start = at;
  const bool negative = *at == '-';
  if (negative) ++at;
  if (at == end) return nullptr;
  std::uint64_t digits = 0;  // every digit of the literal, while they fit
  int taken = 0;
  bool overflow = false;
  auto take = [&](char c) {
    // Nineteen digits always fit.
    if (taken < 19) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++taken;
    } else if (!overflow) {
      overflow = __builtin_mul_overflow(digits, std::uint64_t{10}, &digits) ||
                 __builtin_add_overflow(digits, static_cast<std::uint64_t>(c - '0'), &digits);
    }
  };
  // A run of digits: eight or four in one word while they still fit the
  // nineteen, the rest one by one.
  auto take_run = [&] {
    while (taken <= 11 && end - at >= 8 && fast_float::is_made_of_eight_digits_fast(at)) {
      digits = digits * 100'000'000 + fast_float::parse_eight_digits_unrolled(at);
      taken += 8;
      at += 8;
    }
    if constexpr (std::endian::native == std::endian::little) {
      if (taken <= 15 && end - at >= 4) {
        if (const std::optional<std::uint32_t> four = four_digits(at)) {
          digits = digits * 10'000 + *four;
          taken += 4;
          at += 4;
        }
      }
    }
    for (; at != end && is_digit(*at); ++at) take(*at);
  };
  if (*at == '0') {
    ++at;
    if (at != end && is_digit(*at)) return nullptr;
  } else if (is_digit(*at)) {
    take_run();
  } else {
    return nullptr;
  }
  bool is_float = false;
  long long exponent = 0;
  if (at != end && *at == '.') {
    is_float = true;
    const char* const fraction = ++at;
    take_run();
    if (at == fraction) return nullptr;
    exponent = -(at - fraction);
  }
  if (at != end && (*at == 'e' || *at == 'E')) {
    is_float = true;
    ++at;
    bool below = false;
    if (at != end && (*at == '+' || *at == '-')) below = *at++ == '-';
    if (at == end || !is_digit(*at)) return nullptr;
    long long written = 0;
    for (; at != end && is_digit(*at); ++at) written = std::min<long long>(written * 10 + (*at - '0'), 1'000'000);
    exponent += below ? -written : written;
  }
  if (!is_float && !overflow) {
    if (!negative) {
      out.kind = Value::Kind::Unsigned;
      out.unsigned_value = digits;
      return at;
    }
    if (digits != 0 && digits <= (std::uint64_t{1} << 63)) {
      out.kind = Value::Kind::Negative;
      out.negative_value = static_cast<std::int64_t>(0 - digits);
      return at;
    }
  }
  double value = 0;
  if (!overflow && digits <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    value = static_cast<double>(digits);
    value = exponent >= 0 ? value * kExactPowersOfTen[exponent] : value / kExactPowersOfTen[-exponent];
    if (negative) value = -value;
  } else if (overflow || !eisel_lemire(digits, exponent, negative, value)) {
    const std::optional<double> converted = literal_double(std::string_view(start, static_cast<std::size_t>(at - start)));
    if (!converted) return nullptr;
    value = *converted;
  }
  out.kind = Value::Kind::Double;
  out.double_value = value;
  return at;
}

}  // namespace

std::expected<Value, Error> TextReader::parse_number() {
  Number read;
  if (const char* const stop = read_number(text_.data() + index_, text_.data() + text_.size(), read)) {
    index_ = static_cast<std::size_t>(stop - text_.data());
    return read.value();
  }
  // The literal is faulty: scanned again, byte by byte, to name the fault
  // where it is.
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
  // Not reached while the two scans agree: the values as before.
  if (!is_float && !overflow) {
    if (!negative) return Value::unsigned_integer(significand);
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      return Value::integer(static_cast<std::int64_t>(0 - significand));
    }
  }
  const std::optional<double> value = literal_double(text_.substr(start, index_ - start));
  if (!value) return std::unexpected(error(Syntax::NumberOutOfRange));
  return Value::floating(*value);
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

std::expected<std::string_view, Error> TextReader::parse_string() {
  const std::size_t size = text_.size();
  std::size_t start = index_;
  bool escaped = false;
  // The raw text is checked: escapes are ASCII and decode to whole
  // characters, so the decoded string is valid UTF-8 exactly when the raw
  // one is. A fault is reported once the string has closed.
  internal::Utf8Check check;
  scratch_.clear();
  while (true) {
    index_ = static_cast<std::size_t>(
        internal::plain_run(text_.data() + index_, text_.data() + size, check) - text_.data());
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
      if (check.failed()) return std::unexpected(error(Syntax::InvalidUnicodeCodePoint));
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
// The tree builder
// ============================================================================

namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// As internal::plain_run, thirty-two bytes a step.
[[gnu::target("avx2")]] const char* wide_plain_run(const char* at, const char* end, bool& non_ascii) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i control = _mm256_set1_epi8(0x1F);
  std::uint32_t highs_seen = 0;
  while (end - at >= 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i flagged =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, quote), _mm256_cmpeq_epi8(bytes, backslash)),
                        _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, control), control));
    const auto stops = static_cast<std::uint32_t>(_mm256_movemask_epi8(flagged));
    const auto highs = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    if (stops != 0) {
      // The bytes before the first stop.
      non_ascii |= ((highs & (stops - 1) & ~stops) | highs_seen) != 0;
      return at + std::countr_zero(stops);
    }
    highs_seen |= highs;
    at += 32;
  }
  non_ascii |= highs_seen != 0;
  return internal::plain_run(at, end, non_ascii);
}
const bool wide_scan = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The end of a run of string bytes that need no attention (scan.hpp).
inline const char* string_run(const char* at, const char* end, bool& non_ascii) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (wide_scan) return wide_plain_run(at, end, non_ascii);
#endif
  return internal::plain_run(at, end, non_ascii);
}

}  // namespace

namespace internal {

// The elements or members of the containers still open, made in place at
// the top. No kind of value points into itself, so entries are moved as
// their bytes lie: growing copies them, and a closing container copies its
// entries out whole and then forgets them, which leaves nothing to destroy.
template <typename T>
class ScratchStack {
 public:
  ScratchStack() noexcept = default;
  ScratchStack(ScratchStack&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ScratchStack& operator=(ScratchStack&& other) noexcept {
    if (this != &other) {
      clear();
      ::operator delete(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~ScratchStack() {
    clear();
    ::operator delete(data_);
  }

  T& emplace_back() {
    if (size_ == capacity_) grow();
    return *new (data_ + size_++) T();
  }
  T& operator[](std::size_t i) { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  T* at(std::size_t i) { return data_ + i; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Drops the entries from `base` on, whose contents were moved out.
  void forget_from(std::size_t base) { size_ = base; }
  void clear() noexcept {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }

 private:
  void grow() {
    const std::size_t capacity = std::max<std::size_t>(64, 2 * capacity_);
    T* const larger = static_cast<T*>(::operator new(capacity * sizeof(T)));
    if (size_ != 0) std::memcpy(static_cast<void*>(larger), static_cast<const void*>(data_), size_ * sizeof(T));
    ::operator delete(data_);
    data_ = larger;
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Elements and members of the containers still open, for one builder at a
// time on a thread; kept between parses while they are small, so that
// short texts allocate nothing but their values.
struct TreeScratch {
  // A string or name as read: a stretch of the text, or, when it had
  // escapes, of `text`, where it was decoded.
  struct ReadString {
    const char* raw;
    std::size_t offset;
    std::size_t size;
  };
  ScratchStack<Value> values;
  ScratchStack<Value::Member> members;
  // A string or name with escapes, as it is decoded.
  std::string text;
};

// The entries of a scratch stack from `first`, in order, as a range a
// container is made from: each
// entry is made as a copy of its bytes (internal::RelocateFrom), not
// value-initialized first and then written over.
template <typename T>
class Relocating {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = RelocateFrom<T>;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = RelocateFrom<T>;

  Relocating(const T* first, std::size_t at) : first_(first), at_(at) {}
  RelocateFrom<T> operator*() const { return {first_ + at_}; }
  Relocating& operator++() {
    ++at_;
    return *this;
  }
  Relocating operator++(int) {
    Relocating before = *this;
    ++at_;
    return before;
  }
  friend bool operator==(const Relocating& a, const Relocating& b) { return a.at_ == b.at_; }

 private:
  const T* first_;
  std::size_t at_;
};

thread_local TreeScratch spare_tree_scratch;
constexpr std::size_t kKeptTreeScratch = 1024;
constexpr std::size_t kKeptTreeText = 64 * 1024;

// Builds one value tree in a single pass over the text. It accepts exactly
// what the pull reader accepts and yields the same values, but says nothing
// about a fault: where it stops, the caller reads the value again with the
// pull reader, which names the fault and its position. Values are made in
// place; each container is gathered on the scratch stacks and moved into a
// vector of its exact size when it closes, an object's members as the text
// gave them, marked for sorting (value.hpp) unless they came in order.
class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, std::size_t index, std::size_t depth, std::size_t max_depth, bool in_order)
      : at_(text.data() + index),
        end_(text.data() + text.size()),
        depth_(depth),
        max_depth_(max_depth),
        in_order_(in_order),
        scratch_(std::move(spare_tree_scratch)) {}

  ~TreeBuilder() {
    scratch_.values.clear();
    scratch_.members.clear();
    scratch_.text.clear();
    if (scratch_.values.capacity() <= kKeptTreeScratch && scratch_.members.capacity() <= kKeptTreeScratch &&
        scratch_.text.capacity() <= kKeptTreeText) {
      spare_tree_scratch = std::move(scratch_);
    }
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  const char* at() const { return at_; }

  // A container read whole while `blocks` lived takes its blocks, when all
  // of the tree's storage lies in them.
  static void take_own_blocks(Value& value, OwnBlocks& blocks) {
    if (value.kind_ != Value::Kind::Array && value.kind_ != Value::Kind::Object) return;
    const auto [storage, bytes] = value.own_blocks_storage();
    if (storage != nullptr && blocks.hand_to(storage, bytes)) value.own_blocks_ = true;
  }

  // Into a null value. The reading functions below take where they start
  // and return where they end (nothing where the text has a fault), so
  // that the position stays in a register: kept in the builder, it was
  // stored and loaded again after every byte a string wrote (which may be
  // any byte), and every step waited for that load.
  bool value(Value& out) {
    const char* const at = skip_blanks(at_, depth_);
    if (at == end_) return false;
    const char* const after = *at == '[' ? array(at, out) : *at == '{' ? object(at, out) : scalar(at, out);
    if (after == nullptr) return false;
    at_ = after;
    return true;
  }

 private:
  static bool opens_container(char c) { return c == '[' || c == '{'; }

  // Compact text has none; an indented line has one line feed and a run
  // of spaces. The indent last seen after a line feed at `depth` is the
  // guess for the next one (the lines of a depth are indented alike); any
  // other run is stepped over out of line.
  [[gnu::always_inline]] const char* skip_blanks(const char* from, std::size_t depth) {
    if (from == end_ || static_cast<unsigned char>(*from) > ' ') return from;
    // The space after a member's colon.
    if (*from == ' ' && end_ - from >= 2 && static_cast<unsigned char>(from[1]) > ' ') return from + 1;
#if defined(__SSE2__)
    // A line feed and the indent guessed: the next position is taken from
    // the guess, so that what is read next need not wait for the check.
    if (*from == '\n' && end_ - from > 32) {
      const char* const at = from + 1;
      const std::uint32_t guessed = indents_[depth % indents_.size()];
      const __m128i space = _mm_set1_epi8(' ');
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
      const auto spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, space))) |
                          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, space))) << 16;
      // Spaces up to the guess, then a byte that is no blank.
      if ((~spaces & ((2u << guessed) - 1)) == 1u << guessed && static_cast<unsigned char>(at[guessed]) > ' ') {
        return at + guessed;
      }
    }
#endif
    return skip_blank_run(from, depth);
  }

  [[gnu::noinline]] const char* skip_blank_run(const char* from, std::size_t depth) {
    const char* run = from;
    // The indent of the lines of a depth's elements or members, as last seen.
    std::uint8_t& guess = indents_[depth % indents_.size()];
#if defined(__SSE2__)
    // A line feed and spaces, or spaces alone, as writers indent: one
    // comparison a block of 32, which holds most indents whole.
    if (*run == '\n' || *run == ' ') {
      const char* at = run + (*run == '\n' ? 1 : 0);
      const __m128i space = _mm_set1_epi8(' ');
      while (end_ - at >= 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        const auto spaces = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, space))) |
                            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, space))) << 16;
        const std::uint32_t others = ~spaces;
        if (others == 0) {
          at += 32;
          continue;
        }
        const auto count = static_cast<unsigned>(__builtin_ctz(others));
        if (static_cast<unsigned char>(at[count]) > ' ') {
          if (at == run + 1) guess = static_cast<std::uint8_t>(count);
          return at + count;
        }
        at += count;
        break;
      }
      run = at;
    }
    while (end_ - run >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
      const __m128i blanks = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
      const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
      if (others != 0) return run + __builtin_ctz(others);
      run += 16;
    }
#endif
    while (run != end_ && is_blank(*run)) ++run;
    return run;
  }

  // At `at`, a byte that opens no container, into a null value.
  const char* scalar(const char* at, Value& out) {
    switch (*at) {
      case 'n': return word(at, "null");
      case 't': {
        const char* const after = word(at, "true");
        if (after == nullptr) return nullptr;
        out = Value::boolean(true);
        return after;
      }
      case 'f': {
        const char* const after = word(at, "false");
        if (after == nullptr) return nullptr;
        out = Value::boolean(false);
        return after;
      }
      case '"': return string_value(at + 1, out);
      default: {
        Number number;
        const char* const stop = read_number(at, end_, number);
        if (stop == nullptr) return nullptr;
        // Into the null value, without going through a move of a value.
        switch (number.kind) {
          case Value::Kind::Unsigned: out.unsigned_ = number.unsigned_value; break;
          case Value::Kind::Negative: out.negative_ = number.negative_value; break;
          default: out.double_ = number.double_value; break;
        }
        out.kind_ = number.kind;
        return stop;
      }
    }
  }

  const char* word(const char* at, std::string_view text) {
    if (static_cast<std::size_t>(end_ - at) < text.size() || std::memcmp(at, text.data(), text.size()) != 0) {
      return nullptr;
    }
    return at + text.size();
  }

  // After the opening quote at `at`, into a null value or an empty string:
  // the string, made in place.
  const char* string_value(const char* at, Value& out) {
    std::string& text = scratch_.text;
    text.clear();
    TreeScratch::ReadString content;
    const char* const after = string(at, content, text);
    if (after == nullptr) return nullptr;
    const std::string_view read = view(content, text);
    copy_string(out.become_string(read.size()), read, content.raw != nullptr ? end_ : text.data() + text.size());
    return after;
  }

  // The bytes of `text` at `to`, where `become_string` put them: a short
  // string is copied as one whole inline buffer when that much can be read
  // before `limit`, which needs no call and no branch on its size (the
  // bytes past its end are never read back).
  static void copy_string(char* to, std::string_view text, const char* limit) {
    if (text.size() <= Value::kInlineString &&
        static_cast<std::size_t>(limit - text.data()) >= Value::kInlineString) {
      std::memcpy(to, text.data(), Value::kInlineString);
      return;
    }
    std::memcpy(to, text.data(), text.size());
  }

  // A name or string as read, as a view; valid until `decoded` changes.
  static std::string_view view(const TreeScratch::ReadString& name, const std::string& decoded) {
    return {name.raw != nullptr ? name.raw : decoded.data() + name.offset, name.size};
  }

  // After the opening quote: the text up to the closing one, decoded. A
  // string without escapes stays where it is in the text; one with escapes
  // is decoded at the end of `decoded`.
  const char* string(const char* start, TreeScratch::ReadString& out, std::string& decoded) {
#if defined(__SSE2__)
    // Most names and many strings are shorter than a block: plain ASCII up
    // to a quote within the first sixteen bytes.
    if (end_ - start >= 16) {
      const auto [stops, highs] = internal::scan_block(start);
      const unsigned first = static_cast<unsigned>(__builtin_ctz(stops | 0x10000u));
      if (first < 16 && start[first] == '"' && (highs & ((1u << first) - 1)) == 0) {
        out = {start, 0, first};
        return start + first + 1;
      }
    }
#endif
    // The UTF-8 of the raw text is checked once the string has ended, and
    // only when it holds bytes from 0x80 up (a scan of the whole string at
    // once is faster than one carried from block to block): escapes are
    // ASCII and decode to whole characters, so the decoded string is valid
    // exactly when the raw one is.
    bool non_ascii = false;
    const char* stop = string_run(start, end_, non_ascii);
    if (stop == end_) return nullptr;
    if (*stop == '"') {
      if (non_ascii && !internal::is_valid_utf8({start, static_cast<std::size_t>(stop - start)}, end_)) return nullptr;
      out = {start, 0, static_cast<std::size_t>(stop - start)};
      return stop + 1;
    }
    if (*stop != '\\') return nullptr;  // a control character
    return escaped_string(start, stop, non_ascii, out, decoded);
  }

  // The string from `start` has an escape at `from`: decoded in one pass
  // at the end of `decoded`, its plain runs copied a block at a time. An
  // escape never decodes to more bytes than it takes, so the room needed
  // is bounded by the bytes read so far, and `decoded` grows as they do.
  [[gnu::noinline]] const char* escaped_string(const char* start, const char* from, bool non_ascii,
                                               TreeScratch::ReadString& out, std::string& decoded) {
    const std::size_t offset = decoded.size();
    // Room for the bytes read so far, an escape's and a block's worth.
    // Cursors and limits are locals: a member or the string's own size
    // would be read again after every byte written through `put`.
    constexpr std::size_t kSlack = 32;
    const char* const end = end_;
    char* room = nullptr;  // where less than the slack is left
    auto grow = [&](char* at, std::size_t needed) {
      const auto used = static_cast<std::size_t>(at - decoded.data());
      decoded.resize_and_overwrite(std::max(used + needed, 2 * decoded.size()), [](char*, std::size_t n) { return n; });
      room = decoded.data() + decoded.size() - kSlack;
      return decoded.data() + used;
    };
    const auto plain = static_cast<std::size_t>(from - start);
    char* put = grow(decoded.data() + offset, plain + kSlack);
    std::memcpy(put, start, plain);
    put += plain;
    while (true) {
      // At a quote, a backslash or a control character.
      if (*from == '"') break;
      if (*from != '\\' || end - from < 2) return nullptr;
      ++from;
      if (!escape(from, end, put)) return nullptr;
      if (put > room) put = grow(put, kSlack);
      // Escapes back to back, as text in other scripts is often written.
      if (from != end && *from == '\\') continue;
      // The plain run that follows.
      while (true) {
#if defined(__SSE2__)
        if (end - from >= 16) {
          std::memcpy(put, from, 16);
          const auto [stops, highs] = internal::scan_block(from);
          if (stops == 0) {
            non_ascii |= highs != 0;
            from += 16;
            put += 16;
            if (put > room) put = grow(put, kSlack);
            continue;
          }
          const auto first = static_cast<unsigned>(__builtin_ctz(stops));
          non_ascii |= (highs & ((1u << first) - 1)) != 0;
          from += first;
          put += first;
          break;
        }
#endif
        // Near the end of the text, without whole blocks.
        const char* const run = from;
        from = internal::plain_run(from, end, non_ascii);
        if (from == end) return nullptr;
        const auto size = static_cast<std::size_t>(from - run);
        if (put + size > room) put = grow(put, size + kSlack);
        std::memcpy(put, run, size);
        put += size;
        break;
      }
    }
    const auto used = static_cast<std::size_t>(put - decoded.data());
    decoded.resize(used);
    out = {nullptr, offset, used - offset};
    if (non_ascii && !internal::is_valid_utf8({start, static_cast<std::size_t>(from - start)}, end)) return nullptr;
    return from + 1;
  }

  // The four hex digits at `in`, which moves past them.
  static bool hex4(const char*& in, const char* end, std::uint32_t& value) {
    if (end - in < 4) return false;
    const int a = hex_value(in[0]);
    const int b = hex_value(in[1]);
    const int c = hex_value(in[2]);
    const int d = hex_value(in[3]);
    // A non-digit is -1, which sets the sign of the union.
    if ((a | b | c | d) < 0) return false;
    value = static_cast<std::uint32_t>(a << 12 | b << 8 | c << 4 | d);
    in += 4;
    return true;
  }

  // After a backslash, with at least its next byte before `end`: the
  // decoded bytes at `out`, which has room for four, and `in` past the
  // escape. Cursors are locals, not members: a member would be read again
  // after every byte written through `out`, which may point anywhere.
  static bool escape(const char*& in, const char* end, char*& out) {
    const char kind = *in++;
    if (kind != 'u') {
      switch (kind) {
        case '"': *out++ = '"'; return true;
        case '\\': *out++ = '\\'; return true;
        case '/': *out++ = '/'; return true;
        case 'b': *out++ = '\b'; return true;
        case 'f': *out++ = '\f'; return true;
        case 'n': *out++ = '\n'; return true;
        case 'r': *out++ = '\r'; return true;
        case 't': *out++ = '\t'; return true;
        default: return false;
      }
    }
    std::uint32_t first = 0;
    if (!hex4(in, end, first) || (first >= 0xDC00 && first <= 0xDFFF)) return false;
    if (first < 0xD800 || first > 0xDBFF) {
      out = put_utf8(out, first);
      return true;
    }
    std::uint32_t second = 0;
    if (end - in < 2 || in[0] != '\\' || in[1] != 'u') return false;
    in += 2;
    if (!hex4(in, end, second) || second < 0xDC00 || second > 0xDFFF) return false;
    out = put_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
    return true;
  }

  static char* put_utf8(char* out, std::uint32_t c) {
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
  }

  // A container at `at`, into a null value.
  const char* container(const char* at, Value& out) { return *at == '[' ? array(at, out) : object(at, out); }

  // At the '[' at `at`.
  const char* array(const char* at, Value& out) {
    if (++depth_ > max_depth_) return nullptr;
    at = skip_blanks(at + 1, depth_);
    ScratchStack<Value>& stack = scratch_.values;
    const std::size_t base = stack.size();
    if (at != end_ && *at == ']') {
      ++at;
    } else {
      while (true) {
        at = skip_blanks(at, depth_);
        if (at == end_) return nullptr;
        if (opens_container(*at)) {
          // The stack may grow while the element is read.
          Value element;
          at = container(at, element);
          if (at == nullptr) return nullptr;
          relocate(element, stack.emplace_back());
        } else {
          at = scalar(at, stack.emplace_back());
          if (at == nullptr) return nullptr;
        }
        at = skip_blanks(at, depth_ - 1);
        if (at == end_) return nullptr;
        if (*at == ',') {
          ++at;
          continue;
        }
        if (*at != ']') return nullptr;
        ++at;
        break;
      }
    }
    --depth_;
    const Value* const first = stack.at(base);
    const std::size_t count = stack.size() - base;
    new (&out.array_) Value::Array(Relocating(first, 0), Relocating(first, count));
    out.kind_ = Value::Kind::Array;
    stack.forget_from(base);
    return at;
  }

  // At the '{' at `at`.
  const char* object(const char* at, Value& out) {
    if (++depth_ > max_depth_) return nullptr;
    at = skip_blanks(at + 1, depth_);
    ScratchStack<Value::Member>& stack = scratch_.members;
    const std::size_t base = stack.size();
    if (at != end_ && *at == '}') {
      ++at;
    } else {
      while (true) {
        if (at == end_ || *at != '"') return nullptr;
        const std::size_t index = stack.size();
        // An empty name holds no storage, and is written over.
        at = string_value(at + 1, stack.emplace_back().name.text_);
        if (at == nullptr) return nullptr;
        at = skip_blanks(at, depth_);
        if (at == end_ || *at != ':') return nullptr;
        at = skip_blanks(at + 1, depth_);
        if (at == end_) return nullptr;
        if (opens_container(*at)) {
          // The stack may grow while the member is read.
          Value member;
          at = container(at, member);
          if (at == nullptr) return nullptr;
          relocate(member, stack[index].value);
        } else {
          at = scalar(at, stack.back().value);
          if (at == nullptr) return nullptr;
        }
        at = skip_blanks(at, depth_ - 1);
        if (at == end_) return nullptr;
        if (*at == ',') {
          at = skip_blanks(at + 1, depth_);
          continue;
        }
        if (*at != '}') return nullptr;
        ++at;
        break;
      }
    }
    --depth_;
    Value::Member* const first = stack.at(base);
    const std::size_t count = stack.size() - base;
    // Buffered content keeps the text's order.
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted && !in_order_; ++i) {
      sorted = internal::name_less(first[i - 1].name.view(), first[i].name.view());
    }
    // Made in place, as an array is; members out of order are sorted when
    // they are first looked at.
    new (&out.object_) Value::Object(Relocating(first, 0), Relocating(first, count));
    out.kind_ = Value::Kind::Object;
    out.order_ = sorted ? Value::kInOrder : Value::kAsRead;
    stack.forget_from(base);
    return at;
  }

  // Moves `from` into `to`, a null value, and leaves `from` null. No kind
  // of value points into itself, so every kind is copied as it lies,
  // without a branch on the kind.
  static void relocate(Value& from, Value& to) {
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(Value));
    from.kind_ = Value::Kind::Null;
  }
  // `count` entries of a scratch stack over as many made at `to`, as they
  // lie; the entries are left to be forgotten.
  template <typename T>
  static void relocate(T* from, T* to, std::size_t count) {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
  }

  const char* at_;
  const char* end_;
  std::size_t depth_;
  std::size_t max_depth_;
  bool in_order_;
  std::array<std::uint8_t, 32> indents_{};
  TreeScratch scratch_;
};

}  // namespace internal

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

// The builder reads the value; only when it stops at a fault does the pull
// reader read it again, to report the fault as it always has.
// A value at the top of a large text is a tree worth blocks of its own,
// which it drops at once.
template <bool kBuffered>
bool TextReader::build_tree(Value& value) {
  std::optional<internal::OwnBlocks> blocks;
  if (depth_ == 0 && text_.size() - index_ >= internal::OwnBlocks::kFromBytes) blocks.emplace();
  internal::TreeBuilder builder(text_, index_, depth_, max_depth_, kBuffered);
  if (!builder.value(value)) {
    // What was made goes before its blocks are let go.
    value = Value();
    return false;
  }
  if (blocks) internal::TreeBuilder::take_own_blocks(value, *blocks);
  index_ = static_cast<std::size_t>(builder.at() - text_.data());
  return true;
}

std::expected<Value, Error> TextReader::parse_value() {
  if (Value value; build_tree<false>(value)) return value;
  return parse_tree<false>();
}

std::expected<Buffered, Error> TextReader::parse_buffered() {
  if (Value value; build_tree<true>(value)) return Buffered(std::move(value));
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
