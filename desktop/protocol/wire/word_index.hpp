#pragma once
// `WordIndex`: a fixed set of words, each with a number, looked up by the
// text of a field. Open addressing over a power-of-two table with a byte
// hash, so a lookup costs a hash of the field and one or two comparisons:
// verbs are looked up once for every line read.

#include <cstddef>
#include <cstdint>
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

  // FNV-1a, folded with the length so short words sharing a prefix spread.
  static std::size_t hash(std::string_view word) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ word.size();
    for (const char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace florn::protocol
