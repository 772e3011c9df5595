/*
 * Walks a text from front to back, decoding one UTF-8 sequence at a time, and builds a
 * double-quoted copy in which hard-to-read characters are escaped. Both public functions run the
 * same loop and differ only in the flag that picks the escape for an undecodable byte. Character
 * classes come from ICU, so what counts as unassigned depends on the Unicode data of the linked
 * ICU.
 */
#include "base/text/quoted.hpp"

#include <unicode/uchar.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/format.hpp"

namespace florn::base {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// One well-formed UTF-8 sequence at the start of `bytes`, or nothing (overlong
// forms, surrogates and values above U+10FFFF are not well formed).
std::optional<Decoded> decode_one(std::string_view bytes) {
  // Reads the lead byte without a size check, so `bytes` must not be empty; the loop in `quoted`
  // guarantees that.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone does not rule out overlong or too large values. E0 80 80 decodes to 0,
  // below its minimum 0x800, and F4 90 80 80 decodes to 0x110000; both are refused here.
  if (value < minimum || value > 0x10FFFF) return std::nullopt;
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return Decoded{value, length};
}

bool is_printable(char32_t c) {
  // U+0020 is itself a space separator, so it has to be accepted before the category switch
  // refuses that class.
  if (c == U' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return false;
    default: return true;
  }
}

bool needs_escape(char32_t c) {
  // An extender would join the character before it, even the opening quote, and so be hard to see
  // in a message.
  return !is_printable(c) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

void append_escaped(std::string& out, char32_t c) {
  fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(c));
}

// Both quoted forms; they differ only in how a byte outside well-formed
// UTF-8 is shown.
enum class BadByte { Replacement, Hex };

std::string quoted(std::string_view text, BadByte bad_byte) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  while (!text.empty()) {
    const std::optional<Decoded> decoded = decode_one(text);
    if (!decoded) {
      if (bad_byte == BadByte::Hex) {
        fmt::format_to(std::back_inserter(out), "\\x{:02X}", static_cast<std::uint8_t>(text.front()));
      } else {
        append_escaped(out, U'\uFFFD');
      }
      // Dropping a single byte gives the rest a fresh start: E2 82 followed by "z" yields two
      // escapes and then a plain z.
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = decoded->code_point;
    const std::string_view bytes = text.substr(0, decoded->length);
    text.remove_prefix(decoded->length);
    switch (c) {
      case U'"': out.append("\\\""); continue;
      case U'\\': out.append("\\\\"); continue;
      case U'\n': out.append("\\n"); continue;
      case U'\r': out.append("\\r"); continue;
      case U'\t': out.append("\\t"); continue;
      case U'\0': out.append("\\0"); continue;
      default: break;
    }
    if (needs_escape(c)) {
      append_escaped(out, c);
      continue;
    }
    out.append(bytes);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string quoted_debug(std::string_view text) { return quoted(text, BadByte::Replacement); }

std::string quoted_path(std::string_view path) { return quoted(path, BadByte::Hex); }

}  // namespace florn::base
