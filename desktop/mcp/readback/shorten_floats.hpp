#pragma once
// `shorten_floats`: the pass every successful tool result goes through, so
// values the editor holds in single precision read as short decimals (0.1,
// not 0.10000000149011612; 100 as the integer 100).

#include "base/json/value.hpp"

namespace florn::mcp::readback {

// Every double, at any depth, becomes the JSON reading of the shortest
// positional text of its f32 value: integral values become integers
// ("-0" stays a negative-zero double). A double beyond the f32 range is kept
// as it is. Integers, strings, booleans and null are untouched.
void shorten_floats(json::Value& value);

}  // namespace florn::mcp::readback
