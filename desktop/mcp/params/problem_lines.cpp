/*
 * Builds the dotted paths and enum lists used in problem texts. The push functions extend a buffer
 * in place and return its earlier length, so a caller can resize back after each member; the path
 * functions copy first and then push.
 */
#include "mcp/params/problem_lines.hpp"

#include <charconv>

#include "base/json/writer.hpp"

namespace florn::mcp::params {

std::string member_path(std::string_view path, std::string_view name) {
  std::string out(path);
  push_member(out, name);
  return out;
}

std::string element_path(std::string_view path, std::size_t index) {
  std::string out(path);
  push_element(out, index);
  return out;
}

// The result views the caller's characters or a literal, so it must not outlive `path`.
std::string_view display_path(std::string_view path) { return path.empty() ? "(root)" : path; }

std::size_t push_member(std::string& path, std::string_view name) {
  const std::size_t length = path.size();
  if (!path.empty()) path += '.';
  path += name;
  return length;
}

std::size_t push_element(std::string& path, std::size_t index) {
  const std::size_t length = path.size();
  // The largest 64-bit index has 20 digits, so the conversion always fits.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  path += '.';
  path.append(digits, end);
  return length;
}

std::string enum_values_text(const json::Value::Array& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += '|';
    text += json::to_text(values[i]);
  }
  return text;
}

}  // namespace florn::mcp::params
