#pragma once
// `AssetId`: a stored binary asset (image bytes, mesh and texture data)
// addressed by its content, the BLAKE3 digest of its bytes. Its text form
// "b3-" + 64 lower-case hex digits names asset files and appears on the wire;
// `AssetId::from_str` accepts exactly that form back.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "base/text/format.hpp"

namespace florn::domain {

// A text refused as an asset identifier, kept whole.
struct AssetIdError {
  enum class Kind {
    MissingPrefix,  // shorter than 3 bytes or not starting with "b3-"
    BadDigest,      // the prefix is there, but not 64 lower-case hex digits after it
  };

  std::string text;
  Kind kind;

  std::string message() const;
  bool operator==(const AssetIdError&) const = default;
};

class AssetId {
 public:
  using Bytes = std::array<uint8_t, 32>;

  // All-zero bytes: a placeholder, the digest of no content in practice.
  constexpr AssetId() = default;

  // The digest of `content`; empty content has one like any other.
  [[nodiscard]] static AssetId from_content(std::span<const uint8_t> content);
  [[nodiscard]] static constexpr AssetId from_bytes(const Bytes& bytes) {
    AssetId id;
    id.bytes_ = bytes;
    return id;
  }
  // Exactly "b3-" followed by 64 lower-case hexadecimal digits; anything
  // else is refused with the whole text.
  [[nodiscard]] static base::Result<AssetId, AssetIdError> from_str(std::string_view text);

  constexpr const Bytes& bytes() const { return bytes_; }
  // "b3-" and the 32 bytes as 64 lower-case hex digits, 67 characters.
  std::string to_string() const;
  // Keyed with the process's random hash keys.
  std::size_t hash() const;

  constexpr auto operator<=>(const AssetId&) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace florn::domain

// Asset ids format as their 67-character text; no format spec is accepted.
template <>
struct fmt::formatter<florn::domain::AssetId> {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
  template <typename FormatContext>
  auto format(const florn::domain::AssetId& id, FormatContext& ctx) const {
    const std::string text = id.to_string();
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

template <>
struct std::hash<florn::domain::AssetId> {
  std::size_t operator()(const florn::domain::AssetId& id) const { return id.hash(); }
};
