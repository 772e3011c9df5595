#include "base/json/internal/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace florn::json::internal {
namespace FLORN_UNIT {

// The check as it was first written, a character at a time: what the block
// check must answer for every byte string.
bool valid_by_characters(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b & 0xE0) == 0xC0) {
      length = 2;
      c = b & 0x1F;
      minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      c = b & 0x0F;
      minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      c = b & 0x07;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

// `bytes` after `lead` ASCII bytes and before `trail` more, so that it lies
// at every offset of a block and straddles the boundaries. In a buffer of
// its own, as the cases are many.
class Placed {
 public:
  std::string_view operator()(std::string_view bytes, std::size_t lead, std::size_t trail) {
    std::fill_n(text_.begin(), lead, 'a');
    std::copy(bytes.begin(), bytes.end(), text_.begin() + lead);
    std::fill_n(text_.begin() + lead + bytes.size(), trail, 'b');
    return {text_.data(), lead + bytes.size() + trail};
  }

 private:
  std::array<char, 64> text_{};
};

TEST(Utf8, EveryTwoByteStringAtEveryOffsetAnswersAsCharacterByCharacter) {
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const char pair[] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string_view bytes(pair, 2);
      const bool expected = valid_by_characters(bytes);
      Placed placed;
      for (const std::size_t lead : {0, 7, 14, 15, 16, 31}) {
        for (const std::size_t trail : {0, 1, 17}) {
          const std::string_view text = placed(bytes, lead, trail);
          ASSERT_EQ(is_valid_utf8(text), expected) << std::hex << first << " " << second << " at " << lead;
        }
      }
    }
  }
}

// Every lead byte of three and four bytes with every second byte, and
// later bytes from each range the rules tell apart.
TEST(Utf8, LongerSequencesAtEveryOffsetAnswerAsCharacterByCharacter) {
  const unsigned later[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
  std::size_t valid = 0;
  Placed placed;
  auto check = [&](std::string_view sequence, std::initializer_list<std::size_t> leads) {
    const bool expected = valid_by_characters(sequence);
    valid += expected ? 1 : 0;
    for (const std::size_t lead : leads) {
      ASSERT_EQ(is_valid_utf8(placed(sequence, lead, 17)), expected) << testing::PrintToString(sequence) << " at " << lead;
    }
  };
  for (unsigned first = 0xE0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (const unsigned third : later) {
        const char three[] = {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)};
        check(std::string_view(three, 3), {0, 12, 13, 14, 15, 16, 29, 30, 31});
        if (first < 0xF0) continue;
        for (const unsigned fourth : later) {
          const char four[] = {three[0], three[1], three[2], static_cast<char>(fourth)};
          check(std::string_view(four, 4), {0, 13, 15, 30});
        }
      }
    }
  }
  EXPECT_GT(valid, 0u);
}

// Text of mixed characters, whole and then with one byte changed, cut or
// doubled at a random place, of lengths up to a few blocks.
TEST(Utf8, MixedTextAndItsCorruptionsAnswerAsCharacterByCharacter) {
  std::mt19937 random(5);
  auto pick = [&](unsigned low, unsigned high) { return std::uniform_int_distribution<unsigned>(low, high)(random); };
  auto character = [&](std::string& out) {
    char32_t c = 0;
    switch (pick(0, 4)) {
      case 0: c = pick(0x20, 0x7E); break;
      case 1: c = pick(0x80, 0x7FF); break;
      case 2: c = pick(0x800, 0xD7FF); break;
      case 3: c = pick(0xE000, 0xFFFF); break;
      default: c = pick(0x10000, 0x10FFFF); break;
    }
    append_utf8(out, c);
  };
  std::size_t invalid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const unsigned count = pick(0, 40);
    for (unsigned i = 0; i < count; ++i) character(text);
    ASSERT_TRUE(is_valid_utf8(text));
    if (text.empty()) continue;
    std::string changed = text;
    const std::size_t at = pick(0, static_cast<unsigned>(text.size() - 1));
    switch (pick(0, 2)) {
      case 0: changed[at] = static_cast<char>(pick(0x80, 0xFF)); break;
      case 1: changed.resize(at); break;
      default: changed.insert(at, 1, changed[at]); break;
    }
    const bool expected = valid_by_characters(changed);
    invalid += expected ? 0 : 1;
    ASSERT_EQ(is_valid_utf8(changed), expected) << testing::PrintToString(changed);
    // Bytes that may be read past the end are not judged, whatever they
    // are: a continuation that would complete a cut character, or a byte
    // that is never UTF-8.
    for (const char after : {'\x80', '\xFF', '"'}) {
      std::string longer = changed + std::string(40, after);
      ASSERT_EQ(is_valid_utf8(std::string_view(longer).substr(0, changed.size()), longer.data() + longer.size()),
                expected)
          << testing::PrintToString(changed) << " before " << static_cast<int>(after);
    }
  }
  EXPECT_GT(invalid, 1000u);
}

#if defined(__SSE2__)
// The block classification and the byte one, which the portable build and
// the ends of runs use, see every byte alike.
TEST(Utf8, BlocksAndSingleBytesAreClassifiedAlike) {
  auto same = [](const Utf8Classes& a, const Utf8Classes& b) {
    return a.high == b.high && a.cont == b.cont && a.from_c2 == b.from_c2 && a.from_e0 == b.from_e0 &&
           a.from_f0 == b.from_f0 && a.from_f5 == b.from_f5 && a.below_90 == b.below_90 && a.below_a0 == b.below_a0 &&
           a.e0 == b.e0 && a.ed == b.ed && a.f0 == b.f0 && a.f4 == b.f4;
  };
  char block[16];
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned at = 0; at < 16; ++at) {
      for (unsigned i = 0; i < 16; ++i) block[i] = static_cast<char>(i == at ? byte : (byte + 37 * i) & 0xFF);
      ASSERT_TRUE(same(classify_block(block, true), classify_bytes(block, 16))) << byte << " at " << at;
    }
  }
}
#endif

}  // namespace FLORN_UNIT
}  // namespace florn::json::internal
