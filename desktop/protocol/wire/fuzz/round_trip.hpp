#pragma once
// What every protocol fuzz target checks: whatever reads is written back,
// and that text must read again and write the same text. A broken round
// trip aborts, which the fuzz driver reports with the input.

#include <cstdlib>
#include <string>
#include <string_view>

namespace florn::protocol::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// decode(text) gives a value; encode(value) must decode to a value that
// encodes to the same text.
template <typename Decode, typename Encode>
void check_text_form(std::string_view input, Decode decode, Encode encode) {
  const auto value = decode(input);
  if (!value) return;
  const std::string written = encode(*value);
  const auto again = decode(written);
  require(again.has_value());
  require(encode(*again) == written);
}

}  // namespace florn::protocol::fuzz
