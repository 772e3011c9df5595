/*
 * Reads and writes the text forms of a UUID and words the parse errors. Parsing first tries the
 * common hyphenated form in one pass; if that fails, a slower reader strips a wrapper, checks the
 * characters, then the group lengths, and only then decodes. That order decides which fault is
 * reported when a text has several. Both readers share one digit table built at compile time, in
 * which a negative entry marks a byte that is no digit.
 */
#include "base/uuid/uuid.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/format.hpp"

namespace florn::base {
namespace {

constexpr std::string_view urn_prefix = "urn:uuid:";
constexpr std::array<std::size_t, 5> group_lengths = {8, 4, 4, 4, 12};
constexpr std::size_t simple_length = 32;

// Each byte's hex digit value, −1 for bytes that are not hex digits.
constexpr std::array<std::int8_t, 256> hex_values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values['a' + i] = static_cast<std::int8_t>(10 + i);
    values['A' + i] = static_cast<std::int8_t>(10 + i);
  }
  return values;
}();

// The cast matters where char is signed: a byte such as 0xC3 would otherwise be a negative index.
int hex_value(char c) { return hex_values[static_cast<unsigned char>(c)]; }

bool continues_sequence(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The character starting at `position`, so a fault names what the reader
// sees rather than one byte of it; U+FFFD for bytes that are not UTF-8.
char32_t character_at(std::string_view text, std::size_t position) {
  constexpr char32_t replacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80U) return lead;
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2, value = lead & 0x1FU, minimum = 0x80;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3, value = lead & 0x0FU, minimum = 0x800;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4, value = lead & 0x07U, minimum = 0x10000;
  } else {
    return replacement;
  }
  if (text.size() - position < length) return replacement;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[position + i]);
    if (!continues_sequence(byte)) return replacement;
    value = (value << 6U) | (byte & 0x3FU);
  }
  // Refuses what the lead byte lets through: overlong forms, surrogates and values past U+10FFFF.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return replacement;
  }
  return value;
}

std::string character_text(char32_t character) {
  // Only visible ASCII is shown as itself, so g reads `g`, while a space reads U+0020 and é reads
  // U+00E9.
  if (character > 0x20 && character < 0x7F) {
    return fmt::format("`{}`", static_cast<char>(character));
  }
  return fmt::format("U+{:04X}", static_cast<std::uint32_t>(character));
}

// Reads 32 hex digits (hyphens already checked and skipped) into bytes.
Uuid decode_digits(std::string_view body) {
  // The body must hold exactly 32 digits besides its hyphens, since more would index past the 16
  // bytes. Two digits fill one byte: for "3f" the first stores 0x30 and the second ors in 0x0F,
  // giving 0x3F.
  Uuid uuid;
  std::size_t nibble = 0;
  for (const char c : body) {
    if (c == '-') continue;
    const auto value = static_cast<std::uint8_t>(hex_value(c));
    auto& byte = uuid.bytes[nibble / 2];
    byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4U : byte | value);
    ++nibble;
  }
  return uuid;
}

// The hyphenated form every writer uses, read in one pass; none when the
// text is anything else, which the general reader then reads or explains.
std::optional<Uuid> read_hyphenated(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  Uuid uuid;
  std::size_t at = 0;
  for (auto& byte : uuid.bytes) {
    // Steps over the hyphens, whose places were checked above. Four bytes use up offsets 0 to 7,
    // so the fifth starts at 9.
    if (at == 8 || at == 13 || at == 18 || at == 23) ++at;
    const int high = hex_value(text[at]);
    const int low = hex_value(text[at + 1]);
    // A non-digit is −1, with all bits set, so the or of the two is negative if either one is. A
    // hyphen in a digit's place is caught here too.
    if ((high | low) < 0) return std::nullopt;
    byte = static_cast<std::uint8_t>((high << 4) | low);
    at += 2;
  }
  return uuid;
}

}  // namespace

std::string UuidErrorCases::InvalidCharacter::message() const {
  return fmt::format(
      "invalid character {} at position {}, expected a hexadecimal digit or a hyphen",
      character_text(character), position);
}

