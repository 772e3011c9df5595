#pragma once
// Test helper: runs one reader over the same JSON text given as a value
// tree, as buffered content and as text, and reports each outcome as the
// error message or "ok".

#include <string>
#include <string_view>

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

}  // namespace florn::json::internal
