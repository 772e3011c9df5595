#pragma once
// Test helper: runs one reader over the same JSON text given as a value
// tree, as buffered content and as text, and reports each outcome as the
// error message or "ok"; `expect_outcomes` checks a table row against them.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"

namespace florn::json::internal {

struct ThreeOutcomes {
  std::string tree;
  std::string buffered;
  std::string text;
};

template <typename R>
ThreeOutcomes read_three_ways(std::string_view text, const R& reader, NullWord null_word = NullWord::UnitValue) {
  ThreeOutcomes out;
  auto outcome = [](const auto& result) { return result ? std::string("ok") : result.error().message(); };
  auto tree = parse(text);
  out.tree = tree ? outcome(decode(*tree, reader, null_word)) : "unparsable: " + tree.error().message();
  auto content = parse_buffered(text);
  out.buffered = content ? outcome(decode(*content, reader, null_word)) : "unparsable: " + content.error().message();
  out.text = outcome(decode_text(text, reader));
  return out;
}

// One table row: the input text and the outcome expected from each form.
struct Case {
  std::string input;
  std::string tree;
  std::string buffered;
  std::string text;
};

template <typename R>
void expect_outcomes(const Case& c, const R& reader) {
  SCOPED_TRACE(c.input);
  const ThreeOutcomes outcomes = read_three_ways(c.input, reader);
  EXPECT_EQ(outcomes.tree, c.tree);
  EXPECT_EQ(outcomes.buffered, c.buffered);
  EXPECT_EQ(outcomes.text, c.text);
}

}  // namespace florn::json::internal
