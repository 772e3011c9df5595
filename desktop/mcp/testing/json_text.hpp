#pragma once
// Test helpers: JSON values from text and back, so that cases read as the
// texts they are about.

#include <string>
#include <string_view>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"

namespace florn::mcp::testing {

// The value of a text the test knows to be well-formed.
inline json::Value json_of(std::string_view text) {
  auto value = json::parse(text);
  if (!value) throw std::invalid_argument(value.error().message());
  return std::move(*value);
}

inline std::string text_of(const json::Value& value) { return json::to_text(value); }

}  // namespace florn::mcp::testing
