#include "base/json/internal/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define FLORN_UTF8_AVX2 1
#endif

namespace florn::json::internal {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Utf8Classes classify_bytes(const char* at, unsigned count) {
  Utf8Classes c{};
  for (unsigned i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned char>(at[i]);
    const unsigned bit = 1u << i;
    if (b < 0x80) continue;
    c.high |= bit;
    c.cont |= b <= 0xBF ? bit : 0;
    c.from_c2 |= b >= 0xC2 ? bit : 0;
    c.from_e0 |= b >= 0xE0 ? bit : 0;
    c.from_f0 |= b >= 0xF0 ? bit : 0;
    c.from_f5 |= b >= 0xF5 ? bit : 0;
    c.below_90 |= b < 0x90 ? bit : 0;
    c.below_a0 |= b < 0xA0 ? bit : 0;
    c.e0 |= b == 0xE0 ? bit : 0;
    c.ed |= b == 0xED ? bit : 0;
    c.f0 |= b == 0xF0 ? bit : 0;
    c.f4 |= b == 0xF4 ? bit : 0;
  }
  return c;
}

void Utf8Check::last_bytes(const char* from, const char* to) {
  while (to - from >= 16) {
#if defined(__SSE2__)
    block(from, static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)))));
#else
    take(classify_bytes(from, 16), 0xFFFF);
#endif
    from += 16;
  }
  const auto count = static_cast<unsigned>(to - from);
  take(classify_bytes(from, count), (1u << count) - 1);
  end_run();
}

namespace {

// With the bytes' blocks one after another.
bool valid_by_blocks(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  Utf8Check check;
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    check.block(at, static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))));
  }
#else
  // Plain ASCII eight bytes at a time, with nothing pending.
  for (; end - at >= 16; at += 16) {
    std::uint64_t words[2];
    std::memcpy(words, at, 16);
    check.block(at, ((words[0] | words[1]) & 0x8080808080808080ULL) != 0 ? 1u : 0u);
  }
#endif
  check.last_bytes(at, end);
  return !check.failed();
}

#if defined(FLORN_UTF8_AVX2)
// Thirty-two bytes at a time where the processor has AVX2: each byte is
// judged with the one, two and three before it by three table lookups
// (the high and low half of the byte before, the high half of this one),
// whose answers share a bit for each kind of fault a pair of bytes can
// show; where a third or fourth byte of a character must follow, the
// continuation bit must be the one left.
constexpr std::uint8_t kTooShort = 1 << 0;     // a lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;      // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;    // E0, then 80 to 9F
constexpr std::uint8_t kTooLarge = 1 << 3;     // F4, then 90 to BF; F5 and above
constexpr std::uint8_t kSurrogate = 1 << 4;    // ED, then A0 to BF
constexpr std::uint8_t kOverlong2 = 1 << 5;    // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6; // F5 and above, then 80 to 8F
constexpr std::uint8_t kOverlong4 = 1 << 6;    // F0, then 80 to 8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // two continuations: right only as a third or fourth byte
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

struct Avx2State {
  __m256i previous;
  __m256i incomplete;
  __m256i error;
};

[[gnu::target("avx2")]] inline __m256i table(const std::uint8_t (&entries)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
}

[[gnu::target("avx2")]] inline void avx2_block(Avx2State& state, __m256i input) {
  if (_mm256_movemask_epi8(input) == 0) {
    // A character left open by the block before is cut by this ASCII one.
    state.error = _mm256_or_si256(state.error, state.incomplete);
    state.incomplete = _mm256_setzero_si256();
    state.previous = input;
    return;
  }
  static constexpr std::uint8_t kByte1High[16] = {
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
      kTwoConts, kTwoConts, kTwoConts, kTwoConts,
      kTooShort | kOverlong2,
      kTooShort,
      kTooShort | kOverlong3 | kSurrogate,
      kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
  static constexpr std::uint8_t kByte1Low[16] = {
      kCarry | kOverlong3 | kOverlong2 | kOverlong4,
      kCarry | kOverlong2,
      kCarry,
      kCarry,
      kCarry | kTooLarge,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000};
  static constexpr std::uint8_t kByte2High[16] = {
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
      kTooShort, kTooShort, kTooShort, kTooShort};
  // The last bytes of a block that leave a character open: from C0 in the
  // last place, E0 in the one before, F0 in the one before that.
  static constexpr std::uint8_t kLastWhole[32] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF};
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  // The bytes one, two and three places before each.
  const __m256i joined = _mm256_permute2x128_si256(state.previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, joined, 16 - 1);
  const __m256i prev2 = _mm256_alignr_epi8(input, joined, 16 - 2);
  const __m256i prev3 = _mm256_alignr_epi8(input, joined, 16 - 3);
  const __m256i byte_1_high =
      _mm256_shuffle_epi8(table(kByte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low_nibble));
  const __m256i byte_1_low = _mm256_shuffle_epi8(table(kByte1Low), _mm256_and_si256(prev1, low_nibble));
  const __m256i byte_2_high =
      _mm256_shuffle_epi8(table(kByte2High), _mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(byte_1_high, byte_1_low), byte_2_high);
  // From 0x80 up where the byte two before is a lead of three or four
  // bytes, or the byte three before one of four.
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  state.error = _mm256_or_si256(state.error, _mm256_xor_si256(must_continue, special));
  state.incomplete =
      _mm256_subs_epu8(input, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLastWhole)));
  state.previous = input;
}

[[gnu::target("avx2")]] bool valid_by_avx2(std::string_view bytes, const char* readable) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  Avx2State state{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  for (; end - at >= 32; at += 32) avx2_block(state, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
  if (at != end) {
    // The rest, then zeros: ASCII, which cuts a character left open.
    const auto rest = static_cast<std::size_t>(end - at);
    if (readable - at >= 32) {
      static constexpr std::uint8_t kKept[64] = {
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kKept + 32 - rest));
      avx2_block(state, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), kept));
    } else {
      alignas(32) char last[32] = {};
      std::memcpy(last, at, rest);
      avx2_block(state, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    }
  }
  const __m256i error = _mm256_or_si256(state.error, state.incomplete);
  return _mm256_testz_si256(error, error) != 0;
}

const bool has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

bool is_valid_utf8(std::string_view bytes, const char* readable) {
#if defined(FLORN_UTF8_AVX2)
  if (has_avx2) return valid_by_avx2(bytes, readable);
#else
  (void)readable;
#endif
  return valid_by_blocks(bytes);
}

bool is_valid_utf8(std::string_view bytes) { return is_valid_utf8(bytes, bytes.data() + bytes.size()); }

}  // namespace florn::json::internal
