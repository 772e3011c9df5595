#pragma once
// `shorten_floats`: the pass every successful tool result goes through, so
// values the editor holds in single precision read as short decimals (0.1,
// not 0.10000000149011612; 100 as the integer 100).

#include <string>

#include "base/json/value.hpp"

namespace florn::mcp::readback {

// Every double, at any depth, becomes the JSON reading of the shortest
// positional text of its f32 value: integral values become integers
// ("-0" stays a negative-zero double). A double beyond the f32 range is kept
// as it is. Integers, strings, booleans and null are untouched.
void shorten_floats(json::Value& value);

// Appends what a double becomes once shortened and written by the JSON
// writer, for writers that write text without a value: the same bytes
// `shorten_floats` and `json::to_text` give it. Not finite: "null".
void append_shortened(std::string& out, double value);

}  // namespace florn::mcp::readback
