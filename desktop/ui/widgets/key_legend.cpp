/*
 * Copies text through character by character and replaces each run of modifier marks with key
 * words.
 */
#include "ui/widgets/key_legend.hpp"

#include <array>

#include "base/text/unicode.hpp"

namespace florn::ui {

namespace {

// The marks in the order their words are shown.
struct Mark {
  char32_t mark;
  std::string_view word;
};
// Array order is output order: "⇧⌘S" sets flags 0 and 2 and reads "Ctrl+Shift+S".
constexpr std::array<Mark, 4> kMarks = {{{U'\u2318', "Ctrl"}, {U'\u2325', "Alt"}, {U'\u21e7', "Shift"},
                                         {U'\u2303', "Super"}}};

int mark_index(char32_t c) {
  for (std::size_t i = 0; i < kMarks.size(); ++i) {
    if (kMarks[i].mark == c) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string platform_legend(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t at = 0;
  while (at < text.size()) {
    const base::DecodedChar c = base::decode_at(text, at);
    if (mark_index(c.value) < 0) {
      out.append(text.substr(at, c.length));
      at += c.length;
      continue;
    }
    // A run of marks: which are held, then the words in their own order.
    std::array<bool, kMarks.size()> held{};
    // Flags rather than a list, so a mark repeated within a run gives its word once.
    while (at < text.size()) {
      const base::DecodedChar next = base::decode_at(text, at);
      const int index = mark_index(next.value);
      if (index < 0) break;
      held[static_cast<std::size_t>(index)] = true;
      at += next.length;
    }
    bool first = true;
    for (std::size_t i = 0; i < kMarks.size(); ++i) {
      if (!held[i]) continue;
      if (!first) out += '+';
      out.append(kMarks[i].word);
      first = false;
    }
    // A space or the end of the text after the run adds no plus: "⌘ + drag" reads "Ctrl + drag",
    // while "⌘+" reads "Ctrl++" because the plus is itself the key.
    const bool key_follows = at < text.size() && text[at] != ' ';
    if (key_follows) out += '+';
  }
  return out;
}

}  // namespace florn::ui
