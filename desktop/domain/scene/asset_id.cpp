/*
 * Makes the BLAKE3 digest of some content into an id, and turns the 32 digest bytes into text and
 * back. Writing and reading share the constants below, so `from_str` reads what `to_string` wrote
 * back to the same bytes. Reading checks the prefix, then the length, then each digit, and the
 * first check that fails decides the error kind.
 */
#include "domain/scene/asset_id.hpp"

#include "base/hash/blake3.hpp"
#include "base/hash/siphash.hpp"

namespace florn::domain {
namespace {

constexpr std::string_view kPrefix = "b3-";
// 3 characters of prefix and 2 for each of the 32 bytes: 3 + 64 = 67.
constexpr size_t kTextLength = 67;
constexpr char kDigits[] = "0123456789abcdef";

// The value of a lower-case hex digit, or -1 for any other character.
int lower_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string AssetIdError::message() const {
  switch (kind) {
    case Kind::MissingPrefix:
      return fmt::format("asset identifier `{}` does not start with `b3-`", text);
    case Kind::BadDigest:
      return fmt::format("asset identifier `{}` is not 64 hexadecimal digits", text);
  }
  std::unreachable();
}

AssetId AssetId::from_content(std::span<const uint8_t> content) {
  return from_bytes(base::blake3(content));
}

base::Result<AssetId, AssetIdError> AssetId::from_str(std::string_view text) {
  const auto refuse = [&](AssetIdError::Kind kind) {
    return std::unexpected(AssetIdError{std::string(text), kind});
  };
  if (!text.starts_with(kPrefix)) return refuse(AssetIdError::Kind::MissingPrefix);
  // Must come before the loop, which indexes without a bounds check: the last pair it reads is at
  // 65 and 66.
  if (text.size() != kTextLength) return refuse(AssetIdError::Kind::BadDigest);
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = lower_hex_value(text[kPrefix.size() + 2 * i]);
    const int low = lower_hex_value(text[kPrefix.size() + 2 * i + 1]);
    if (high < 0 || low < 0) return refuse(AssetIdError::Kind::BadDigest);
    // For the digits `af`, 10 << 4 | 15 gives 175.
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return from_bytes(bytes);
}

std::string AssetId::to_string() const {
  std::string text(kPrefix);
  text.reserve(kTextLength);
  for (uint8_t byte : bytes_) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

std::size_t AssetId::hash() const { return base::KeyedHash<AssetId>()(*this); }

}  // namespace florn::domain
