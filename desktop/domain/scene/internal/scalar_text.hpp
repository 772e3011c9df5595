#pragma once
// Reading UTF-8 text as Unicode scalar values, for the character limits and
// character rules of the scene's texts. Texts reach the model as valid UTF-8;
// a malformed byte counts as one character of its own (U+FFFD).

#include <cstddef>
#include <string_view>

namespace florn::domain::internal {

// Calls `visit(char32_t)` for each scalar value in order; stops early and
// answers false when `visit` does.
template <typename Visit>
bool for_each_scalar(std::string_view text, Visit visit);

// The number of scalar values.
std::size_t scalar_count(std::string_view text);

// The next scalar value at `text[at]` and its length in bytes (at least 1).
struct DecodedScalar {
  char32_t value;
  std::size_t length;
};
DecodedScalar decode_scalar(std::string_view text, std::size_t at);

template <typename Visit>
bool for_each_scalar(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const DecodedScalar scalar = decode_scalar(text, at);
    if (!visit(scalar.value)) return false;
    at += scalar.length;
  }
  return true;
}

}  // namespace florn::domain::internal