std::string UuidErrorCases::SimpleLength::message() const {
  return fmt::format(
      "invalid length {}, expected 32 hexadecimal digits, or 36 characters with hyphens", length);
}

std::string UuidErrorCases::GroupCount::message() const {
  return fmt::format("invalid group count {}, expected 5 groups separated by hyphens", count);
}

std::string UuidErrorCases::GroupLength::message() const {
  return fmt::format("invalid length {} of group {}, expected {} digits", length, group,
                     expected);
}

Result<Uuid, UuidError> Uuid::parse(std::string_view text) {
  // A miss is not yet an error: the 32-digit, braced and URN forms, and every faulty text, go on
  // to the code below.
  if (auto uuid = read_hyphenated(text)) return *uuid;
  // Strip a wrapper; what is inside a wrapper must be the hyphenated form.
  std::string_view body = text;
  // `offset` is how much was cut from the front, so that a position in `body` can be reported as
  // one in `text`: 9 after the URN prefix, 1 after a brace.
  std::size_t offset = 0;
  bool wrapped = false;
  if (text.starts_with(urn_prefix)) {
    body.remove_prefix(urn_prefix.size());
    offset = urn_prefix.size();
    wrapped = true;
  } else if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
    body = text.substr(1, text.size() - 2);
    offset = 1;
    wrapped = true;
  }

  bool has_hyphen = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '-') {
      has_hyphen = true;
      continue;
    }
    if (hex_value(body[i]) < 0) {
      // Every earlier byte of the body was an ASCII digit or hyphen, so in valid UTF-8 this is the
      // first byte of a character, as `character_at` expects.
      const std::size_t position = offset + i;
      return std::unexpected(UuidError::InvalidCharacter{character_at(text, position), position});
    }
  }

  // Wrapped text skips this branch even without hyphens, so 32 bare digits in braces are refused
  // below with a group count of 1. An empty text ends here with length 0.
  if (!wrapped && !has_hyphen) {
    if (body.size() != simple_length) return std::unexpected(UuidError::SimpleLength{body.size()});
    return decode_digits(body);
  }

  std::array<std::size_t, group_lengths.size()> lengths{};
  std::size_t groups = 1;
  std::size_t current = 0;
  for (const char c : body) {
    if (c != '-') {
      ++current;
      continue;
    }
    // Groups past the fifth are counted but not stored, which keeps the write inside the array
    // while the error can still give the true count.
    if (groups <= lengths.size()) lengths[groups - 1] = current;
    ++groups;
    current = 0;
  }
  if (groups != lengths.size()) return std::unexpected(UuidError::GroupCount{groups});
  // The loop stores a length only when it meets a hyphen, so the last group is still in `current`.
  // With exactly five groups it belongs in the last slot.
  lengths.back() = current;
  for (std::size_t group = 0; group < lengths.size(); ++group) {
    if (lengths[group] != group_lengths[group]) {
      return std::unexpected(
          UuidError::GroupLength{group + 1, lengths[group], group_lengths[group]});
    }
  }
  // The lengths now match 8-4-4-4-12, which add up to the 32 digits `decode_digits` needs.
  return decode_digits(body);
}

void Uuid::write_hyphenated(char* out) const {
  constexpr std::string_view digits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which puts them at text offsets 8, 13, 18 and 23. No
    // terminating NUL is written.
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = digits[bytes[i] >> 4U];
    *out++ = digits[bytes[i] & 0x0FU];
  }
}

std::string Uuid::to_string() const {
  std::string text(36, '\0');
  write_hyphenated(text.data());
  return text;
}

UuidVariant Uuid::variant() const {
  // The variant is a prefix of one to three bits at the top of byte 8. For 0xC5, binary 11000101,
  // the first two tests fail and the third matches 110; only 111 is left for the last return.
  const std::uint8_t bits = bytes[8];
  if ((bits & 0x80U) == 0) return UuidVariant::Ncs;
  if ((bits & 0xC0U) == 0x80U) return UuidVariant::Rfc;
  if ((bits & 0xE0U) == 0xC0U) return UuidVariant::Microsoft;
  return UuidVariant::Future;
}

}  // namespace florn::base
