#pragma once
// `WordIndex`: a fixed set of words, each with a number, looked up by the
// text of a field. Open addressing over a power-of-two table with a short
// hash of the word's ends, so a lookup costs a hash of the field and one or
// two comparisons: verbs are looked up once for every line read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace florn::protocol {

class WordIndex {
 public:
  // The words with their numbers; a word given twice keeps its first number.
  explicit WordIndex(const std::vector<std::pair<std::string_view, std::size_t>>& words) {
    std::size_t size = 16;
    while (size < 4 * words.size()) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (const auto& [word, number] : words) {
      std::size_t at = hash(word) & mask_;
      while (slots_[at].used && slots_[at].word != word) at = (at + 1) & mask_;
      if (!slots_[at].used) slots_[at] = Slot{word, number, true};
    }
  }

  // The number of `word`, or none when it is not in the set.
  std::optional<std::size_t> find(std::string_view word) const {
    for (std::size_t at = hash(word) & mask_; slots_[at].used; at = (at + 1) & mask_) {
      if (slots_[at].word == word) return slots_[at].number;
    }
    return std::nullopt;
  }
  bool contains(std::string_view word) const { return find(word).has_value(); }

 private:
  struct Slot {
    std::string_view word;
    std::size_t number = 0;
    bool used = false;
  };

  // The length with the first and last (up to) eight bytes, mixed by two
  // multiplications: a few cycles whatever the word's length, where a
  // byte-at-a-time hash would chain one multiplication per byte. Words that
  // share both ends and the length only probe a slot further.
  static std::size_t hash(std::string_view word) {
    const std::size_t size = word.size();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 8) {
      std::memcpy(&head, word.data(), 8);
      std::memcpy(&tail, word.data() + size - 8, 8);
    } else if (size >= 4) {
      std::uint32_t a = 0;
      std::uint32_t b = 0;
      std::memcpy(&a, word.data(), 4);
      std::memcpy(&b, word.data() + size - 4, 4);
      head = a;
      tail = b;
    } else {
      for (const char c : word) head = (head << 8) | static_cast<unsigned char>(c);
    }
    std::uint64_t h = (head ^ (static_cast<std::uint64_t>(size) << 56)) * 0x9E3779B97F4A7C15ULL;
    h ^= (tail + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace florn::protocol
