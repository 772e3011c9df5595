#pragma once
// The byte scan shared by the text reader and the writer: the end of a run
// of string bytes that need no attention (no quote, backslash or control
// character), sixteen bytes at a time with SSE2 where the machine has it,
// eight at a time in a machine word otherwise. The reader's scan checks
// the UTF-8 of the run as it goes.

#include <cstdint>
#include <cstring>

#include "base/json/internal/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace florn::json::internal {

#if defined(__SSE2__)
// Sixteen string bytes at `at`: bit i of `stops` is set where byte i is a
// quote, a backslash or below 0x20, bit i of `highs` where it is above 0x7F.
struct Block {
  unsigned stops;
  unsigned highs;
};
inline Block scan_block(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i control = _mm_set1_epi8(0x1F);
  // A byte is at most 0x1F exactly when the unsigned maximum with 0x1F is 0x1F.
  const __m128i flagged =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                   _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
  return {static_cast<unsigned>(_mm_movemask_epi8(flagged)), static_cast<unsigned>(_mm_movemask_epi8(bytes))};
}
#endif

// From `at` to the first quote, backslash or byte below 0x20, or `end`.
// `non_ascii` is set when the run holds a byte above 0x7F.
inline const char* plain_run(const char* at, const char* end, bool& non_ascii) {
#if defined(__SSE2__)
  while (end - at >= 16) {
    const auto [stops, highs] = scan_block(at);
    if (stops != 0) {
      const int first = __builtin_ctz(stops);
      non_ascii |= (highs & ((1u << first) - 1)) != 0;
      return at + first;
    }
    non_ascii |= highs != 0;
    at += 16;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t high = 0;
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    const std::uint64_t quotes = word ^ (kOnes * '"');
    const std::uint64_t backslashes = word ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor (quote, backslash) or
    // below 0x20 (control); a set high bit is not below 0x20.
    const std::uint64_t flagged = ((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes) |
                                  ((word - kOnes * 0x20) & ~word);
    if ((flagged & kHighs) != 0) break;
    high |= word;
    at += 8;
  }
  non_ascii |= (high & kHighs) != 0;
  for (; at != end; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
  }
  return at;
}

// As above, checking the run's UTF-8 with `check` as far as the stop; the
// run ends there.
inline const char* plain_run(const char* at, const char* end, Utf8Check& check) {
#if defined(__SSE2__)
  while (end - at >= 16) {
    const auto [stops, highs] = scan_block(at);
    if (stops != 0) {
      const auto first = static_cast<unsigned>(__builtin_ctz(stops));
      check.last_block(at, first, highs);
      return at + first;
    }
    check.block(at, highs);
    at += 16;
  }
#endif
  bool non_ascii = false;
  const char* const run = at;
  at = plain_run(at, end, non_ascii);
  if (non_ascii) {
    check.last_bytes(run, at);
  } else {
    check.end_run();
  }
  return at;
}

}  // namespace florn::json::internal
