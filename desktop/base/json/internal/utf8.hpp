#pragma once
// UTF-8 helpers of the JSON text reader: encoding one code point, and
// checking that bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF), either at once (`is_valid_utf8`,
// thirty-two bytes a step where the processor has AVX2) or a block of
// sixteen bytes at a time as a scan meets them (`Utf8Check`). A block of
// ASCII costs one test.

#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace florn::json::internal {

void append_utf8(std::string& out, char32_t code_point);
bool is_valid_utf8(std::string_view bytes);
// The same, where the bytes up to `readable` (from the end of `bytes` on)
// may be read too, though they are not judged.
bool is_valid_utf8(std::string_view bytes, const char* readable);

// What each of up to sixteen bytes is, bit i for byte i.
struct Utf8Classes {
  unsigned high;      // 0x80 and above
  unsigned cont;      // a continuation byte, 0x80 to 0xBF
  unsigned from_c2;   // 0xC2 and above: a lead byte or no byte of UTF-8
  unsigned from_e0;   // 0xE0 and above
  unsigned from_f0;   // 0xF0 and above
  unsigned from_f5;   // 0xF5 and above, no byte of UTF-8
  unsigned below_90;  // 0x80 to 0x8F
  unsigned below_a0;  // 0x80 to 0x9F
  // The lead bytes whose next byte has a narrower range than 0x80 to 0xBF.
  unsigned e0, ed, f0, f4;
};

// The first `count` (at most sixteen) bytes at `at`, one at a time.
Utf8Classes classify_bytes(const char* at, unsigned count);

#if defined(__SSE2__)
// The sixteen bytes at `at`, all readable. The ranges of second bytes
// (`below_90`, `below_a0`) are left empty when nothing of this block reads
// them, unless `ranges` asks for them: a lead of the block before may.
[[gnu::always_inline]] inline Utf8Classes classify_block(const char* at, bool ranges) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Signed comparisons: the bytes from 0x80 up are the negative ones, in
  // their order.
  auto above = [&](int byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)))));
  };
  auto below = [&](int byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)))));
  };
  auto equal = [&](int byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)))));
  };
  Utf8Classes c{};
  c.high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  c.cont = below(0xC0);
  c.from_c2 = above(0xC1) & c.high;
  c.from_e0 = above(0xDF) & c.high;
  c.from_f0 = above(0xEF) & c.high;
  c.from_f5 = above(0xF4) & c.high;
  // Most text has none of the four leads with narrower second bytes: one
  // test for them all, and the ranges only where there are some.
  const auto lead = [&](int byte) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte))); };
  const __m128i narrower = _mm_or_si128(_mm_or_si128(lead(0xE0), lead(0xED)), _mm_or_si128(lead(0xF0), lead(0xF4)));
  if (_mm_movemask_epi8(narrower) != 0) {
    c.e0 = equal(0xE0);
    c.ed = equal(0xED);
    c.f0 = equal(0xF0);
    c.f4 = equal(0xF4);
    ranges = true;
  }
  if (ranges) {
    c.below_90 = below(0x90);
    c.below_a0 = below(0xA0);
  }
  return c;
}
#endif

// A check of one run of text after another, as a scan takes them a block
// at a time. A character may span two blocks of one run; a run ends before
// an ASCII byte (a string's quote or a backslash, the end of the text),
// where every character must be complete. Once a fault is seen the check
// stays failed; where it was is not kept, since readers report it where
// the string ends.
class Utf8Check {
 public:
  bool failed() const { return failed_; }

  // Sixteen bytes of the run at `at`, more to follow; `highs` marks those
  // from 0x80 up.
  [[gnu::always_inline]] void block(const char* at, unsigned highs) {
    if ((highs | carry_) == 0) return;
#if defined(__SSE2__)
    take(classify_block(at, carry_ > kPending), 0xFFFF);
#else
    take(classify_bytes(at, 16), 0xFFFF);
#endif
  }
  // The run's last `count` bytes (below sixteen) at `at`, which has
  // sixteen readable; `highs` marks the bytes from 0x80 up among all
  // sixteen.
  [[gnu::always_inline]] void last_block(const char* at, unsigned count, unsigned highs) {
    const unsigned used = (1u << count) - 1;
    if (((highs & used) | carry_) == 0) return;
#if defined(__SSE2__)
    take(classify_block(at, carry_ > kPending), used);
#else
    take(classify_bytes(at, count), used);
#endif
    end_run();
  }
  // The run's last bytes, from `from` to `to`, however many.
  void last_bytes(const char* from, const char* to);
  // The run ends here.
  void end_run() {
    failed_ |= (carry_ & kPending) != 0;
    carry_ = 0;
  }

 private:
  // Of `carry_`: the continuation bytes the next block must start with,
  // bit i for its byte i, and the lead bytes E0, ED, F0 and F4 as the last
  // byte of the block before, whose next byte has a narrower range.
  static constexpr std::uint32_t kPending = 0x7;
  static constexpr unsigned kAfterE0 = 4, kAfterEd = 5, kAfterF0 = 6, kAfterF4 = 7;

  // The bytes of `c` that `used` marks, the first ones of a block.
  [[gnu::always_inline]] void take(const Utf8Classes& c, unsigned used) {
    const unsigned lead = c.from_c2 & ~c.from_f5 & used;
    const unsigned three = c.from_e0 & ~c.from_f5 & used;
    const unsigned four = c.from_f0 & ~c.from_f5 & used;
    const unsigned cont = c.cont & used;
    // Where continuation bytes must be: after each lead byte, one, two or
    // three. Every byte there must be one and every other must not; leads
    // whose characters would overlap put a lead where a continuation byte
    // is due, so one comparison settles the whole structure.
    const std::uint32_t expected = (carry_ & kPending) | lead << 1 | three << 2 | four << 3;
    const unsigned after_e0 = (c.e0 & used) << 1 | ((carry_ >> kAfterE0) & 1);
    const unsigned after_ed = (c.ed & used) << 1 | ((carry_ >> kAfterEd) & 1);
    const unsigned after_f0 = (c.f0 & used) << 1 | ((carry_ >> kAfterF0) & 1);
    const unsigned after_f4 = (c.f4 & used) << 1 | ((carry_ >> kAfterF4) & 1);
    const unsigned faults =
        (c.high & ~c.cont & ~c.from_c2 & used)  // C0 and C1, overlong forms of two bytes
        | (c.from_f5 & used)                    // past U+10FFFF
        | ((expected & 0xFFFF) ^ cont)          // continuation bytes missing or unexpected
        | (after_e0 & c.below_a0)               // overlong forms of three bytes
        | (after_ed & cont & ~c.below_a0)       // surrogates
        | (after_f0 & c.below_90)               // overlong forms of four bytes
        | (after_f4 & cont & ~c.below_90);      // past U+10FFFF
    failed_ |= (faults & used) != 0 || (expected & 0xFFFF & ~used) != 0;
    carry_ = expected >> 16 | ((c.e0 & used) >> 15) << kAfterE0 | ((c.ed & used) >> 15) << kAfterEd |
             ((c.f0 & used) >> 15) << kAfterF0 | ((c.f4 & used) >> 15) << kAfterF4;
  }

  std::uint32_t carry_ = 0;
  bool failed_ = false;
};

}  // namespace florn::json::internal
