#pragma once
// `Uuid`: a 16-byte universally unique identifier, its canonical text form and
// the parser of the four standard text forms (simple, hyphenated, braced and
// URN). `UuidError` says which fault made a text unreadable. New identities
// come from uuid_generator.hpp.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::base {

// Why a text is not a UUID. Positions are byte offsets into the whole text
// given to the parser, prefix and braces included.
struct UuidErrorCases {
  // A byte that is no hexadecimal digit, no hyphen and not part of a valid
  // wrapper. Non-ASCII characters are reported whole (U+FFFD when the bytes
  // are not valid UTF-8).
  struct InvalidCharacter {
    char32_t character = 0;
    std::size_t position = 0;
    std::string message() const;
    bool operator==(const InvalidCharacter&) const = default;
  };
  // A text without hyphens that is not 32 digits long.
  struct SimpleLength {
    std::size_t length = 0;
    std::string message() const;
    bool operator==(const SimpleLength&) const = default;
  };
  // A hyphenated (or braced, or URN) text that does not have five groups.
  struct GroupCount {
    std::size_t count = 0;
    std::string message() const;
    bool operator==(const GroupCount&) const = default;
  };
  // One of the five groups has the wrong number of digits; `group` counts
  // from 1.
  struct GroupLength {
    std::size_t group = 0;
    std::size_t length = 0;
    std::size_t expected = 0;
    std::string message() const;
    bool operator==(const GroupLength&) const = default;
  };
  using Variant = std::variant<InvalidCharacter, SimpleLength, GroupCount, GroupLength>;
};

class UuidError : public ErrorVariant<UuidErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

enum class UuidVariant {
  Ncs,        // 0xx
  Rfc,        // 10x: the variant of versions 1 to 8
  Microsoft,  // 110
  Future,     // 111
};

// A plain 16-byte value; the order is that of the bytes, first most
// significant. The all-zero value is the nil UUID.
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // Accepts 32 hex digits; the hyphenated 8-4-4-4-12 form; that form in
  // braces; that form after the lower-case prefix "urn:uuid:". Digits may be
  // of either case. Everything else is refused with the first fault found.
  [[nodiscard]] static Result<Uuid, UuidError> parse(std::string_view text);

  // The 36-character hyphenated lower-case form.
  std::string to_string() const;
  // Writes the same 36 characters to `out`, which must hold 36 bytes.
  void write_hyphenated(char* out) const;

  // The version nibble (the high four bits of byte 6).
  int version() const { return bytes[6] >> 4; }
  UuidVariant variant() const;
  bool is_nil() const { return *this == Uuid{}; }

  auto operator<=>(const Uuid&) const = default;
};

}  // namespace florn::base
