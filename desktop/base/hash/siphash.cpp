/*
 * Computes SipHash in two ways: a streaming hasher that carries leftover bytes from one write to
 * the next, and a single function for a buffer already at hand. Both start from the same keyed
 * constants, absorb little-endian 8-byte words and close with a word holding the last 0 to 7 bytes
 * below the low byte of the length, so with 1 and 3 rounds they agree. The number writers turn
 * values into bytes and go through the same path.
 */
#include "base/hash/siphash.hpp"

#include <bit>
#include <cstring>

#include "base/random/random.hpp"

namespace florn::base {
namespace {

uint64_t load_le64(const uint8_t* bytes) {
  uint64_t word = 0;
  // memcpy because the bytes may lie at any alignment; the caller must have 8 of them left.
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

// The four state words with the SipRound permutation.
struct SipState {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  template <int Rounds>
  void compress(uint64_t word) {
    // The word enters v3 before the rounds and v0 after them; changing either side changes every
    // digest.
    v3 ^= word;
    for (int i = 0; i < Rounds; ++i) round();
    v0 ^= word;
  }
};

}  // namespace

template <int C, int D>
SipHasher<C, D>::SipHasher(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

template <int C, int D>
void SipHasher<C, D>::compress(uint64_t word) {
  SipState state{v0_, v1_, v2_, v3_};
  state.compress<C>(word);
  v0_ = state.v0;
  v1_ = state.v1;
  v2_ = state.v2;
  v3_ = state.v3;
}

template <int C, int D>
uint64_t SipHasher<C, D>::finish() const {
  SipState state{v0_, v1_, v2_, v3_};
  // The shift keeps the length modulo 256, and the tail fills at most the low 56 bits, so the two
  // never overlap. All work is on a copy, so writing may go on afterwards.
  state.compress<C>(tail_ | (length_ << 56));
  state.v2 ^= 0xff;
  for (int i = 0; i < D; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

template <int C, int D>
SipHasher<C, D>& SipHasher<C, D>::write(std::span<const uint8_t> bytes) {
  length_ += bytes.size();
  size_t at = 0;
  // Complete a pending word first.
  if (tail_length_ != 0) {
    while (tail_length_ < 8 && at < bytes.size()) {
      tail_ |= static_cast<uint64_t>(bytes[at++]) << (8 * tail_length_++);
    }
    // The input ran out before the word was full, so it stays pending.
    if (tail_length_ < 8) return *this;
    compress(tail_);
    tail_ = 0;
    tail_length_ = 0;
  }
  // No bytes are pending here, and `at` never passes the size, so the unsigned subtraction cannot
  // wrap.
  for (; bytes.size() - at >= 8; at += 8) compress(load_le64(bytes.data() + at));
  for (; at < bytes.size(); ++at) {
    tail_ |= static_cast<uint64_t>(bytes[at]) << (8 * tail_length_++);
  }
  return *this;
}

template <int C, int D>
SipHasher<C, D>& SipHasher<C, D>::write_u8(uint8_t value) {
  return write(std::span(&value, 1));
}

template <int C, int D>
SipHasher<C, D>& SipHasher<C, D>::write_u32(uint32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return write(bytes);
}

template <int C, int D>
SipHasher<C, D>& SipHasher<C, D>::write_u64(uint64_t value) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return write(bytes);
}

template <int C, int D>
SipHasher<C, D>& SipHasher<C, D>::write_f32(float value) {
  return write_u32(std::bit_cast<uint32_t>(value));
}

// The header declares these two as extern templates, so the member definitions above are
// instantiated here for the whole program.
template class SipHasher<1, 3>;
template class SipHasher<2, 4>;

// One buffer in one pass, the state kept in registers: the node tables hash
// every 16-byte id they look up through here.
uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> bytes) {
  SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                 k1 ^ 0x7465646279746573ULL};
  // Clearing the low three bits rounds down to whole words: 20 bytes give 16, and the other 4 go
  // into the tail.
  const size_t whole = bytes.size() & ~size_t{7};
  for (size_t at = 0; at < whole; at += 8) state.compress<1>(load_le64(bytes.data() + at));
  uint64_t tail = static_cast<uint64_t>(bytes.size()) << 56;
  for (size_t at = whole; at < bytes.size(); ++at) tail |= static_cast<uint64_t>(bytes[at]) << (8 * (at - whole));
  state.compress<1>(tail);
  state.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

// Drawn from the system's random pool, so bucket collisions cannot be planned
// from outside.
const HashKeys& process_hash_keys() {
  // A function-local static is initialized once, even when several threads make the first call
  // together.
  static const HashKeys keys{random_u64(), random_u64()};
  return keys;
}

}  // namespace florn::base
