#pragma once
// Test helper: the outcome of decoding an argument text as T, as one text
// a case table can hold: "ok" ("V2" for a union, naming the alternative
// that took it), or the refusal's message.

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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

// One row of a case table: an argument text and its outcome.
struct ArgumentCase {
  const char* input;
  const char* outcome;
};

// Each row decoded as T from its value tree.
template <typename T>
void expect_outcomes(std::initializer_list<ArgumentCase> cases) {
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(argument_outcome<T>(c.input), c.outcome);
  }
}

}  // namespace florn::mcp::testing
