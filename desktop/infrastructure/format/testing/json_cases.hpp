#pragma once
// Test helpers of the format's tests: JSON text to a value or buffered
// content, a reader's outcome as "ok" or its message, and compact text.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"

namespace florn::infrastructure::format::testing {

// Where a record stands: straight in the document value, or inside a
// tagged record (buffered content, copied from the value tree as the
// document readers copy it, so members come in byte order).
enum class Context { Tree, Buffered };

inline json::Value value_of(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text << ": " << value.error().message();
  return value ? std::move(*value) : json::Value();
}

template <typename R>
auto read_from(std::string_view text, const R& reader, Context context) {
  if (context == Context::Tree) return json::decode(value_of(text), reader);
  return json::decode(json::Buffered(value_of(text)), reader);
}

template <typename R>
std::string outcome(std::string_view text, const R& reader, Context context) {
  auto read = read_from(text, reader, context);
  return read ? std::string("ok") : read.error().message();
}

inline std::string compact(const json::Value& value) { return json::to_text(value); }

}  // namespace florn::infrastructure::format::testing
