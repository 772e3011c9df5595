/*
 * Checks asset ids from several sides: digests of known content, the way through the text form and
 * back, refusals with their exact kind and message, and ordering and hashing. The digest of empty
 * content serves twice, as an expected result and as the valid digits from which nearly correct
 * texts are built.
 */
#include "domain/scene/asset_id.hpp"

#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

// Kept without the prefix, so that the cases can put their own text before and after the digits.
const std::string kEmptyDigest = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";

// Views the characters in place without copying them, so the text must outlive the span; the
// callers here pass literals.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(AssetId, FromContentIsTheBlake3DigestInItsTextForm) {
  const AssetId empty = AssetId::from_content({});
  EXPECT_EQ(empty.to_string(), "b3-" + kEmptyDigest);
  EXPECT_EQ(fmt::format("{}", empty), "b3-" + kEmptyDigest);
  EXPECT_EQ(empty.to_string().size(), 67u);

  const AssetId abc = AssetId::from_content(bytes_of("abc"));
  EXPECT_EQ(abc.to_string(),
            "b3-6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
  EXPECT_EQ(abc, AssetId::from_content(bytes_of("abc")));
  EXPECT_NE(abc, empty);
}

TEST(AssetId, TextFormReadsBackToTheSameBytes) {
  AssetId::Bytes bytes{};
  // Gives 5, 42, 79 and so on, wrapping at 256, so i = 7 yields 264 - 256 = 8. The 32 bytes all
  // differ, so swapped places would show, and values below 16 need their leading zero digit.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 5);
  const AssetId id = AssetId::from_bytes(bytes);
  const auto parsed = AssetId::from_str(id.to_string());
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
  EXPECT_EQ(parsed->bytes(), bytes);

  const auto empty = AssetId::from_str("b3-" + kEmptyDigest);
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_EQ(*empty, AssetId::from_content({}));
}

TEST(AssetId, RefusesEverythingButTheExactForm) {
  using Kind = AssetIdError::Kind;
  struct Case {
    const char* label;
    std::string text;
    Kind kind;
    std::string message;
  };
  // The same number in hexadecimal, yet refused: an id has one spelling only.
  const std::string upper = "AF1349B9F5F9A1A6A0404DEA36DCC9499BCB25C9ADC112B7CC9A93CAE41F3262";
  // Several cases sit one step outside the valid form: 63 and 65 digits around 64, and `g` right
  // after `f`. The text `b3` is too short to hold the prefix, while `b3-` has it and fails on the
  // digits.
  const Case cases[] = {
      {"upper-case prefix", "B3-" + kEmptyDigest, Kind::MissingPrefix,
       "asset identifier `B3-" + kEmptyDigest + "` does not start with `b3-`"},
      {"empty", "", Kind::MissingPrefix, "asset identifier `` does not start with `b3-`"},
      {"shorter than the prefix", "b3", Kind::MissingPrefix,
       "asset identifier `b3` does not start with `b3-`"},
      {"digest without prefix", kEmptyDigest, Kind::MissingPrefix,
       "asset identifier `" + kEmptyDigest + "` does not start with `b3-`"},
      {"upper-case digits", "b3-" + upper, Kind::BadDigest,
       "asset identifier `b3-" + upper + "` is not 64 hexadecimal digits"},
      {"63 digits", "b3-" + kEmptyDigest.substr(1), Kind::BadDigest,
       "asset identifier `b3-" + kEmptyDigest.substr(1) + "` is not 64 hexadecimal digits"},
      {"65 digits", "b3-" + kEmptyDigest + "0", Kind::BadDigest,
       "asset identifier `b3-" + kEmptyDigest + "0` is not 64 hexadecimal digits"},
      {"prefix alone", "b3-", Kind::BadDigest,
       "asset identifier `b3-` is not 64 hexadecimal digits"},
      {"one letter past f", "b3-" + kEmptyDigest.substr(0, 63) + "g", Kind::BadDigest,
       "asset identifier `b3-" + kEmptyDigest.substr(0, 63) + "g` is not 64 hexadecimal digits"},
      {"one upper-case digit", "b3-A" + kEmptyDigest.substr(1), Kind::BadDigest,
       "asset identifier `b3-A" + kEmptyDigest.substr(1) + "` is not 64 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto parsed = AssetId::from_str(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), (AssetIdError{c.text, c.kind}));
    EXPECT_EQ(parsed.error().message(), c.message);
    EXPECT_EQ(fmt::format("{}", parsed.error()), c.message);
  }
}

TEST(AssetId, OrdersByDigestBytesAndHashesEqualIdsAlike) {
  AssetId::Bytes low{};
  AssetId::Bytes high{};
  // `low` has the larger byte but in last place. Bytes compare from the front, so 0x00 against
  // 0x01 decides before 0xff is reached.
  low[31] = 0xff;
  high[0] = 0x01;
  EXPECT_LT(AssetId::from_bytes(low), AssetId::from_bytes(high));

  const AssetId a = AssetId::from_content(bytes_of("a"));
  EXPECT_EQ(std::hash<AssetId>()(a), std::hash<AssetId>()(AssetId::from_content(bytes_of("a"))));
  const std::unordered_set<AssetId> set = {a, AssetId::from_content(bytes_of("b")),
                                           AssetId::from_content(bytes_of("a"))};
  // Three ids go in and two stay, because the two made from "a" are equal.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace florn::domain
