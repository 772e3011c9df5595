#include "protocol/wire/escape.hpp"

#include <array>
#include <optional>

namespace florn::protocol {
namespace {

// One layer's table: which character becomes which letter after a backslash.
struct EscapePair {
  char raw;
  char letter;
};

template <std::size_t N>
std::string escape_with(std::string_view text, const std::array<EscapePair, N>& table) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
      continue;
    }
    bool escaped = false;
    for (const auto& pair : table) {
      if (c != pair.raw) continue;
      out += '\\';
      out += pair.letter;
      escaped = true;
      break;
    }
    if (!escaped) out += c;
  }
  return out;
}

template <std::size_t N>
std::optional<char> raw_for(char letter, const std::array<EscapePair, N>& table) {
  if (letter == '\\') return '\\';
  for (const auto& pair : table) {
    if (letter == pair.letter) return pair.raw;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string unescape_with(std::string_view text, const std::array<EscapePair, N>& table) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[++i];
    if (const auto raw = raw_for(next, table)) {
      out += *raw;
      continue;
    }
    // An unknown pair is kept whole; its second character starts nothing.
    out += '\\';
    out += next;
  }
  return out;
}

constexpr std::array<EscapePair, 2> kLineTable{{{'\n', 'n'}, {'\r', 'r'}}};
constexpr std::array<EscapePair, 3> kFieldTable{{{'\x1f', 'u'}, {'\x1e', 'v'}, {'\x1d', 'g'}}};

}  // namespace

std::string escape_line(std::string_view text) { return escape_with(text, kLineTable); }
std::string unescape_line(std::string_view text) { return unescape_with(text, kLineTable); }
std::string escape_field(std::string_view text) { return escape_with(text, kFieldTable); }
std::string unescape_field(std::string_view text) { return unescape_with(text, kFieldTable); }

}  // namespace florn::protocol
