/*
 * Checks the quoting functions against tables of named inputs and exact expected outputs. The
 * first two tests cover the debug form, for well-formed and then for broken UTF-8, and the third
 * covers the path form. Each test loops over its own table with the same case type, so a new case
 * needs only a new row.
 */
#include "base/text/quoted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace florn::base {
namespace FLORN_UNIT {

// The views point at string literals, which live for the whole program, so a row owns nothing.
struct QuotedCase {
  const char* name;
  std::string_view text;
  std::string_view quoted;
};

TEST(QuotedDebug, EscapesWhatCannotBeReadAsIs) {
  using namespace std::string_view_literals;
  const QuotedCase cases[] = {
      {"empty", "", R"("")"},
      {"plain ASCII", "Frame 1", R"("Frame 1")"},
      {"quote and backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"single quote kept", "it's", R"("it's")"},
      {"named escapes", "a\nb\rc\td", R"("a\nb\rc\td")"},
      {"nul", "a\0b"sv, R"("a\0b")"},
      {"other ASCII controls", "\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"next line U+0085", "a\u0085b", R"("a\u{85}b")"},
      {"no-break space U+00A0", "a\u00a0b", R"("a\u{a0}b")"},
      {"zero width space U+200B", "a\u200bb", R"("a\u{200b}b")"},
      {"line separator U+2028", "a\u2028b", R"("a\u{2028}b")"},
      {"byte order mark", "\ufeffx", R"("\u{feff}x")"},
      {"private use", "\ue000", R"("\u{e000}")"},
      {"unassigned", "\U000e0080", R"("\u{e0080}")"},
      {"combining acute U+0301", "e\u0301", R"("e\u{301}")"},
      {"ZWNJ is an extender", "a\u200cb", R"("a\u{200c}b")"},
      {"precomposed letter kept", "caf\u00e9", "\"caf\u00e9\""},
      {"emoji kept", "hi \U0001f600", "\"hi \U0001f600\""},
      {"CJK kept", "\u65e5\u672c", "\"\u65e5\u672c\""},
      {"replacement character kept", "\ufffd", "\"\ufffd\""},
  };
  for (const QuotedCase& c : cases) {
    // Adds the case name to a failure message, which would otherwise show only the shared
    // comparison line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quoted_debug(c.text), c.quoted);
  }
}

TEST(QuotedDebug, EscapesEachByteOfBrokenUtf8) {
  using namespace std::string_view_literals;
  // One escape is expected per broken byte, not per broken sequence: the three bytes of an encoded
  // surrogate give three. The letter after a \x escape is z because a hex escape takes in every
  // hex digit that follows, so an a to f there would change the byte.
  const QuotedCase cases[] = {
      {"lone continuation", "a\x80z", R"("a\u{fffd}z")"},
      {"invalid lead", "\xff", R"("\u{fffd}")"},
      {"truncated at end", "a\xe2\x82", R"("a\u{fffd}\u{fffd}")"},
      {"truncated before ASCII", "\xe2\x82z", R"("\u{fffd}\u{fffd}z")"},
      {"overlong slash", "\xc0\xaf", R"("\u{fffd}\u{fffd}")"},
      {"overlong three bytes", "\xe0\x80\x80", R"("\u{fffd}\u{fffd}\u{fffd}")"},
      {"encoded surrogate", "\xed\xa0\x80", R"("\u{fffd}\u{fffd}\u{fffd}")"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\u{fffd}\u{fffd}\u{fffd}\u{fffd}")"},
      {"valid after invalid", "\xff\u00e9", "\"\\u{fffd}\u00e9\""},
  };
  for (const QuotedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quoted_debug(c.text), c.quoted);
  }
}

TEST(QuotedPath, ShowsEachByteOfBrokenUtf8AsHex) {
  using namespace std::string_view_literals;
  const QuotedCase cases[] = {
      {"quote inside", "/tmp/a\"b.florn", R"("/tmp/a\"b.florn")"},
      {"backslash", "a\\b", R"("a\\b")"},
      {"controls", "a\x01\n\t\0z"sv, R"("a\u{1}\n\t\0z")"},
      {"invalid lead", "\xff", R"("\xFF")"},
      {"truncated at end", "a\xe2\x82", R"("a\xE2\x82")"},
      {"valid after invalid", "\xff\u00e9", "\"\\xFF\u00e9\""},
  };
  for (const QuotedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quoted_path(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace florn::base
