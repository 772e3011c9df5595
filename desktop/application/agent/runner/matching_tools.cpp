/*
 * Filters a descriptor list by substring search, lower-casing names and descriptions through ICU
 * on the way. `matching_tools` takes the query as already lowered, so the caller must have passed
 * it through `lower_case_text` first. That function goes from UTF-8 to UTF-16 and back, because
 * `u_strToLower` works on UTF-16.
 */
#include "application/agent/runner/matching_tools.hpp"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

namespace florn::application::agent::runner {

namespace {

bool contains_lowered(std::string_view text, std::string_view query) {
  return lower_case_text(text).find(query) != std::string::npos;
}

}  // namespace

std::string lower_case_text(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t utf16_length = 0;
  u_strFromUTF8(nullptr, 0, &utf16_length, text.data(), static_cast<int32_t>(text.size()), &status);
  // Without a buffer ICU only measures and reports U_BUFFER_OVERFLOW_ERROR, so that status is the
  // normal one here. Another failure, such as invalid UTF-8, gives the input back unchanged.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(text);
  std::vector<UChar> utf16(static_cast<std::size_t>(utf16_length));
  // ICU functions return at once when the status already holds a failure, so the overflow of each
  // measuring call must be cleared before the next call.
  status = U_ZERO_ERROR;
  u_strFromUTF8(utf16.data(), utf16_length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string(text);

  // The root locale "" gives the language-independent mapping.
  status = U_ZERO_ERROR;
  // Measured anew because lowering can change the length: "İ" is one UTF-16 unit and becomes two,
  // i and U+0307.
  const int32_t lower_length = u_strToLower(nullptr, 0, utf16.data(), utf16_length, "", &status);
  std::vector<UChar> lower(static_cast<std::size_t>(lower_length));
  status = U_ZERO_ERROR;
  u_strToLower(lower.data(), lower_length, utf16.data(), utf16_length, "", &status);
  if (U_FAILURE(status)) return std::string(text);

  status = U_ZERO_ERROR;
  int32_t utf8_length = 0;
  u_strToUTF8(nullptr, 0, &utf8_length, lower.data(), lower_length, &status);
  std::string out(static_cast<std::size_t>(utf8_length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), utf8_length, nullptr, lower.data(), lower_length, &status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

std::vector<ToolDescriptor> matching_tools(std::span<const ToolDescriptor> tools, std::string_view query) {
  std::vector<ToolDescriptor> matches;
  for (const ToolDescriptor& tool : tools) {
    if (tool.core) continue;
    // The description is lowered only when the name did not match.
    if (contains_lowered(tool.name, query) || contains_lowered(tool.description, query)) matches.push_back(tool);
  }
  return matches;
}

}  // namespace florn::application::agent::runner
