/*
 * Pins how Uuid turns text into sixteen bytes and back, and how it reads meaning out of those
 * bytes. A single constant is the expected result of the parsing test and the input of the writing
 * test, so both directions are held to the same value. Refusals are checked as a structured error
 * and as its message, and version, variant and order are checked on parsed texts. The table tests
 * set a SCOPED_TRACE for each row, so a failure names the text that caused it.
 */
#include "base/uuid/uuid.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// The bytes stand in the order of the text: 0x67, 0xe5 are the leading digits 67e5. Changing a
// byte here means changing every spelling in the next two tests.
constexpr Uuid sample{{0x67, 0xe5, 0x50, 0x44, 0x10, 0xb1, 0x42, 0x6f, 0x92, 0x47, 0xbb, 0x68,
                       0x0e, 0x5f, 0xe0, 0xc8}};

TEST(Uuid, ParsesEveryStandardForm) {
  // The digits may mix cases in bare, hyphenated and urn forms, while the urn prefix stays in
  // lower case.
  const std::vector<std::string_view> forms = {
      "67e5504410b1426f9247bb680e5fe0c8",
      "67E5504410B1426F9247BB680E5FE0C8",
      "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67E55044-10b1-426F-9247-bB680e5Fe0C8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
      "urn:uuid:67E55044-10B1-426F-9247-BB680E5FE0C8",
  };
  for (const std::string_view text : forms) {
    SCOPED_TRACE(text);
    const auto parsed = Uuid::parse(text);
    // ASSERT leaves the test before the dereference below when a form is refused. The streamed
    // error() is evaluated only on that failure, when there is an error to read.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(*parsed, sample);
  }
}

