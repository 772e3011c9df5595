#pragma once
// Entry points: run one reader over a whole input. A value tree or buffered
// content gives faults without a position; JSON text gives each fault the
// position where it was met and must hold nothing but white space after the
// value. A fault that arises only after the text was read (in the members
// of a union that is the whole text) has no position.

#include <cstddef>
#include <string_view>

#include "base/json/readers.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/text_source.hpp"
#include "base/json/tree_source.hpp"

namespace florn::json {

template <Reader R>
Read<ReadValue<R>> decode(const Value& value, const R& reader, NullWord null_word = NullWord::UnitValue) {
  TreeSource source(value, null_word);
  return reader(source);
}

template <Reader R>
Read<ReadValue<R>> decode(const Buffered& content, const R& reader, NullWord null_word = NullWord::UnitValue) {
  TreeSource source(content, null_word);
  return reader(source);
}

template <Reader R>
Read<ReadValue<R>> decode_text(std::string_view text, const R& reader,
                               std::size_t max_depth = TextReader::kDocumentDepth) {
  TextReader text_reader(text, max_depth);
  TextSource source(text_reader);
  auto value = reader(source);
  if (!value) return value;
  if (auto done = text_reader.finish(); !done) return std::unexpected(std::move(done).error());
  return value;
}

}  // namespace florn::json
