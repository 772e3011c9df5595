/*
 * Pins the exact wording of refusals by pairing each built value with the full text it must give.
 * The first two tests check `Found::words` under the different null words, and the last checks the
 * `Error` factories through `message()`, which joins text and position. The rows share no state
 * and are compared with EXPECT, so one failing row does not hide the next.
 */
#include "base/json/error.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::json {
namespace FLORN_UNIT {

TEST(Error, FoundValueWords) {
  struct Case {
    // `Found` keeps a string as a view; the rows may be stored and worded later because theirs
    // points at a literal.
    Found found;
    std::string words;
  };
  // The largest unsigned value would change if it passed through a signed integer or a double, and
  // `-0.0` must keep its sign.
  const Case cases[] = {
      {Found::unit(), "unit value"},
      {Found::boolean(false), "boolean `false`"},
      {Found::unsigned_integer(18446744073709551615u), "integer `18446744073709551615`"},
      {Found::signed_integer(-7), "integer `-7`"},
      {Found::floating(2.0), "floating point `2.0`"},
      {Found::floating(-0.0), "floating point `-0.0`"},
      {Found::floating(1.5), "floating point `1.5`"},
      {Found::floating(1e-7), "floating point `0.0000001`"},
      {Found::floating(1e20), "floating point `100000000000000000000.0`"},
      {Found::string("a\"b\\c\n\t"), "string \"a\\\"b\\\\c\\n\\t\""},
      {Found::sequence(), "sequence"},
      {Found::map(), "map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(c.found.words(NullWord::UnitValue), c.words);
  }
  EXPECT_EQ(Found::unit().words(NullWord::Null), "null");
}

TEST(Error, ToolArgumentsWordNullAndFloatsTheirOwnWay) {
  EXPECT_EQ(Found::unit().words(NullWord::Arguments), "null");
  struct Case {
    double value;
    const char* words;
  };
  // The rows sit on both sides of each limit: 0.00001 (exponent -5) and 1e15 stay positional,
  // while 0.000001 (exponent -6) and 1e16 take the exponent form.
  const Case cases[] = {
      {1e16, "floating point `1e+16`"},     {0.000001, "floating point `1e-6`"},
      {150.0, "floating point `150.0`"},    {0.00000015, "floating point `1.5e-7`"},
      {0.00001, "floating point `0.00001`"}, {2, "floating point `2.0`"},
      {0, "floating point `0.0`"},          {-1.5, "floating point `-1.5`"},
      {1e15, "floating point `1000000000000000.0`"}, {-1.25e300, "floating point `-1.25e+300`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // `words` returns a std::string, so this compares characters with the literal, not addresses.
    EXPECT_EQ(Found::floating(c.value).words(NullWord::Arguments), c.words);
  }
  // Other readers keep the positional form.
  EXPECT_EQ(Found::floating(1e16).words(NullWord::Null), "floating point `10000000000000000.0`");
}

TEST(Error, TemplatesNameListsAndPositions) {
  // One, two and three names, since a list is worded differently for each.
  const std::vector<std::string_view> one = {"a"};
  const std::vector<std::string_view> two = {"a", "b"};
  const std::vector<std::string_view> three = {"a", "b", "c"};
  struct Case {
    Error error;
    std::string message;
  };
  // The last two rows cover `at`: an error without a position takes 3:4, while the syntax error
  // keeps its 1:1 and ignores 9:9.
  const Case cases[] = {
      {Error::missing_field("type"), "missing field `type`"},
      {Error::duplicate_field("to"), "duplicate field `to`"},
      {Error::unknown_field("x", one), "unknown field `x`, expected `a`"},
      {Error::unknown_variant("x", two), "unknown variant `x`, expected `a` or `b`"},
      {Error::unknown_variant("x", three), "unknown variant `x`, expected one of `a`, `b`, `c`"},
      {Error::invalid_type(Found::unit(), "f32", NullWord::Null), "invalid type: null, expected f32"},
      {Error::invalid_value(Found::map(), "map with a single key", NullWord::UnitValue),
       "invalid value: map, expected map with a single key"},
      {Error::invalid_length(1, "struct variant Segment::Quadratic with 2 elements"),
       "invalid length 1, expected struct variant Segment::Quadratic with 2 elements"},
      {Error::syntax(Syntax::ExpectedDoubleQuote, {2, 7}), "expected `\"` at line 2 column 7"},
      {Error::missing_field("a").at({3, 4}), "missing field `a` at line 3 column 4"},
      {Error::syntax(Syntax::TrailingComma, {1, 1}).at({9, 9}), "trailing comma at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.message(), c.message);
  }
}

}  // namespace
}  // namespace florn::json
