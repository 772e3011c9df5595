#pragma once
// SipHash with two 64-bit keys, fed in pieces: `SipHasher13` (1 compression,
// 3 finalization rounds) serves stable digests (both keys zero) and the keyed
// hashing of hash maps; `KeyedHash<T>` is that hasher for unordered maps,
// keyed from random bytes drawn once per process. Start with `SipHasher13`.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace florn::base {

// Streaming SipHash-c-d. Bytes may be written in pieces of any size; the
// result depends only on the concatenated bytes. Numbers are written as
// their little-endian bytes.
template <int CompressionRounds, int FinalizationRounds>
class SipHasher {
 public:
  SipHasher(uint64_t k0, uint64_t k1);

  // The hash of everything written so far; more bytes may still follow.
  [[nodiscard]] uint64_t finish() const;

  SipHasher& write(std::span<const uint8_t> bytes);
  SipHasher& write_u8(uint8_t value);
  SipHasher& write_u32(uint32_t value);
  SipHasher& write_u64(uint64_t value);
  // The f32's 4-byte bit pattern, so -0.0 and each NaN payload stay distinct.
  SipHasher& write_f32(float value);

 private:
  void compress(uint64_t word);

  uint64_t v0_;
  uint64_t v1_;
  uint64_t v2_;
  uint64_t v3_;
  uint64_t tail_ = 0;       // pending bytes, first byte lowest
  unsigned tail_length_ = 0;  // 0..7
  uint64_t length_ = 0;     // bytes written in all
};

using SipHasher13 = SipHasher<1, 3>;
// Only to check this implementation against the published SipHash-2-4 values.
using SipHasher24 = SipHasher<2, 4>;

extern template class SipHasher<1, 3>;
extern template class SipHasher<2, 4>;

// SipHash-1-3 of one buffer.
[[nodiscard]] uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> bytes);

// The two random keys of this process's hash maps, drawn on first use.
struct HashKeys {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};
[[nodiscard]] const HashKeys& process_hash_keys();

// A key type feeds the hasher itself with `feed_hash(SipHasher13&) const`;
// integers, enumerations and texts, and types with `bytes()` giving a byte
// span (the identities, asset ids) are fed without help.
template <typename T>
concept FeedsHash = requires(const T& value, SipHasher13& hasher) { value.feed_hash(hasher); };

template <typename T>
concept HasHashBytes = requires(const T& value) {
  { std::span<const uint8_t>(value.bytes()) };
};

// Hasher for std::unordered_map and friends: SipHash-1-3 keyed with the
// process keys, or with keys of the container's own.
template <typename T>
class KeyedHash {
 public:
  KeyedHash() : keys_(process_hash_keys()) {}
  KeyedHash(uint64_t k0, uint64_t k1) : keys_{k0, k1} {}

  size_t operator()(const T& value) const {
    SipHasher13 hasher(keys_.k0, keys_.k1);
    if constexpr (FeedsHash<T>) {
      value.feed_hash(hasher);
    } else if constexpr (HasHashBytes<T>) {
      hasher.write(std::span<const uint8_t>(value.bytes()));
    } else if constexpr (std::is_enum_v<T>) {
      hasher.write_u64(static_cast<uint64_t>(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_integral_v<T>) {
      hasher.write_u64(static_cast<uint64_t>(value));
    } else {
      static_assert(std::is_convertible_v<const T&, std::string_view>,
                    "KeyedHash needs feed_hash(), bytes(), an integer or a text");
      const std::string_view text = value;
      hasher.write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    return static_cast<size_t>(hasher.finish());
  }

 private:
  HashKeys keys_;
};

}  // namespace florn::base
