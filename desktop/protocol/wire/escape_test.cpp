/*
 * Runs the two escaping layers alone and stacked, then the field iterator and the float list. The
 * stacked cases follow a field's whole path: field escaping, joining with US, line escaping, then
 * the same steps undone in reverse. Undoing them in any other order would split at the wrong
 * places or strip one backslash too many.
 */
#include "protocol/wire/escape.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/wire/fields.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// Each byte value once, zero included, then six characters of backslash pairs, 262 in all.
std::string all_bytes() {
  std::string text;
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  // Backslash pairs and a final lone backslash stress both unescapers.
  return text + "\\\\u\\n\\";
}

TEST(Escaping, EveryLayerGivesAnyBytesBack) {
  // The literals are split because a hex escape runs on through hex digits: "\x1fb" would be one
  // escape, not US and "b".
  const std::string texts[] = {"", all_bytes(), "\\", "\\\\\\", "a\x1f" "b\x1e" "c\x1d", "\r\n\r\n"};
  for (const auto& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(unescape_line(escape_line(text)), text);
    EXPECT_EQ(unescape_field(escape_field(text)), text);
    EXPECT_EQ(unescape_field(unescape_line(escape_line(escape_field(text)))), text);
  }
}

TEST(Escaping, EachLayerTouchesOnlyItsOwnCharacters) {
  EXPECT_EQ(escape_line("a\nb\rc\\d\x1f\x1e\x1d"), "a\\nb\\rc\\\\d\x1f\x1e\x1d");
  EXPECT_EQ(escape_field("a\x1f" "b\x1e" "c\x1d" "d\\e\n\r"), "a\\ub\\vc\\gd\\\\e\n\r");
  EXPECT_EQ(escape_line(""), "");
  EXPECT_EQ(escape_field(""), "");
  EXPECT_EQ(unescape_line(""), "");
  EXPECT_EQ(unescape_field(""), "");
}

TEST(Escaping, UnknownPairsAndALoneFinalBackslashStay) {
  struct Case {
    std::string in, line, field;
  } cases[] = {
      {"\\u", "\\u", "\x1f"},
      {"\\x", "\\x", "\\x"},
      {"end\\", "end\\", "end\\"},
      {"\\n", "\n", "\\n"},
      {"\\v\\g\\r", "\\v\\g\r", "\x1e\x1d\\r"},
      // The second character of an unknown pair never starts an escape.
      {"\\x\\\\", "\\x\\", "\\x\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(unescape_line(c.in), c.line);
    EXPECT_EQ(unescape_field(c.in), c.field);
  }
}

TEST(Escaping, ABackslashFieldTravelsAsFourAndSeparatorsKeepTheLineWhole) {
  const std::string fields[] = {"\\", "a\x1f" "b", "\x1e", "\x1d\n"};
  std::string line;
  for (const auto& field : fields) {
    // The address test separates the fields even when the first one is empty and the line still
    // has no text.
    if (!line.empty() || &field != &fields[0]) line += kUnitSeparator;
    line += escape_field(field);
  }
  const std::string wire = escape_line(line);
  // The first field is one backslash: field escaping makes it two, line escaping four.
  EXPECT_EQ(wire.substr(0, 4), "\\\\\\\\");
  EXPECT_EQ(wire.find('\n'), std::string::npos);

  const std::string unescaped = unescape_line(wire);
  auto pieces = split_fields(unescaped, kUnitSeparator).remaining().value();
  // ASSERT rather than EXPECT, since the loop below indexes four pieces.
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(unescape_field(pieces[i]), fields[i]);
}

TEST(FieldIter, KeepsEmptyPiecesAndHandsOutTheRest) {
  auto empty = split_fields("", kUnitSeparator);
  EXPECT_EQ(empty.next(), "");
  // The empty text was one piece already handed out; none differs from another empty piece.
  EXPECT_EQ(empty.next(), std::nullopt);
  EXPECT_EQ(empty.remaining(), std::nullopt);

  auto fields = split_fields("a\x1f\x1f" "b\x1f", kUnitSeparator);
  EXPECT_EQ(fields.next(), "a");
  EXPECT_EQ(fields.rest(), "\x1f" "b\x1f");
  auto rest = collect_remaining_fields(fields);
  EXPECT_EQ(rest, (std::vector<std::string>{"", "b", ""}));
  EXPECT_TRUE(fields.done());

  auto counted = split_fields("1,2", ',');
  EXPECT_EQ(collect_next_fields(counted, 5), (std::vector<std::string>{"1", "2"}));

  // Negative zero keeps its sign, and 1e-7 is written without an exponent.
  const float values[] = {1.0f, 0.5f, -0.0f, 1e-7f};
  EXPECT_EQ(format_f32_list(values), (std::vector<std::string>{"1", "0.5", "-0", "0.0000001"}));
}

}  // namespace
}  // namespace florn::protocol
