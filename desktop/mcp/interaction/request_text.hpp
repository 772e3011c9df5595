#pragma once
// What the interaction tools' call path writes into editor request lines:
// numbers (`number`), the four modifier flags (`modifiers`), the keys of a
// typed text (`keys`), the prototype runtime token, and the whole plan of
// one call (`plan_call`): its request line or key lines and how its answer
// is made. Fields are written as they stand; the link escapes the line.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::interaction {

// Any JSON number as a double.
double number_value(const json::Value& number);

// A number's text in a request line: "0" for either zero, the exponent form
// below 1e-6 in magnitude ("1e-7", "2.5e-7"), else shortest positional digits
// without ".0" ("100", "0.000001", "0.30000000000000004"). `number` must be
// a JSON number.
std::string number(const json::Value& number);

// "c␟s␟a␟k" for command, shift, alt and control: "1" where the flag is the
// JSON true, "0" otherwise (also when `modifiers` is null or not an object).
std::string modifiers(const json::Value& modifiers);

// The Unicode scalar values of `text`, each as its own text, in order: a
// character outside the Basic Multilingual Plane is one key, a combining
// sequence several. `text` is valid UTF-8.
std::vector<std::string> keys(std::string_view text);

// "{prototypeSession}␟{prototypeRevision}"; nothing unless both are strings.
std::optional<std::string> runtime_token(const json::Value& arguments);

// "validated interaction request": a line built from checked arguments that
// the protocol's decoder refuses, or arguments not of the decoded record's
// shape. Never sent.
inline constexpr std::string_view kBrokenRequest = "validated interaction request";
// "Expected an acknowledgement from the editor".
inline constexpr std::string_view kExpectedAcknowledgement = "Expected an acknowledgement from the editor";

enum class AnswerKind {
  // The editor acknowledges; the answer is {"message", "version"}.
  Message,
  // The answer follows the kind of the editor's reply.
  ByReply,
};

struct CallPlan {
  // One request line, or for press_key and type_text every key event in
  // order, each to be awaited before the next.
  std::vector<std::string> lines;
  bool key_sequence = false;
  // A person's input (keys, click, pointer, scroll), whose lines are sent
  // again once when refused for a stale version.
  bool input = false;
  AnswerKind answer = AnswerKind::ByReply;
  // The message of a Message answer.
  std::string message;
};

// Fills the two defaults the editor needs ("action" "tap" for press_key,
// "phase" "begin" for trigger_prototype) into `arguments`, then writes the
// call's lines. Single lines are checked with the protocol's own decoder;
// key lines are left to the caller (one the decoder refuses travels raw).
// Fails with kBrokenRequest for a tool outside the nineteen, arguments of
// another shape, an empty key list or a line the decoder refuses.
[[nodiscard]] std::expected<CallPlan, std::string> plan_call(std::string_view tool, json::Value& arguments);

}  // namespace florn::mcp::interaction
