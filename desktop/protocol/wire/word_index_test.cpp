#include "protocol/wire/word_index.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

// The hash looks only at a word's length and its ends: words that agree on
// all three, words of every short length, prefixes of one another and the
// empty word must still each find their own number and nothing else.
TEST(WordIndex, FindsEveryWordByItsWholeTextAndNothingElse) {
  const std::vector<std::string> words{
      "",          "a",          "ab",         "abc",        "abcd",       "abcde",
      "abcdefg",   "abcdefgh",   "abcdefghi",  "abcdefgh1stuvwxyz", "abcdefgh2stuvwxyz",
      "abcdefgh3stuvwxyz",       "select",     "selectadd",  "selectnone", "selection",
      "selectioninteraction",    "selectioninteractionadd",  "selectioninteractionremove",
  };
  std::vector<std::pair<std::string_view, std::size_t>> numbered;
  for (const auto& word : words) numbered.emplace_back(word, numbered.size());
  const WordIndex index(numbered);
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(index.find(words[i]), i) << words[i];
  for (const std::string_view absent :
       {"b", "abce", "abcdefgh4stuvwxyz", "abcdefgh1stuvwxy", "Select", "selectio", "selectioninteractionad"}) {
    EXPECT_FALSE(index.contains(absent)) << absent;
  }
}

TEST(WordIndex, AWordGivenTwiceKeepsItsFirstNumber) {
  const WordIndex index({{"nodes", 1}, {"path", 2}, {"nodes", 7}});
  EXPECT_EQ(index.find("nodes"), 1u);
  EXPECT_EQ(index.find("path"), 2u);
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
