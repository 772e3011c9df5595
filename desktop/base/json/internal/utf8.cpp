#include "base/json/internal/utf8.hpp"

#include <cstdint>
#include <cstring>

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

bool is_valid_utf8(std::string_view bytes) {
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

}  // namespace florn::json::internal
