#pragma once
// The small value makers every read-back writer uses: texts, numbers of
// single precision (null when not finite), flags and decimal texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/json/value.hpp"

namespace florn::mcp::readback::internal {

inline json::Value text(std::string_view value) { return json::Value::string(std::string(value)); }
inline json::Value number(float value) { return json::Value::from_f32(value); }
inline json::Value flag(bool value) { return json::Value::boolean(value); }
// Counts and revisions that may exceed what a client's numbers hold.
inline json::Value decimal(std::uint64_t value) { return text(fmt::format("{}", value)); }
inline json::Value optional_text(const std::optional<std::string>& value) {
  return value ? text(*value) : json::Value::null();
}

}  // namespace florn::mcp::readback::internal
