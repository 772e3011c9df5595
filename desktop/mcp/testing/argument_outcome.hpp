#pragma once
// Test helper: the outcome of decoding an argument text as T, as one text
// a case table can hold: "ok" ("V2" for a union, naming the alternative
// that took it), or the refusal's message.

#include <string>
#include <string_view>

#include "mcp/params/argument_readers.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::testing {

template <typename T>
std::string outcome_of(const json::Read<T>& decoded) {
  if (!decoded) return decoded.error().message();
  if constexpr (requires { decoded->index(); }) {
    return "V" + std::to_string(decoded->index());
  } else {
    return "ok";
  }
}

// `text` parsed, then decoded as T from the value tree.
template <typename T>
std::string argument_outcome(std::string_view text) {
  return outcome_of(params::decode_argument(json_of(text), params::reader_for<T>()));
}

// The same text decoded as T from buffered content read by reference (as
// an untagged union's alternatives read it).
template <typename T>
std::string buffered_outcome(std::string_view text) {
  const json::Value value = json_of(text);
  json::TreeSource source = json::TreeSource::by_reference(value, json::NullWord::Arguments);
  return outcome_of(params::reader_for<T>()(source));
}

}  // namespace florn::mcp::testing
