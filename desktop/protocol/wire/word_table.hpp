#pragma once
// The protocol's own word sets: the n-th word of a table names the n-th
// member of an enumeration, so one table serves reader and writer.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace florn::protocol {

// The member whose word equals `word` byte for byte; none otherwise.
template <typename E, std::size_t N>
std::optional<E> word_from_table(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view word_in_table(const std::array<std::string_view, N>& words, E value) {
  return words.at(static_cast<std::size_t>(value));
}

}  // namespace florn::protocol
