/*
 * Turns handle text into UUIDs with one fixed refusal per kind of handle, and decides whether a
 * text is blank. The blank test decodes UTF-8 one scalar at a time and stops at the first that is
 * malformed or not white space.
 */
#include "mcp/lib/tool_handles.hpp"

#include <cstdint>
#include <utility>

namespace florn::mcp {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The scalar at the front of `text` and its length; 0 for a byte that does
// not start a well-formed sequence.
std::pair<char32_t, std::size_t> next_scalar(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // The text must not be empty; is_blank_text checks that before each call.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size()) return {0, 0};
  // Keeps the payload bits of the lead byte. For C2 85 the mask is 1F, leaving 2, and the loop
  // makes 2 * 64 + 5 = 0x85.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {c, length};
}

}  // namespace

std::string invalid_handle_message(HandleKind kind) {
  switch (kind) {
    case HandleKind::Node:
      return "Invalid node handle.";
    case HandleKind::Scene:
      return "Invalid scene handle.";
    case HandleKind::Comment:
      return "Invalid comment handle.";
  }
  // A new HandleKind needs its own case above, since reaching this is undefined behaviour.
  std::unreachable();
}

std::expected<base::Uuid, std::string> parse_handle(std::string_view text, HandleKind kind) {
  auto parsed = base::Uuid::parse(text);
  if (!parsed) return std::unexpected(invalid_handle_message(kind));
  return *parsed;
}

bool is_blank_text(std::string_view text) {
  while (!text.empty()) {
    const auto [c, length] = next_scalar(text);
    // Length 0 has to end the loop here, as removing nothing would repeat it forever.
    if (length == 0 || !is_white_space(c)) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace florn::mcp