TEST(Uuid, WritesTheHyphenatedLowerCaseForm) {
  EXPECT_EQ(sample.to_string(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  // A value-initialised Uuid is all zero bytes, and each byte still takes two digits.
  EXPECT_EQ(Uuid{}.to_string(), "00000000-0000-0000-0000-000000000000");
  Uuid all_ones;
  all_ones.bytes.fill(0xff);
  EXPECT_EQ(all_ones.to_string(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
  // The comparison with a plain Uuid holds only if the parse succeeded, so a refusal fails here
  // too.
  EXPECT_EQ(Uuid::parse(all_ones.to_string()), all_ones);
}

TEST(Uuid, RefusalNamesTheFault) {
  struct Case {
    // One row builds this with an explicit length of 32, so that the zero byte inside counts as a
    // character instead of ending the text. Literals are split after an escape, as in "\xa9" "c8",
    // because the escape would otherwise take the following digits as its own.
    std::string text;
    UuidError error;
    std::string message;
  };
  // The rows also fix which fault wins. A bad character is reported before a wrong length or group
  // count, and the group count before any group length: 67e55044-10b1-426f-9247bb680e5fe0c8 has a
  // last group of 16 digits but is refused for having 4 groups. Positions count from 0, groups
  // from 1.
  const std::vector<Case> cases = {
      {"", UuidError::SimpleLength{0},
       "invalid length 0, expected 32 hexadecimal digits, or 36 characters with hyphens"},
      {"67e5504410b1426f9247bb680e5fe0c", UuidError::SimpleLength{31},
       "invalid length 31, expected 32 hexadecimal digits, or 36 characters with hyphens"},
      {"67e5504410b1426f9247bb680e5fe0c80", UuidError::SimpleLength{33},
       "invalid length 33, expected 32 hexadecimal digits, or 36 characters with hyphens"},
      {"67e5504410b1426f9247bb680e5fe0cg", UuidError::InvalidCharacter{U'g', 31},
       "invalid character `g` at position 31, expected a hexadecimal digit or a hyphen"},
      {"67e55044-10b1-z26f-9247-bb680e5fe0c8", UuidError::InvalidCharacter{U'z', 14},
       "invalid character `z` at position 14, expected a hexadecimal digit or a hyphen"},
      // The prefix is only recognised in lower case.
      {"URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8", UuidError::InvalidCharacter{U'U', 0},
       "invalid character `U` at position 0, expected a hexadecimal digit or a hyphen"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0c8", UuidError::InvalidCharacter{U'{', 0},
       "invalid character `{` at position 0, expected a hexadecimal digit or a hyphen"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8}", UuidError::InvalidCharacter{U'}', 36},
       "invalid character `}` at position 36, expected a hexadecimal digit or a hyphen"},
      {"67e55044 10b1-426f-9247-bb680e5fe0c8", UuidError::InvalidCharacter{U' ', 8},
       "invalid character U+0020 at position 8, expected a hexadecimal digit or a hyphen"},
      {"67e55044-10b1-426f-9247-bb680e5f\xc3\xa9" "c8", UuidError::InvalidCharacter{U'\u00e9', 32},
       "invalid character U+00E9 at position 32, expected a hexadecimal digit or a hyphen"},
      {"67e5504410b1426f9247bb680e5f\xf0\x9f\x99\x82",
       UuidError::InvalidCharacter{U'\U0001F642', 28},
       "invalid character U+1F642 at position 28, expected a hexadecimal digit or a hyphen"},
      // Bytes that are not UTF-8: a stray continuation byte, a truncated lead.
      {"67e5504410b1426f9247bb680e5fe0\x80" "0", UuidError::InvalidCharacter{U'\ufffd', 30},
       "invalid character U+FFFD at position 30, expected a hexadecimal digit or a hyphen"},
      {"67e5504410b1426f9247bb680e5fe0c\xe2", UuidError::InvalidCharacter{U'\ufffd', 31},
       "invalid character U+FFFD at position 31, expected a hexadecimal digit or a hyphen"},
      {std::string("67e5504410b1426f\0" "247bb680e5fe0c8", 32), UuidError::InvalidCharacter{0, 16},
       "invalid character U+0000 at position 16, expected a hexadecimal digit or a hyphen"},
      // Inside a wrapper only the hyphenated form is accepted.
      {"{67e5504410b1426f9247bb680e5fe0c8}", UuidError::GroupCount{1},
       "invalid group count 1, expected 5 groups separated by hyphens"},
      {"urn:uuid:67e5504410b1426f9247bb680e5fe0c8", UuidError::GroupCount{1},
       "invalid group count 1, expected 5 groups separated by hyphens"},
      {"67e55044-10b1-426f-9247bb680e5fe0c8", UuidError::GroupCount{4},
       "invalid group count 4, expected 5 groups separated by hyphens"},
      {"67e55044-10b1-426f-9247-bb68-0e5fe0c8", UuidError::GroupCount{6},
       "invalid group count 6, expected 5 groups separated by hyphens"},
      {"67e550441-0b1-426f-9247-bb680e5fe0c8", UuidError::GroupLength{1, 9, 8},
       "invalid length 9 of group 1, expected 8 digits"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c", UuidError::GroupLength{5, 11, 12},
       "invalid length 11 of group 5, expected 12 digits"},
      {"67e55044-10b1--426f9247-bb680e5fe0c8", UuidError::GroupLength{3, 0, 4},
       "invalid length 0 of group 3, expected 4 digits"},
      {"{}", UuidError::GroupCount{1},
       "invalid group count 1, expected 5 groups separated by hyphens"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Uuid::parse(c.text);
    // If a bad text is accepted, the failure prints the value it was read as.
    ASSERT_FALSE(parsed.has_value()) << parsed->to_string();
    EXPECT_EQ(parsed.error(), c.error);
    EXPECT_EQ(parsed.error().message(), c.message);
    // Formatting through fmt must give the same words as message().
    EXPECT_EQ(fmt::format("{}", parsed.error()), c.message);
  }
}

TEST(Uuid, ReadsVersionAndVariant) {
  struct Case {
    std::string_view text;
    int version;
    UuidVariant variant;
  };
  // The version is the 13th digit and the variant the top bits of the 17th. In 774b-7cce the
  // version is 7, while 7 is 0111 in binary, whose leading 0 means Ncs: the two are read
  // independently. Likewise b is 1011 (Rfc), c is 1100 (Microsoft) and f is 1111 (Future).
  const std::vector<Case> cases = {
      {"00000000-0000-0000-0000-000000000000", 0, UuidVariant::Ncs},
      {"f47ac10b-58cc-4372-a567-0e02b2c3d479", 4, UuidVariant::Rfc},
      {"2ed6657d-e927-568b-95e1-2665a8aea6a2", 5, UuidVariant::Rfc},
      {"01890a5d-ac96-774b-bcce-b302099a8057", 7, UuidVariant::Rfc},
      {"01890a5d-ac96-774b-7cce-b302099a8057", 7, UuidVariant::Ncs},
      {"01890a5d-ac96-174b-cfce-b302099a8057", 1, UuidVariant::Microsoft},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", 15, UuidVariant::Future},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Uuid::parse(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->version(), c.version);
    EXPECT_EQ(parsed->variant(), c.variant);
  }
}

// The pair 0x7f and 0x80 catches a comparison of signed bytes, where 0x80 would be -128 and sort
// first. The third value differs from the second only in its last byte, so the comparison has to
// reach the end.
TEST(Uuid, OrdersByUnsignedBytesFirstMostSignificant) {
  const auto low = *Uuid::parse("7fffffff-ffff-ffff-ffff-ffffffffffff");
  const auto high = *Uuid::parse("80000000-0000-0000-0000-000000000000");
  const auto high_tail = *Uuid::parse("80000000-0000-0000-0000-000000000001");
  EXPECT_LT(low, high);
  EXPECT_LT(high, high_tail);
  EXPECT_TRUE(Uuid{}.is_nil());
  EXPECT_FALSE(high.is_nil());
}

}  // namespace
}  // namespace florn::base
