#include "protocol/wire/escape.hpp"

#include <array>
#include <string>
#include <string_view>

namespace florn::protocol {
namespace {

// One layer's table: which character becomes which letter after a backslash.
struct EscapePair {
  char raw;
  char letter;
};

// The letter each character is written as after a backslash, or 0 for a
// character written as itself; the backslash stands for itself.
template <std::size_t N>
constexpr std::array<char, 256> letters_of(const std::array<EscapePair, N>& table) {
  std::array<char, 256> letters{};
  letters[static_cast<unsigned char>('\\')] = '\\';
  for (const auto& pair : table) letters[static_cast<unsigned char>(pair.raw)] = pair.letter;
  return letters;
}

// The character each letter after a backslash stands for, or 0 for a letter
// that stands for nothing.
template <std::size_t N>
constexpr std::array<char, 256> raws_of(const std::array<EscapePair, N>& table) {
  std::array<char, 256> raws{};
  raws[static_cast<unsigned char>('\\')] = '\\';
  for (const auto& pair : table) raws[static_cast<unsigned char>(pair.letter)] = pair.raw;
  return raws;
}

// Runs of characters that stay as they are go over whole.
std::string escape_with(std::string_view text, const std::array<char, 256>& letters) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() + 16);
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char letter = letters[static_cast<unsigned char>(text[i])];
    if (letter == 0) continue;
    out.append(text.substr(run, i - run));
    out += '\\';
    out += letter;
    run = i + 1;
  }
  out.append(text.substr(run));
  return out;
}

std::string unescape_with(std::string_view text, const std::array<char, 256>& raws) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size());
  std::size_t run = 0;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('\\', run)) {
    out.append(text.substr(run, at - run));
    const char next = text[at + 1];
    // An unknown pair is kept whole; its second character starts nothing.
    if (const char raw = raws[static_cast<unsigned char>(next)]; raw != 0) {
      out += raw;
    } else {
      out += '\\';
      out += next;
    }
    run = at + 2;
  }
  out.append(text.substr(run));
  return out;
}

constexpr std::array<EscapePair, 2> kLineTable{{{'\n', 'n'}, {'\r', 'r'}}};
constexpr std::array<EscapePair, 3> kFieldTable{{{'\x1f', 'u'}, {'\x1e', 'v'}, {'\x1d', 'g'}}};
constexpr std::array<char, 256> kLineLetters = letters_of(kLineTable);
constexpr std::array<char, 256> kLineRaws = raws_of(kLineTable);
constexpr std::array<char, 256> kFieldLetters = letters_of(kFieldTable);
constexpr std::array<char, 256> kFieldRaws = raws_of(kFieldTable);

}  // namespace

std::string escape_line(std::string_view text) { return escape_with(text, kLineLetters); }
std::string unescape_line(std::string_view text) { return unescape_with(text, kLineRaws); }
std::string escape_field(std::string_view text) { return escape_with(text, kFieldLetters); }
std::string unescape_field(std::string_view text) { return unescape_with(text, kFieldRaws); }

}  // namespace florn::protocol
